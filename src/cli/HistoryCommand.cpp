// history LABID CODE [--reference]: the versions of one stored report, the current one first and
// then each earlier one a re-release replaced, with when it was released, printed and replaced.
#include "cli/CliSession.h"
#include "cli/OutputFormat.h"
#include "intake/TextTable.h"
#include "store/ReportHistory.h"
#include "store/SqlLiteral.h"

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("history");

QString momentText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

int runHistory(CommandContext& context)
{
    QStringList words;
    bool reference = false;
    for (const QString& a : context.args) {
        if (a == QLatin1String("--reference"))
            reference = true;
        else if (a.startsWith(QLatin1String("--")))
            return usageError(context, kName, QStringLiteral("unknown option %1").arg(a));
        else
            words << a;
    }
    if (words.size() != 2) return usageError(context, kName, QStringLiteral("name one report: LABID CODE"));
    const std::optional<int> labId = store::readWholeNumber(words[0]);
    if (!labId)
        return usageError(context, kName,
                          QStringLiteral("LABID needs a whole number (a sample's LABID), not \"%1\"").arg(words[0]));
    store::Connection db;
    if (!openExistingStore(context, db)) return kExitFailed;
    const store::Channel channel = store::channelFor(reference);
    const store::QueryResult versions = store::reportVersions(db, channel, *labId, words[1]);
    if (!versions.ok) {
        context.err << "tallyvane history: " << versions.message << Qt::endl;
        return kExitFailed;
    }
    if (versions.rows.rows.isEmpty()) {
        context.err << "tallyvane history: no stored report " << *labId << " " << words[1]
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
    context.out << "report " << *labId << " " << words[1] << (reference ? " (reference results)" : "") << ": "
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
