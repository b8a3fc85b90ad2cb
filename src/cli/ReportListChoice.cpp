#include "cli/ReportListChoice.h"

#include "intake/LabLink.h"
#include "store/SqlLiteral.h"

#include <QLocale>
#include <QRegularExpression>
#include <optional>

namespace tv::cli {

namespace {

std::optional<ReportListChoice::Kind> kindOf(const QString& option)
{
    using Kind = ReportListChoice::Kind;
    const std::pair<const char*, Kind> options[] = {
        {"--work-date", Kind::WorkDate}, {"--download-date", Kind::DownloadDate},
        {"--batch", Kind::Batch},        {"--labid", Kind::LabId},
        {"--name", Kind::Name},          {"--corrected", Kind::Corrected}};
    for (const auto& [name, kind] : options)
        if (option == QLatin1String(name)) return kind;
    return std::nullopt;
}

/// --download-date picks the day whose batch tab --batch names: the two go together.
bool combine(ReportListChoice::Kind a, ReportListChoice::Kind b)
{
    using Kind = ReportListChoice::Kind;
    return (a == Kind::DownloadDate && b == Kind::Batch) || (a == Kind::Batch && b == Kind::DownloadDate);
}

} // namespace

bool readBatchMoment(const QString& text, QDateTime& moment, QTime& tabTime)
{
    const QString value = text.simplified();
    moment = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (moment.isValid()) return true;
    for (const char* format : {"MM/dd/yyyy hh:mm:ss AP", "M/d/yyyy h:mm:ss AP"}) {
        moment = QLocale::c().toDateTime(value.toUpper(), QLatin1String(format));
        if (moment.isValid()) return true;
    }
    // A batch tab: "09:00:00 am - 12 Recs", the count being optional.
    static const QRegularExpression tab(QStringLiteral("^(\\d{1,2}:\\d{2}:\\d{2} [AaPp][Mm])( - \\d+ Recs)?$"));
    const QRegularExpressionMatch match = tab.match(value);
    if (!match.hasMatch()) return false;
    tabTime = QLocale::c().toTime(match.captured(1).toUpper().rightJustified(11, QLatin1Char('0')),
                                  QStringLiteral("hh:mm:ss AP"));
    return tabTime.isValid();
}

ListOption readListOption(const QStringList& args, qsizetype& i, ReportListChoice& choice, QString& error)
{
    using Kind = ReportListChoice::Kind;
    const QString& a = args[i];
    if (a == QLatin1String("--printed") || a == QLatin1String("--unprinted")) {
        if (!choice.filterOption.isEmpty() && choice.filterOption != a) {
            error = QStringLiteral("--printed and --unprinted exclude each other");
            return ListOption::Wrong;
        }
        choice.filterOption = a;
        choice.filter =
            a == QLatin1String("--printed") ? store::PrintedFilter::Printed : store::PrintedFilter::NonPrinted;
        return ListOption::Taken;
    }
    if (a == QLatin1String("--reference")) {
        choice.reference = true;
        return ListOption::Taken;
    }
    const std::optional<Kind> kind = kindOf(a);
    if (!kind) return ListOption::NotMine;
    const bool takesValue = kind != Kind::Corrected;
    if (takesValue && i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a value").arg(a);
        return ListOption::Wrong;
    }
    if (!choice.kindOption.isEmpty() && !combine(choice.kind, *kind)) {
        error =
            choice.kindOption == a
                ? QStringLiteral("%1 is given twice").arg(a)
                : QStringLiteral("%1 and %2 exclude each other: a list is chosen one way").arg(choice.kindOption, a);
        return ListOption::Wrong;
    }
    const QString value = takesValue ? args[++i] : QString();
    if (kind == Kind::WorkDate || kind == Kind::DownloadDate) {
        const QDate date = intake::readDate(value).value_or(QDate());
        if (!date.isValid()) {
            error = QStringLiteral("%1 needs a date (yyyy-mm-dd or mm/dd/yyyy), not \"%2\"").arg(a, value);
            return ListOption::Wrong;
        }
        if (choice.batch.isValid() && choice.batch.date() != date) {
            error = QStringLiteral("--batch names another day than --download-date");
            return ListOption::Wrong;
        }
        choice.date = date;
    } else if (kind == Kind::Batch) {
        if (!readBatchMoment(value, choice.batch, choice.batchTime)) {
            error = QStringLiteral("--batch needs a batch moment as list shows it (12/11/2026 09:00:00 AM, "
                                   "09:00:00 am or 2026-12-11T09:00:00), not \"%1\"")
                        .arg(value);
            return ListOption::Wrong;
        }
        if (choice.batch.isValid()) {
            if (choice.date.isValid() && choice.date != choice.batch.date()) {
                error = QStringLiteral("--batch names another day than --download-date");
                return ListOption::Wrong;
            }
            choice.date = choice.batch.date();
        }
    } else if (kind != Kind::Corrected) {
        if (kind == Kind::LabId && !store::readWholeNumber(value)) {
            error = QStringLiteral("--labid needs a whole number (a sample's LABID), not \"%1\"").arg(value);
            return ListOption::Wrong;
        }
        choice.typed = value;
    }
    // Of --download-date and --batch, the batch says what is listed.
    if (choice.kindOption.isEmpty() || kind == Kind::Batch) {
        choice.kind = *kind;
        choice.kindOption = a;
    }
    return ListOption::Taken;
}

QString listChoiceConflict(const ReportListChoice& choice)
{
    using Kind = ReportListChoice::Kind;
    if (!choice.filterOption.isEmpty() && (choice.kind == Kind::LabId || choice.kind == Kind::Name))
        return QStringLiteral("%1 does not apply to %2: a search lists printed and unprinted reports alike")
            .arg(choice.filterOption, choice.kindOption);
    // A corrected report is listed until it is printed again.
    if (choice.kind == Kind::Corrected && choice.filter == store::PrintedFilter::Printed)
        return QStringLiteral("--printed does not apply to --corrected: it lists corrected reports not yet printed");
    return {};
}

QString listOptionsUsage()
{
    return QStringLiteral("[--work-date D|--download-date D|--batch T|--labid N|--name P|--corrected] "
                          "[--printed|--unprinted] [--reference]");
}

QString listOptionsHelp()
{
    return QStringLiteral("  --download-date D    reports downloaded on day D (the default: today)\n"
                          "  --batch T            the reports of one download (batch), T as list shows it;\n"
                          "                       a tab's time alone means that batch of --download-date or today\n"
                          "  --work-date D        reports of the laboratory's working day D\n"
                          "  --labid N            search one sample number\n"
                          "  --name P             search a patient's name (its start)\n"
                          "  --corrected          only corrected reports (released again) not yet printed,\n"
                          "                       of every stored day, newest working day first\n"
                          "  --printed, --unprinted  only printed, or only unprinted reports\n"
                          "  --reference          the reference-laboratory reports instead of the normal ones\n");
}

bool openChosenList(store::ReportList& list, const ReportListChoice& choice, const QDate& today)
{
    using Kind = ReportListChoice::Kind;
    if (choice.reference != list.referenceMode() && !list.switchReferenceMode(today)) return false;
    const QDate date = choice.date.isValid() ? choice.date : today;
    list.setPickerDate(date);
    list.setPrintedFilter(choice.filter);
    switch (choice.kind) {
    case Kind::WorkDate:
        return list.ListByWorkDate(date);
    case Kind::Batch:
        return list.ListByBatch(choice.batch.isValid() ? choice.batch : QDateTime(date, choice.batchTime));
    case Kind::LabId:
        return list.searchByLabId(choice.typed);
    case Kind::Name:
        return list.searchByName(choice.typed);
    case Kind::Corrected:
        return list.listCorrected();
    case Kind::DownloadDate:
        break;
    }
    return list.ListByBatchDate(date);
}

} // namespace tv::cli
