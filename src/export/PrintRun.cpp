#include "export/PrintRun.h"

#include "export/FileNamePart.h"
#include "export/ReportFiles.h"
#include "page/PagePrinter.h"
#include "render/PrintOutlet.h"
#include "render/ReportRenderer.h"
#include "script/ScriptEngine.h"
#include "store/ConfigStore.h"
#include "store/PrintClaim.h"
#include "store/ReportChannel.h"
#include "store/ReportList.h"
#include "text/Cp1252.h"
#include "text/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

namespace tv::exports {

namespace {

QString text(const store::Rows& rows, int row, QStringView column)
{
    return rows.value(row, column).toString();
}

using RowKey = std::pair<int, QString>;

// Built once per run: looking each chosen entry up by scanning the rows made a day's batch quadratic.
QHash<RowKey, int> rowsByKey(const store::Rows& rows)
{
    QHash<RowKey, int> byKey;
    const int labId = rows.columnIndex(u"LABID");
    const int code = rows.columnIndex(u"GENERICCODE");
    if (labId < 0 || code < 0) return byKey;
    byKey.reserve(rows.rows.size());
    for (int row = int(rows.rows.size()) - 1; row >= 0; --row) // the first row of a key wins
        byKey.insert({rows.rows[row].value(labId).toInt(), rows.rows[row].value(code).toString()}, row);
    return byKey;
}

store::ReportProgram programOf(store::Connection& db, const store::Rows& rows, int row, bool referenceMode)
{
    return store::readReportProgram(db, store::channelFor(referenceMode), rows.value(row, u"LABID").toInt(),
                                    text(rows, row, u"GENERICCODE"));
}

/// A run's error names the report it stopped at, so the user knows which one to look at.
QString stoppedAt(int labId, const QString& genericCode, const QString& reason)
{
    return QStringLiteral("Report %1 %2: %3").arg(labId).arg(genericCode, reason);
}

QByteArray crLfLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QByteArray bytes;
    for (const QString& line : text.split(lineBreak))
        bytes += text::toCp1252(line) + "\r\n";
    return bytes;
}

} // namespace

std::vector<PrintEntry> printEntries(const store::Rows& rows)
{
    std::vector<PrintEntry> entries;
    const QLocale english(QLocale::English);
    for (int row = 0; row < int(rows.rows.size()); ++row) {
        PrintEntry entry;
        entry.labId = rows.value(row, u"LABID").toInt();
        entry.genericCode = text(rows, row, u"GENERICCODE");
        entry.text = QStringLiteral("%1 - %2 - %3  %4 :%5")
                         .arg(entry.labId, 8, 10, QLatin1Char('0'))
                         .arg(english.toString(rows.value(row, u"WDATE").toDate(), QStringLiteral("MMM/dd/yyyy")))
                         .arg(text(rows, row, u"NAME"), -35)
                         .arg(text(rows, row, u"DESCRIPTION"), entry.genericCode);
        entries.push_back(entry);
    }
    return entries;
}

PrintRunResult PrintRun::run(const store::Rows& rows, const std::vector<PrintEntry>& entries,
                             const PrintRunOptions& options)
{
    removeStaleFiles(options);
    m_renderer.setExportFolders(options.exportResults ? QStringList{options.exportPath} : QStringList{});
    PrintRunResult result;
    const QHash<RowKey, int> byKey = rowsByKey(rows);
    for (const PrintEntry& entry : entries) {
        if (!entry.checked && !options.all) continue;
        const int row = byKey.value({entry.labId, entry.genericCode}, -1);
        if (row < 0) continue;
        if (options.stopRequested && options.stopRequested()) {
            result.stopped = true;
            break;
        }
        const QString error = claimedRow(rows, row, options, result);
        if (error.isEmpty()) continue;
        result.failures.append(stoppedAt(entry.labId, entry.genericCode, error));
        if (result.error.isEmpty()) result.error = result.failures.last();
        if (!options.keepGoing) break;
    }
    return result;
}

QString PrintRun::claimedRow(const store::Rows& rows, int row, const PrintRunOptions& options, PrintRunResult& result)
{
    // Reference reports are always printed; a report printed before is printed again on purpose.
    const bool claim = rows.value(row, u"PRINTED").isNull() && (options.print || options.referenceMode);
    const store::Channel channel = store::channelFor(options.referenceMode);
    const int labId = rows.value(row, u"LABID").toInt();
    const QString code = text(rows, row, u"GENERICCODE");
    store::ClaimResult claimed;
    if (claim) {
        claimed = store::claimReport(m_db, channel, labId, code);
        if (!claimed.ok) return claimed.message;
        if (claimed.outcome == store::ClaimOutcome::Taken) {
            ++result.taken;
            return {};
        }
    }
    // A report no longer stored has nothing to claim, and nothing another program could print.
    m_claimed = claim && claimed.outcome == store::ClaimOutcome::Claimed;
    const QString error = options.referenceMode ? referenceRow(rows, row, options, result)
                                                : runRow(rows, row, options, result);
    // Left after a failure: the report waits, unclaimed and unmarked, for the next run.
    if (std::exchange(m_claimed, false)) store::releaseClaim(m_db, channel, labId, code);
    if (error.isEmpty()) ++result.done;
    return error;
}

