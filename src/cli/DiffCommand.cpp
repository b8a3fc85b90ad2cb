// diff LABID CODE [--reference]: what changed between a stored report and the version its last
// re-release replaced, as a line diff of the two report texts (REP_CODE). It does not read the
// tests' values: a change shows as the program lines that carry it.
#include "cli/CliSession.h"
#include "cli/OutputFormat.h"
#include "store/ReportHistory.h"
#include "store/ReportList.h"

#include <vector>

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("diff");

QString momentText(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("unknown")
                          : value.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

QStringList textLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

struct Change {
    qsizetype oldStart = 0, oldCount = 0; ///< 0-based
    qsizetype newStart = 0, newCount = 0;
};

/// The blocks of lines that differ, in order, from a longest common subsequence of the lines
/// between the common head and tail. A middle too large to compare line by line is one block.
std::vector<Change> lineChanges(const QStringList& a, const QStringList& b)
{
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const qsizetype n = a.size() - head - tail;
    const qsizetype m = b.size() - head - tail;
    if (n == 0 && m == 0) return {};
    if (n == 0 || m == 0 || n * m > 16'000'000) return {Change{head, n, head, m}};
    // common[i][j]: the longest common run of a[head+i..] and b[head+j..].
    std::vector<std::vector<int>> common(size_t(n) + 1, std::vector<int>(size_t(m) + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            common[i][j] =
                a[head + i] == b[head + j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Change> changes;
    qsizetype i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[head + i] == b[head + j]) {
            ++i;
            ++j;
            continue;
        }
        Change change{head + i, 0, head + j, 0};
        while ((i < n || j < m) && !(i < n && j < m && a[head + i] == b[head + j])) {
            if (j >= m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
                ++i;
                ++change.oldCount;
            } else {
                ++j;
                ++change.newCount;
            }
        }
        changes.push_back(change);
    }
    return changes;
}

int runDiff(CommandContext& context)
{
    ReportKeyArgs key;
    if (const std::optional<int> wrong = readReportKeyArgs(context, kName, &key)) return *wrong;
    const bool reference = key.reference;
    const QString& code = key.code;
    const QString report = QStringLiteral("%1 %2%3").arg(key.labId).arg(
        code, reference ? QStringLiteral(" (reference results)") : QString());
    store::Connection db;
    if (!openExistingStore(context, db)) return kExitFailed;
    const store::Channel channel = store::channelFor(reference);
    const store::QueryResult versions = store::reportVersions(db, channel, key.labId, code);
    if (!versions.ok) {
        context.err << "tallyvane diff: " << versions.message << Qt::endl;
        return kExitFailed;
    }
    if (versions.rows.rows.isEmpty()) {
        context.err << "tallyvane diff: no stored report " << report << Qt::endl;
        return kExitFailed;
    }
    const store::QueryResult earlier = store::earlierPrograms(db, channel, key.labId, code);
    if (!earlier.ok) {
        context.err << "tallyvane diff: " << earlier.message << Qt::endl;
        return kExitFailed;
    }
    if (earlier.rows.rows.isEmpty()) {
        context.err << "tallyvane diff: report " << report
                    << " has no earlier version: the laboratory has not released it again since it was stored"
                    << Qt::endl;
        return kExitFailed;
    }
    const store::ReportProgram current = store::readReportProgram(db, channel, key.labId, code);
    if (!current.ok) {
        context.err << "tallyvane diff: " << current.message << Qt::endl;
        return kExitFailed;
    }
    const qsizetype versionCount = earlier.rows.rows.size() + 1;
    const QStringList before = textLines(earlier.rows.value(0, u"REP_CODE").toString());
    const QStringList after = textLines(current.code);
    context.out << "report " << report << ": version " << versionCount - 1 << " (released "
                << momentText(earlier.rows.value(0, u"PROCESS")) << ", replaced "
                << momentText(earlier.rows.value(0, u"REPLACED")) << ") against version " << versionCount
                << " (current, released " << momentText(versions.rows.value(0, u"PROCESS")) << ")" << Qt::endl
                << "a line diff of the report text (REP_CODE), not test by test: - earlier version, + current"
                << Qt::endl;
    const std::vector<Change> changes = lineChanges(before, after);
    if (changes.empty()) {
        context.out << "the report text is the same in both versions" << Qt::endl;
        return kExitDone;
    }
    qsizetype removed = 0, added = 0;
    for (const Change& c : changes) {
        context.out << "@@ -" << c.oldStart + 1 << ',' << c.oldCount << " +" << c.newStart + 1 << ',' << c.newCount
                    << " @@" << Qt::endl;
        for (qsizetype k = 0; k < c.oldCount; ++k)
            context.out << '-' << before[c.oldStart + k] << Qt::endl;
        for (qsizetype k = 0; k < c.newCount; ++k)
            context.out << '+' << after[c.newStart + k] << Qt::endl;
        removed += c.oldCount;
        added += c.newCount;
    }
    context.out << countText(int(removed), "line", "lines") << " removed, " << countText(int(added), "line", "lines")
                << " added" << Qt::endl;
    return kExitDone;
}

const CommandRegistration registration(
    {kName, QStringLiteral("diff LABID CODE [--reference]"), runDiff,
     QStringLiteral("Shows what changed in a re-released report: a line diff against its earlier version"),
     QStringLiteral("  LABID CODE           the stored report: its sample number and procedure code\n"
                    "  --reference          a reference-laboratory report\n\n"
                    "Compares the report text (the laboratory's program, REP_CODE) of the stored report with\n"
                    "the version its last re-release replaced, line by line: - lines of the earlier version,\n"
                    "+ lines of the current one, under @@ -line,count +line,count @@. It does not read the\n"
                    "tests' values. Fails (status 1) when the report has no earlier version; `history`\n"
                    "lists the versions.\n")});

} // namespace

} // namespace tv::cli
