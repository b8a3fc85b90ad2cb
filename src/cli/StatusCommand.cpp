// status (--date D | --labid N [--exlabid E] | --rlabid R [--exlabid E] | --exlabid E |
// --name PATERNAL MATERNAL NAME) [--format F]: where submitted samples stand at the laboratory
// (released, processed or waiting).
#include "cli/LabCommandSession.h"
#include "cli/OutputFormat.h"
#include "intake/TextTable.h"
#include "status/SampleStatus.h"
#include "store/SqlLiteral.h"

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("status");

struct StatusArgs {
    status::StatusPage page = status::StatusPage::ByWorkDate;
    status::StatusInput input;
    QString pageOption; ///< the option that chose the page, for conflicts
    OutputFormat format = OutputFormat::Table;
};

QString parseArgs(const QStringList& args, StatusArgs& parsed)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString error;
        const ListOption format = readFormatOption(args, i, parsed.format, error);
        if (format == ListOption::Wrong) return error;
        if (format == ListOption::Taken) continue;
        status::StatusPage page = status::StatusPage::ByLabId;
        const int values = a == QLatin1String("--name") ? 3 : 1;
        if (a == QLatin1String("--date")) {
            page = status::StatusPage::ByWorkDate;
        } else if (a == QLatin1String("--name")) {
            page = status::StatusPage::ByName;
        } else if (a != QLatin1String("--labid") && a != QLatin1String("--rlabid") && a != QLatin1String("--exlabid")) {
            return QStringLiteral("unknown option %1").arg(a);
        }
        if (i + values >= args.size())
            return values == 1 ? QStringLiteral("%1 needs a value").arg(a)
                               : QStringLiteral("--name needs three values: PATERNAL MATERNAL NAME");
        // --labid or --rlabid may go with --exlabid; any other pair asks two questions at once.
        const bool pairs = parsed.page == status::StatusPage::ByLabId && page == status::StatusPage::ByLabId &&
                           (parsed.pageOption == QLatin1String("--exlabid")) != (a == QLatin1String("--exlabid"));
        if (!parsed.pageOption.isEmpty() && !pairs)
            return QStringLiteral("%1 and %2 exclude each other: ask one thing at a time").arg(parsed.pageOption, a);
        if (a == QLatin1String("--date")) {
            parsed.input.workDate = intake::readDate(args[i + 1]).value_or(QDate());
            if (!parsed.input.workDate.isValid())
                return QStringLiteral("--date needs a date (yyyy-mm-dd or mm/dd/yyyy), not \"%1\"").arg(args[i + 1]);
        } else if (a == QLatin1String("--labid")) {
            if (!store::readWholeNumber(args[i + 1]))
                return QStringLiteral("--labid needs a whole number (a sample's LABID), not \"%1\"; the "
                                      "laboratory's other identifier goes with --rlabid")
                    .arg(args[i + 1]);
            parsed.input.labId = args[i + 1];
        } else if (a == QLatin1String("--rlabid")) {
            parsed.input.labId = args[i + 1].toUpper();
        } else if (a == QLatin1String("--exlabid")) {
            parsed.input.exLabId = args[i + 1].toUpper();
        } else {
            parsed.input.paternal = args[i + 1].toUpper();
            parsed.input.maternal = args[i + 2].toUpper();
            parsed.input.name = args[i + 3].toUpper();
        }
        i += values;
        parsed.page = page;
        if (parsed.pageOption.isEmpty() || a != QLatin1String("--exlabid")) parsed.pageOption = a;
    }
    if (parsed.pageOption.isEmpty())
        return QStringLiteral("say what to ask: --date D, --labid N [--exlabid E], --rlabid R or --name P M N");
    return {};
}

int runStatus(CommandContext& context)
{
    StatusArgs parsed;
    if (const QString error = parseArgs(context.args, parsed); !error.isEmpty())
        return usageError(context, kName, error);
    LabCommandSession session(context, kName);
    if (!session.ok()) return session.failureStatus();
    if (!status::requestSampleStatus(session.remote(), session.notice, parsed.page, parsed.input, session.lab.account,
                                     intake::sessionNow().date())) {
        session.reportLinkFailure();
        return kExitFailed;
    }
    const remote::Rowset& rows = session.remote().vt();
    intake::TextTable table({QStringLiteral("WDATE"), QStringLiteral("LABID"), QStringLiteral("NAME"),
                             QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"), QStringLiteral("SEX"),
                             QStringLiteral("BDATE"), QStringLiteral("RELEASED"), QStringLiteral("STATUS")});
    for (int row = 0; row < rows.rows.size(); ++row) {
        const auto text = [&](const char* column) { return rows.value(row, QString::fromLatin1(column)).toString(); };
        const auto date = [&](const char* column, const char* format) {
            const QVariant v = rows.value(row, QString::fromLatin1(column));
            return v.isNull() ? QString() : v.toDateTime().toString(QLatin1String(format));
        };
        table.addRow({date("WDATE", "MM/dd/yyyy"), text("LABID"), text("NAME"), text("GENERICCODE"),
                      text("DESCRIPTION"), text("SEX"), date("BDATE", "MM/dd/yyyy"),
                      date("PRINTED", "MM/dd/yyyy hh:mm AP"), status::sampleStateText(status::sampleState(rows, row))});
    }
    context.out << formattedTable(table, parsed.format);
    if (parsed.format == OutputFormat::Table)
        context.out << countText(int(rows.rows.size()), "sample", "samples") << Qt::endl;
    return kExitDone;
}

const CommandRegistration registration(
    {kName,
     QStringLiteral("status (--date D | --labid N [--exlabid E] | --rlabid R [--exlabid E] | --exlabid E | "
                    "--name PATERNAL MATERNAL NAME) [--format table|csv|json]"),
     runStatus, QStringLiteral("Asks the laboratory where submitted samples stand: released, processed or waiting"),
     QStringLiteral("  --date D             the samples of working day D\n"
                    "  --labid N            one sample by its number (LABID)\n"
                    "  --rlabid R           one sample by the laboratory's other identifier (RLabID)\n"
                    "  --exlabid E          by the practice's own identifier (External ID); with --labid or\n"
                    "                       --rlabid both must match\n"
                    "  --name P M N         by the patient's paternal and maternal last names and first name\n") +
         formatOptionHelp() + QLatin1Char('\n') +
         QStringLiteral("Dates: yyyy-mm-dd or mm/dd/yyyy. Exactly one question per run.\n") + QLatin1String(kDisabledAccountHelp)});

} // namespace

} // namespace tv::cli