QString PrintRun::runRow(const store::Rows& rows, int row, const PrintRunOptions& options, PrintRunResult& result)
{
    const bool printed = !rows.value(row, u"PRINTED").isNull();
    m_outlet.reportStarting(rows.value(row, u"LABID").toInt(), text(rows, row, u"GENERICCODE"));
    const store::ReportProgram program = programOf(m_db, rows, row, false);
    if (!program.ok) return program.message;
    if (!m_renderer.rowChanged({program.code, printed})) return QStringLiteral("The report could not be rendered.");
    if (options.exportResults) {
        script::ScriptEngine& engine = m_renderer.exportEngine();
        engine.takeWrittenFiles(); // the report program's text runs there too: only Export's files count
        if (!m_renderer.runExportStatement(QStringLiteral("Export \"%1\"").arg(options.exportPath)))
            return QStringLiteral("The HL7 export failed.");
        const QStringList written = engine.takeWrittenFiles();
        // A vendor's program may leave reports out on purpose; the summary names them all the same.
        if (written.isEmpty())
            result.notExported.emplace_back(rows.value(row, u"LABID").toInt(), text(rows, row, u"GENERICCODE"));
        for (const QString& path : written)
            result.hl7Files.insert(path);
    }
    if (options.print) {
        m_renderer.pagePrinter().setTitle(text(rows, row, u"NAME") + QStringLiteral(" / ") +
                                          text(rows, row, u"DESCRIPTION"));
        if (!m_renderer.runReportStatement(printed ? QStringLiteral("PrintReport(vbTRUE)")
                                                   : QStringLiteral("PrintReport(vbFALSE)")))
            return QStringLiteral("The report could not be printed.");
    }
    // Marked and counted only once every file of the report is in place.
    if (const QString error = exportFiles(rows, row, options, &result.reportFiles); !error.isEmpty()) return error;
    if (!options.print) return {};
    if (const QString error = markAndCount(rows, row, options, !printed, 1); !error.isEmpty()) return error;
    ++result.printed;
    return {};
}

QString PrintRun::referenceRow(const store::Rows& rows, int row, const PrintRunOptions& options, PrintRunResult& result)
{
    m_outlet.reportStarting(rows.value(row, u"LABID").toInt(), text(rows, row, u"GENERICCODE"));
    const store::ReportProgram program = programOf(m_db, rows, row, true);
    if (!program.ok) return program.message;
    if (!m_renderer.renderReferenceReport(program.code)) return QStringLiteral("The report could not be rendered.");
    if (options.exportResults) {
        const QString folder = QDir(options.appFolder).filePath(QStringLiteral("REFERENCE"));
        if (!QDir().mkpath(folder)) return QStringLiteral("%1: cannot create the folder").arg(folder);
        const QString name = QStringLiteral("PAT_%1_%2.HL7")
                                 .arg(rows.value(row, u"LABID").toInt())
                                 .arg(fileNamePart(text(rows, row, u"GENERICCODE")));
        const QString path = QDir(folder).filePath(name);
        if (const QString error = writeFileWhole(path, crLfLines(program.hl7)); !error.isEmpty()) return error;
        result.hl7Files.insert(path);
    }
    m_renderer.pagePrinter().setTitle(text(rows, row, u"NAME") + QStringLiteral(" / ") +
                                      text(rows, row, u"DESCRIPTION"));
    // Marked only once the pages went out: a failed print leaves the report waiting to be printed.
    if (m_renderer.pagePrinter().pageCount() > 0) {
        if (const QString error = m_outlet.print(m_renderer.pagePrinter().document()); !error.isEmpty()) return error;
    }
    if (const QString error = markAndCount(rows, row, options, true, 1); !error.isEmpty()) return error;
    ++result.printed;
    return {};
}

PrintRunResult PrintRun::printOne(const store::Rows& rows, int row, const PrintRunOptions& options)
{
    removeStaleFiles(options);
    PrintRunResult result;
    const int labId = rows.value(row, u"LABID").toInt();
    const bool printed = !rows.value(row, u"PRINTED").isNull();
    m_outlet.reportStarting(labId, text(rows, row, u"GENERICCODE"));
    m_renderer.pagePrinter().setTitle(text(rows, row, u"NAME") + QStringLiteral(" / ") +
                                      text(rows, row, u"DESCRIPTION"));
    if (options.print && options.referenceMode) {
        result.error = m_outlet.print(m_renderer.pagePrinter().document());
        if (result.error.isEmpty()) result.error = markAndCount(rows, row, options, true, 1);
        if (result.error.isEmpty()) result.printed = 1;
    } else if (options.print && !m_renderer.runReportStatement(printed ? QStringLiteral("PrintReport(vbTRUE)")
                                                                       : QStringLiteral("PrintReport(vbFALSE)"))) {
        result.error = QStringLiteral("The report could not be printed.");
    } else if (!options.referenceMode) {
        // Marked and counted only once the report files are in place.
        result.error = exportFiles(rows, row, options);
        if (result.error.isEmpty() && options.print) {
            result.error = markAndCount(rows, row, options, !printed, printed ? 1 : 2);
            if (result.error.isEmpty()) result.printed = printed ? 1 : 2;
        }
    }
    if (!result.error.isEmpty()) result.error = stoppedAt(labId, text(rows, row, u"GENERICCODE"), result.error);
    return result;
}

