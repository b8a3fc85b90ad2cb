// copies search|add (--date D | --labid N | --rlabid R | --name PATERNAL MATERNAL NAME) [--code C]
// [--reference] [--format F]:
// looks up older reports at the laboratory; "add" stores those found (or those of one procedure
// code) as one batch and lists it.
#include "cli/LabCommandSession.h"
#include "cli/OutputFormat.h"
#include "intake/CopyRequest.h"
#include "intake/TextTable.h"
#include "store/ReportList.h"
#include "store/SqlLiteral.h"

namespace tv::cli {

namespace {

struct CopyOptions {
    bool add = false;
    intake::CopySearchKind kind = intake::CopySearchKind::WorkDate;
    QString value;
    QString code;
    bool reference = false;
    OutputFormat format = OutputFormat::Table;
    QString criterion; ///< the option that chose the search, for conflicts
    QString error;
};

CopyOptions parseCopyOptions(const QStringList& args)
{
    CopyOptions o;
    if (args.isEmpty() || (args[0] != QLatin1String("search") && args[0] != QLatin1String("add"))) {
        o.error = QStringLiteral("use \"copies search ...\" or \"copies add ...\"");
        return o;
    }
    o.add = args[0] == QLatin1String("add");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool isCriterion = a == QLatin1String("--date") || a == QLatin1String("--labid") ||
                                 a == QLatin1String("--rlabid") || a == QLatin1String("--name");
        if (isCriterion && !o.criterion.isEmpty()) {
            o.error = QStringLiteral("%1 and %2 exclude each other: search one way at a time").arg(o.criterion, a);
            return o;
        }
        if (isCriterion) o.criterion = a;
        if (const ListOption format = readFormatOption(args, i, o.format, o.error); format != ListOption::NotMine) {
            if (format == ListOption::Wrong) return o;
            if (o.add) {
                o.error = QStringLiteral("--format goes with copies search");
                return o;
            }
        } else if (a == QLatin1String("--reference")) {
            o.reference = true;
        } else if (a == QLatin1String("--code") && i + 1 < args.size()) {
            o.code = args[++i];
        } else if (a == QLatin1String("--date") && i + 1 < args.size()) {
            const std::optional<QDate> date = intake::readDate(args[++i]);
            if (!date) {
                o.error = QStringLiteral("--date needs a date (yyyy-mm-dd or mm/dd/yyyy)");
                return o;
            }
            o.kind = intake::CopySearchKind::WorkDate;
            o.value = intake::workDateValue(*date);
        } else if (a == QLatin1String("--labid") && i + 1 < args.size()) {
            if (!store::readWholeNumber(args[i + 1])) {
                o.error = QStringLiteral("--labid needs a whole number (a sample's LABID), not \"%1\"; the "
                                         "laboratory's other identifier goes with --rlabid")
                              .arg(args[i + 1]);
                return o;
            }
            o.kind = intake::CopySearchKind::LabId;
            o.value = args[++i];
        } else if (a == QLatin1String("--rlabid") && i + 1 < args.size()) {
            o.kind = intake::CopySearchKind::LabId;
            o.value = args[++i].toUpper();
        } else if (a == QLatin1String("--name") && i + 3 < args.size()) {
            const std::optional<QString> name =
                intake::copyNameValue(args[i + 1].toUpper(), args[i + 2].toUpper(), args[i + 3].toUpper());
            i += 3;
            if (!name) {
                o.error = intake::kNameSearchInstruction.trimmed() + QStringLiteral(": ") + intake::kNameSearchContent;
                return o;
            }
            o.kind = intake::CopySearchKind::Name;
            o.value = *name;
        } else {
            o.error = QStringLiteral("unknown or incomplete option %1").arg(a);
            return o;
        }
    }
    if (o.criterion.isEmpty())
        o.error =
            QStringLiteral("say what to search: --date D, --labid N, --rlabid R or --name PATERNAL MATERNAL NAME");
    return o;
}

int runCopies(CommandContext& context)
{
    const CopyOptions options = parseCopyOptions(context.args);
    if (!options.error.isEmpty()) return usageError(context, QStringLiteral("copies"), options.error);
    LabCommandSession session(context, QStringLiteral("copies"));
    if (!session.ok()) return session.failureStatus();
    const store::Channel channel = store::channelFor(options.reference);
    intake::IntakeContext intake{session.remote(), session.db, session.lab.account, session.notice, intake::sessionNow};
    // One copy request: one batch stamp for everything it adds.
    const QDateTime batch = intake::sessionNow();
    if (!intake::searchLabReports(intake, channel, options.value, options.kind)) {
        context.err << "tallyvane copies: no answer from the laboratory" << Qt::endl;
        return 1;
    }
    const remote::Rowset& found = session.remote().vt();
    intake::TextTable table({QStringLiteral("WDATE"), QStringLiteral("LABID"), QStringLiteral("NAME"),
                             QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"), QStringLiteral("SEX"),
                             QStringLiteral("BDATE")});
    int chosen = 0;
    for (int row = 0; row < found.rows.size(); ++row) {
        const auto text = [&](const char* column) { return found.value(row, QString::fromLatin1(column)).toString(); };
        const auto date = [&](const char* column) {
            const QVariant v = found.value(row, QString::fromLatin1(column));
            return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
        };
        table.addRow({date("WDATE"), text("LABID"), text("NAME"), text("GENERICCODE"), text("DESCRIPTION"), text("SEX"),
                      date("BDATE")});
        if (!options.add || (!options.code.isEmpty() && text("GENERICCODE") != options.code)) continue;
        QString error;
        if (!intake::addRequestedReport(intake, channel, row, batch, &error)) {
            context.err << "tallyvane copies: " << error << Qt::endl;
            return 1;
        }
        ++chosen;
    }
    if (options.format != OutputFormat::Table) {
        context.out << formattedTable(table, options.format);
        return kExitDone;
    }
    context.out << formattedTable(table, options.format) << found.rows.size() << " found" << Qt::endl;
    if (!options.add) return kExitDone;
    store::ReportList list(session.db);
    if (options.reference) list.switchReferenceMode(batch.date());
    list.setPickerDate(batch.date());
    if (!list.ListByBatch(batch)) {
        context.err << "tallyvane copies: " << list.error() << Qt::endl;
        return 1;
    }
    // What the batch holds is what was added: a report stored already as released keeps its own
    // batch, and the store keeps out another account's reports.
    const int added = int(list.rows().rows.size());
    context.out << added << " added as one batch:" << Qt::endl
                << formattedTable(intake::reportTable(list.rows()), OutputFormat::Table);
    if (added < chosen)
        context.out << chosen - added << " of the " << chosen
                    << " chosen not added: stored already as released (they stay in their batch) or another "
                       "account's"
                    << Qt::endl;
    return kExitDone;
}

const CommandRegistration registration(
    {QStringLiteral("copies"),
     QStringLiteral("copies search|add (--date D | --labid N | --rlabid R | --name PATERNAL MATERNAL NAME) [--code C] "
                    "[--reference] [--format table|csv|json]"),
     runCopies, QStringLiteral("Looks up older reports at the laboratory and stores copies of them"),
     QStringLiteral("  search               lists what the laboratory holds\n"
                    "  add                  also stores what was found, as one new batch, and lists that batch\n"
                    "  --date D             the reports of working day D\n"
                    "  --labid N            one sample by its number (LABID)\n"
                    "  --rlabid R           one sample by the laboratory's other identifier (RLabID)\n"
                    "  --name P M N         by the patient's paternal and maternal last names and first name\n"
                    "  --code C             add only the reports of procedure code C\n"
                    "  --reference          the reference-laboratory reports\n") +
         formatOptionHelp() + QStringLiteral("                       (copies search only)\n\n") +
         QStringLiteral("Dates: yyyy-mm-dd or mm/dd/yyyy. One search per run.\n") + QLatin1String(kDisabledAccountHelp)});

} // namespace

} // namespace tv::cli
