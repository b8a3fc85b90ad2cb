// history LABID CODE [--reference]: the versions of one stored report, the current one first and
// then each earlier one a re-release replaced, with when it was released, printed and replaced.
#include "cli/CliSession.h"
#include "cli/OutputFormat.h"
#include "intake/TextTable.h"
#include "store/ReportHistory.h"

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("history");

QString momentText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

int runHistory(CommandContext& context)
{
    ReportKeyArgs key;
    if (const std::optional<int> wrong = readReportKeyArgs(context, kName, &key)) return *wrong;
    const bool reference = key.reference;
    store::Connection db;
    if (!openExistingStore(context, db)) return kExitFailed;
    const store::Channel channel = store::channelFor(reference);
    const store::QueryResult versions = store::reportVersions(db, channel, key.labId, key.code);
    if (!versions.ok) {
        context.err << "tallyvane history: " << versions.message << Qt::endl;
        return kExitFailed;
    }
    if (versions.rows.rows.isEmpty()) {
        context.err << "tallyvane history: no stored report " << key.labId << " " << key.code
                    << (reference ? " among the reference results" : "") << Qt::endl;
        return kExitFailed;
    }
    bool kept = false;
    QString error;
    if (store::historyKept(db, &kept, &error) && !kept)
        context.out << "this store keeps no earlier versions yet: it gets them at the program's next start "
                       "(or tallyvane init)"
                    << Qt::endl;
    const store::Rows& rows = versions.rows;
    intake::TextTable table({QStringLiteral("VERSION"), QStringLiteral("RELEASED"), QStringLiteral("PRINTED"),
                             QStringLiteral("REPLACED"), QStringLiteral("BATCH"), QStringLiteral("NAME"),
                             QStringLiteral("DESCRIPTION")});
    for (int row = 0; row < rows.rows.size(); ++row) {
        const QVariant replaced = rows.value(row, u"REPLACED");
        table.addRow({QString::number(rows.rows.size() - row), momentText(rows.value(row, u"PROCESS")),
                      momentText(rows.value(row, u"PRINTED")),
                      replaced.isNull() ? QStringLiteral("current") : momentText(replaced),
                      momentText(rows.value(row, u"DBATCH")), rows.value(row, u"NAME").toString(),
                      rows.value(row, u"DESCRIPTION").toString()});
    }
    context.out << "report " << key.labId << " " << key.code << (reference ? " (reference results)" : "") << ": "
                << countText(int(rows.rows.size()), "version", "versions") << Qt::endl
                << formattedTable(table, OutputFormat::Table);
    return kExitDone;
}

const CommandRegistration registration(
    {kName, QStringLiteral("history LABID CODE [--reference]"), runHistory,
     QStringLiteral("Lists the versions of one stored report: the current one and those re-releases replaced"),
     QStringLiteral("  LABID CODE           the stored report: its sample number and procedure code\n"
                    "  --reference          a reference-laboratory report\n\n"
                    "When the laboratory releases a corrected report again, the version it replaces (header,\n"
                    "program, release and printed times) is kept; the versions go with their report when the\n"
                    "clean-up at start removes it. Newest first; VERSION 1 is the first release stored.\n")});

} // namespace

} // namespace tv::cli