QString PrintRun::exportFiles(const store::Rows& rows, int row, const PrintRunOptions& options, int* written)
{
    const ReportKey key{rows.value(row, u"LABID").toInt(), text(rows, row, u"EXLABID"),
                        text(rows, row, u"GENERICCODE")};
    const store::ReportProgram program = programOf(m_db, rows, row, false);
    if (!program.ok) return program.message;
    return exportReportFiles(readReportFileFolders(options.appFolder), m_renderer.pagePrinter().document(), key,
                             reportValueText(options.extraFieldsInit, program.code), written);
}

QString PrintRun::markAndCount(const store::Rows& rows, int row, const PrintRunOptions& options, bool mark, int n)
{
    // Two programs printing at once both add to the month's counter: the later one's transaction
    // meets the other's change and is tried again, whole (its report is printed already).
    for (int attempt = 1;; ++attempt) {
        store::StoreFailure failure = store::StoreFailure::None;
        const QString error = markAndCountOnce(rows, row, options, mark, n, failure);
        if (failure != store::StoreFailure::Conflict || m_db.inTransaction() || attempt == kConflictAttempts)
            return error;
        QThread::msleep(20 * attempt);
    }
}

QString PrintRun::markAndCountOnce(const store::Rows& rows, int row, const PrintRunOptions& options, bool mark, int n,
                                   store::StoreFailure& failure)
{
    if (!mark && !options.countDay.isValid()) return {};
    // One transaction: a report marked printed is counted, even when the process dies right after.
    const bool own = !m_db.inTransaction();
    if (own) {
        if (const store::StoreResult started = m_db.beginTransaction(); !started.ok) return started.message;
    }
    store::StoreResult done;
    if (mark)
        done = m_db.executeProcedure(store::channelNames(store::channelFor(options.referenceMode)).setPrinted,
                                     {rows.value(row, u"LABID").toInt(), text(rows, row, u"GENERICCODE")});
    if (done.ok && options.countDay.isValid()) {
        // The counter's row is locked before it is read: another program's count committed between
        // the read and the write would otherwise be overwritten (a conflict here is tried again).
        done = m_db.execute(QStringLiteral("UPDATE CONFIG SET VVALUE = VVALUE WHERE VNAME = ?"),
                            {QStringLiteral("PRINT.COUNT.") + options.countDay.toString(QStringLiteral("yyMM"))});
        if (done.ok) done = addToPrintCount(store::ConfigStore(m_db), options.countDay, n);
    }
    const bool dropsClaim = mark && m_claimed;
    if (done.ok && dropsClaim)
        done = store::releaseClaim(m_db, store::channelFor(options.referenceMode), rows.value(row, u"LABID").toInt(),
                                   text(rows, row, u"GENERICCODE"));
    if (own && done.ok) done = m_db.commit();
    if (done.ok && dropsClaim) m_claimed = false;
    if (own && !done.ok && m_db.inTransaction()) m_db.rollback();
    failure = done.failure;
    return done.ok ? QString() : done.message;
}

void PrintRun::removeStaleFiles(const PrintRunOptions& options)
{
    if (std::exchange(m_swept, true)) return;
    QStringList folders{options.exportPath};
    if (!options.appFolder.isEmpty()) folders.append(QDir(options.appFolder).filePath(QStringLiteral("REFERENCE")));
    const ReportFileFolders files = readReportFileFolders(options.appFolder);
    for (const QString& prefix : {files.image, files.data, files.imageData})
        if (!prefix.isEmpty()) folders.append(QFileInfo(prefix + QLatin1Char('x')).absolutePath());
    for (const QString& folder : folders)
        if (!folder.isEmpty()) text::removeStaleTemporaries(folder);
}

store::StoreResult addToPrintCount(const store::ConfigStore& config, const QDate& today, int n)
{
    const QString key = QStringLiteral("PRINT.COUNT.") + today.toString(QStringLiteral("yyMM"));
    const store::TextResult current = config.getConfig(key);
    if (!current.ok) return current;
    bool number = false;
    const int value = current.text.trimmed().toInt(&number);
    return config.addConfig(key, QString::number((number ? value : 0) + n), QString());
}

} // namespace tv::exports
