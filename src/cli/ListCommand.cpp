// list [--work-date D|--download-date D|--batch T|--labid N|--name P|--corrected]
// [--printed|--unprinted] [--reference] [--format F]: the report list without the window, with its batch tabs.
#include "cli/CliSession.h"
#include "cli/OutputFormat.h"
#include "cli/ReportListChoice.h"
#include "intake/LabLink.h"
#include "intake/TextTable.h"

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("list");

int runList(CommandContext& context)
{
    ReportListChoice choice;
    OutputFormat format = OutputFormat::Table;
    const QStringList& args = context.args;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString error;
        ListOption read = readListOption(args, i, choice, error);
        if (read == ListOption::NotMine) read = readFormatOption(args, i, format, error);
        if (read == ListOption::Taken) continue;
        return usageError(context, kName,
                          read == ListOption::Wrong ? error : QStringLiteral("unknown option %1").arg(args[i]));
    }
    if (const QString conflict = listChoiceConflict(choice); !conflict.isEmpty())
        return usageError(context, kName, conflict);
    store::Connection db;
    if (!openExistingStore(context, db)) return kExitFailed;
    store::ReportList list(db);
    if (!openChosenList(list, choice, intake::sessionNow().date())) {
        context.err << "tallyvane list: " << list.error() << Qt::endl;
        return kExitFailed;
    }
    if (format != OutputFormat::Table) {
        context.out << formattedTable(intake::reportTable(list.rows()), format);
        return kExitDone;
    }
    context.out << "batches: " << list.tabs().join(QLatin1String(" | ")) << Qt::endl;
    context.out << formattedTable(intake::reportTable(list.rows()), format);
    context.out << countText(int(list.rows().rows.size()), "report", "reports") << Qt::endl;
    return kExitDone;
}

const CommandRegistration registration(
    {kName, kName + QLatin1Char(' ') + listOptionsUsage() + QStringLiteral(" [--format table|csv|json]"), runList,
     QStringLiteral("Lists stored reports: today's downloads, a batch, a working day, a search or the corrected ones"),
     listOptionsHelp() + formatOptionHelp() + QLatin1Char('\n') + QLatin1String(kDateFormatsHelp) +
         QStringLiteral("The table shows the day's batch tabs first and the number of reports last; CSV and JSON\n"
                        "have one record per report, with the table's columns as names.\n")});

} // namespace

} // namespace tv::cli
