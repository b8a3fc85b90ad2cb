// The unattended watcher through the programs themselves: tallyvane watch against tallyvane-lab
// --demo, with the laboratory restarted on a later clock (and new releases written into it while
// it is stopped) between rounds. What each round prints is checked against the laboratory's own
// releases and the store's printed marks; every PDF folder is counted.
#include "support/EndToEndFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <csignal>

using namespace tv::e2e;

namespace {

const char* const kAt1030 = "2026-12-11T10:30:00";
const char* const kAt1100 = "2026-12-11T11:00:00";

QStringList pdfNames(const QString& folder)
{
    QStringList names = QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    return names;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class WatchEndToEndTest : public EndToEndFixture {
protected:
    static CommandRun watch(const QString& app, const QStringList& args, const char* now)
    {
        return run(app, QStringList{"watch"} + args, now);
    }

    /// Every report of both channels as its PDF file name would be, printed or not.
    static QStringList reportFiles(const QString& app, const QString& where = "1 = 1")
    {
        QStringList names;
        for (const QString& row :
             local("SELECT LABID, GENERICCODE FROM EXTERNAL_REPORT WHERE " + where +
                       " UNION ALL SELECT LABID, GENERICCODE FROM EXTERNAL_REPORT_LC WHERE " + where,
                   app))
            names << row.section('|', 0, 0) + '_' + row.section('|', 1, 1) + ".pdf";
        names.sort();
        return names;
    }

    /// The laboratory's releases for account 1001 after `from` up to `to`, as PDF file names.
    static QStringList releasedBetween(const QString& from, const QString& to)
    {
        QStringList names;
        for (const QString& row :
             labRows("SELECT DISTINCT R.LABID, R.GENERICCODE FROM LAB_RELEASE R JOIN LAB_SAMPLE S ON S.LABID = R.LABID "
                     "WHERE S.ACCOUNT = 1001 AND R.PROCESS > '" +
                     from + "' AND R.PROCESS <= '" + to + "'"))
            names << row.section('|', 0, 0) + '_' + row.section('|', 1, 1) + ".pdf";
        names.sort();
        return names;
    }

    /// A new release of the report of `table` at `process`, written while the laboratory is stopped.
    static void rerelease(const QString& key, const QString& process, int number)
    {
        labExecute(QStringLiteral("INSERT INTO LAB_RELEASE (LABID, GENERICCODE, RELEASE_NO, PROCESS, PRINTED, "
                                  "REP_CODE, HL7) SELECT FIRST 1 LABID, GENERICCODE, %1, '%2', NULL, REP_CODE, HL7 "
                                  "FROM LAB_RELEASE WHERE LABID = %3 AND GENERICCODE = '%4' ORDER BY RELEASE_NO DESC")
                       .arg(number)
                       .arg(process, key.section('|', 0, 0), key.section('|', 1, 1)));
    }

    static void restartLab(const char* now, const QString& app)
    {
        startLab(now);
        pointAtLab(app);
    }

    static QString unprinted(const QString& app)
    {
        return QString::number(
            local("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE PRINTED IS NULL", app).value(0).toInt() +
            local("SELECT COUNT(*) FROM EXTERNAL_REPORT_LC WHERE PRINTED IS NULL", app).value(0).toInt());
    }
};

TEST_F(WatchEndToEndTest, ThreeRoundsPrintAndExportExactlyWhatWasReleasedBetweenThem)
{
    const QString app = makeInstallation("rounds", 1001);
    QTemporaryDir out;
    const QString hl7 = out.filePath("hl7");
    ASSERT_TRUE(QDir().mkpath(hl7));
    ASSERT_EQ(run(app, {"export-folder", hl7}).status, 0);

    const CommandRun first = watch(app, {"--once", "--pdf", out.filePath("pdf1"), "--export"}, kLabNow);
    ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
    const QStringList all = reportFiles(app);
    ASSERT_FALSE(all.isEmpty());
    ASSERT_FALSE(local("SELECT COUNT(*) FROM EXTERNAL_REPORT_LC", app).value(0) == "0");
    EXPECT_EQ(pdfNames(out.filePath("pdf1")), all);
    EXPECT_TRUE(first.out.contains(QStringLiteral("2026-12-11 10:00:00 results: ")) &&
                first.out.contains(QStringLiteral("; printed: %1; exported: %1; errors: 0\n").arg(all.size())))
        << first.out.toStdString();
    EXPECT_EQ(unprinted(app), "0");

    // Between the rounds the laboratory releases a result and a reference result again, then two more.
    const QString normal = local("SELECT FIRST 1 LABID, GENERICCODE FROM EXTERNAL_REPORT ORDER BY 1, 2", app).value(0);
    const QString reference =
        local("SELECT FIRST 1 LABID, GENERICCODE FROM EXTERNAL_REPORT_LC ORDER BY 1, 2", app).value(0);
    const QString later =
        local("SELECT FIRST 1 SKIP 1 LABID, GENERICCODE FROM EXTERNAL_REPORT ORDER BY 1, 2", app).value(0);
    struct Round {
        const char* now;
        QString from;
        QString to;
        QStringList keys;
        QString released;
    } rounds[] = {
        {kAt1030, "2026-12-11 10:00:00", "2026-12-11 10:30:00", {normal, reference}, "2026-12-11 10:20:00"},
        {kAt1100, "2026-12-11 10:30:00", "2026-12-11 11:00:00", {later, normal}, "2026-12-11 10:45:00"},
    };
    int number = 40;
    int printedTotal = int(all.size());
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.now);
        stopLab();
        for (const QString& key : round.keys)
            rerelease(key, round.released, ++number);
        const QStringList expected = releasedBetween(round.from, round.to);
        for (const QString& key : round.keys)
            ASSERT_TRUE(expected.contains(key.section('|', 0, 0) + '_' + key.section('|', 1, 1) + ".pdf"))
                << expected.join(' ').toStdString();
        restartLab(round.now, app);
        // A fresh export folder a round: it receives only that round's reports.
        const QString exports = out.filePath(QStringLiteral("hl7-") + round.now);
        ASSERT_TRUE(QDir().mkpath(exports));
        ASSERT_EQ(run(app, {"export-folder", exports}).status, 0);
        const QString pdf = out.filePath(QString::fromLatin1(round.now).mid(11, 5).remove(':'));
        const CommandRun next = watch(app, {"--once", "--pdf", pdf, "--export"}, round.now);
        ASSERT_EQ(next.status, 0) << next.out.toStdString() << next.err.toStdString();
        EXPECT_EQ(pdfNames(pdf), expected) << next.out.toStdString();
        EXPECT_TRUE(next.out.contains(QStringLiteral("; printed: %1; exported: %1; errors: 0\n").arg(expected.size())))
            << next.out.toStdString();
        for (const QString& file : filesIn(exports))
            EXPECT_TRUE(expected.contains(file.mid(3).replace(".TXT", ".pdf"))) << file.toStdString();
        EXPECT_FALSE(filesIn(exports).isEmpty());
        printedTotal += int(expected.size());
        EXPECT_EQ(unprinted(app), "0");
    }
    // Each release printed and counted once.
    EXPECT_EQ(local("SELECT VVALUE FROM CONFIG WHERE VNAME = 'PRINT.COUNT.2612'", app).value(0).toInt(), printedTotal);
    EXPECT_EQ(local("SELECT COUNT(*) FROM REPORT_CLAIM", app), QStringList{"0"});
}

TEST_F(WatchEndToEndTest, RoundsWithoutTheLaboratoryChangeNothingAndTheNextRoundCatchesUp)
{
    const QString app = makeInstallation("outage", 1001);
    QTemporaryDir out;
    const CommandRun first = watch(app, {"--once", "--pdf", out.filePath("before")}, kAt1100);
    ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
    const QStringList before = reportFiles(app);
    EXPECT_EQ(pdfNames(out.filePath("before")), before);

    stopLab();
    const auto state = [&] {
        return local("SELECT LABID, GENERICCODE, PROCESS, PRINTED, DBATCH FROM EXTERNAL_REPORT ORDER BY 1, 2", app);
    };
    const QStringList stored = state();
    for (const char* now : {"2026-12-11T11:10:00", "2026-12-11T11:20:00"}) {
        const CommandRun down = watch(app, {"--once", "--pdf", out.filePath("down")}, now);
        EXPECT_EQ(down.status, 1) << down.out.toStdString();
        EXPECT_TRUE(down.out.contains(QString::fromLatin1(now).replace('T', ' ') +
                                      " results: not reached; reference results: not reached; printed: 0; "
                                      "exported: 0; errors: "))
            << down.out.toStdString();
        EXPECT_EQ(state(), stored);
    }
    EXPECT_TRUE(pdfNames(out.filePath("down")).isEmpty());

    // Meanwhile the laboratory released two reports again; the next round fetches them once.
    const QStringList keys = local("SELECT FIRST 2 LABID, GENERICCODE FROM EXTERNAL_REPORT ORDER BY 1, 2", app);
    ASSERT_EQ(keys.size(), 2);
    int number = 60;
    for (const QString& key : keys)
        rerelease(key, "2026-12-11 11:15:00", ++number);
    const QStringList expected = releasedBetween("2026-12-11 11:00:00", "2026-12-11 11:30:00");
    ASSERT_GE(expected.size(), 2);
    restartLab("2026-12-11T11:30:00", app);
    const CommandRun back = watch(app, {"--once", "--pdf", out.filePath("after")}, "2026-12-11T11:30:00");
    ASSERT_EQ(back.status, 0) << back.out.toStdString() << back.err.toStdString();
    EXPECT_TRUE(back.out.contains("2026-12-11 11:30:00 laboratory reachable again after 20 minutes (out of reach "
                                  "since 2026-12-11 11:10:00); caught up: "))
        << back.out.toStdString();
    EXPECT_EQ(pdfNames(out.filePath("after")), expected);
    EXPECT_EQ(unprinted(app), "0");
    EXPECT_EQ(local("SELECT VVALUE FROM CONFIG WHERE VNAME = 'PRINT.COUNT.2612'", app).value(0).toInt(),
              before.size() + expected.size());

    // Only the first good round after an outage speaks of it.
    const CommandRun calm = watch(app, {"--once"}, "2026-12-11T11:40:00");
    EXPECT_EQ(calm.status, 0) << calm.err.toStdString();
    EXPECT_FALSE(calm.out.contains("reachable again")) << calm.out.toStdString();
}

TEST_F(WatchEndToEndTest, AWatcherWithoutTheLaboratoryKeepsItsScheduleWithOneLinePerFailure)
{
    const QString app = makeInstallation("schedule", 1001);
    stopLab();
    QProcess watcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLYVANE_NOW", kAt1100);
    env.insert("TALLYVANE_WATCH_SECONDS", "1");
    watcher.setProcessEnvironment(env);
    watcher.start(QStringLiteral(TV_CLIENT_BINARY), {"--app-folder", app, "watch"});
    ASSERT_TRUE(watcher.waitForStarted());
    QThread::msleep(4500);
    ::kill(pid_t(watcher.processId()), SIGTERM);
    ASSERT_TRUE(watcher.waitForFinished(10000));
    const QString out = QString::fromUtf8(watcher.readAllStandardOutput());
    const QString err = QString::fromUtf8(watcher.readAllStandardError());
    restartLab(kAt1100, s_app);
    // About one round a second, each a line, whatever the failures cost: no loop that retries at once.
    const int rounds = int(out.count("; reference results: not reached"));
    const int cut = int(out.count("; stopped\n"));
    EXPECT_GE(rounds, 3) << out.toStdString();
    EXPECT_LE(rounds, 6) << out.toStdString();
    // After the account check (its notices and "laboratory:" line), nothing but the round lines.
    EXPECT_EQ(out.mid(out.indexOf("laboratory:")).count('\n'), rounds + 1) << out.toStdString();
    // Besides the account check's failure and the stop, one error line per finished round.
    EXPECT_EQ(err.count("tallyvane watch: ") - err.count("tallyvane watch: interrupted"), rounds - cut)
        << err.toStdString();
    // Stopped while waiting, the status is the last round's, which failed; in a round, 128+SIGTERM.
    EXPECT_EQ(watcher.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watcher.exitCode(), cut ? 143 : 1) << err.toStdString();
}

TEST_F(WatchEndToEndTest, TwoWatchersAndAPrintRunOnOneStorePrintEachReportOnce)
{
    const QString app = makeInstallation("shared", 1001);
    // A round without printing stores the reports; then three programs print them at once.
    const CommandRun fetch = watch(app, {"--once"}, kAt1100);
    ASSERT_EQ(fetch.status, 0) << fetch.out.toStdString() << fetch.err.toStdString();
    const QStringList all = reportFiles(app);
    ASSERT_FALSE(all.isEmpty());
    QTemporaryDir out;
    QProcess programs[3];
    const QStringList args[3] = {{"watch", "--once", "--pdf", out.filePath("a")},
                                 {"watch", "--once", "--pdf", out.filePath("b")},
                                 {"print", "--all", "--unprinted", "--pdf", out.filePath("c")}};
    for (int i = 0; i < 3; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TALLYVANE_NOW", kAt1100);
        programs[i].setProcessEnvironment(env);
        programs[i].start(QStringLiteral(TV_CLIENT_BINARY), QStringList{"--app-folder", app} + args[i]);
    }
    QStringList printed;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(programs[i].waitForFinished(300000));
        const QString err = QString::fromUtf8(programs[i].readAllStandardError());
        // No report failed; a watcher's download may meet the other's at the laboratory.
        EXPECT_FALSE(err.contains("Report ")) << err.toStdString();
        if (i == 2) {
            EXPECT_EQ(programs[i].exitCode(), 0) << err.toStdString();
        }
        printed += pdfNames(out.filePath(QString(QChar('a' + i))));
    }
    printed.sort();
    EXPECT_EQ(printed, all);
    EXPECT_EQ(unprinted(app), "0");
    EXPECT_EQ(local("SELECT VVALUE FROM CONFIG WHERE VNAME = 'PRINT.COUNT.2612'", app).value(0).toInt(), all.size());
    EXPECT_EQ(local("SELECT COUNT(*) FROM REPORT_CLAIM", app), QStringList{"0"});
}

TEST_F(WatchEndToEndTest, AReportWhosePrintFailsStaysUnprintedAndIsPrintedTheNextRound)
{
    const QString app = makeInstallation("jam", 1001);
    const CommandRun fetch = watch(app, {"--once"}, kAt1100);
    ASSERT_EQ(fetch.status, 0) << fetch.out.toStdString() << fetch.err.toStdString();
    const QStringList all = reportFiles(app);
    const QString key = local("SELECT FIRST 1 LABID, GENERICCODE FROM EXTERNAL_REPORT ORDER BY 1, 2", app).value(0);
    const QString jammed = key.section('|', 0, 0) + '_' + key.section('|', 1, 1) + ".pdf";
    QTemporaryDir out;
    // A folder where the report's file belongs: that one file cannot be written.
    ASSERT_TRUE(QDir().mkpath(out.filePath("pdf/" + jammed)));

    const CommandRun jam = watch(app, {"--once", "--pdf", out.filePath("pdf")}, kAt1100);
    EXPECT_EQ(jam.status, 1) << jam.out.toStdString();
    EXPECT_TRUE(jam.err.contains("Report " + key.section('|', 0, 0) + ' ' + key.section('|', 1, 1) + ": "))
        << jam.err.toStdString();
    QStringList others = all;
    others.removeAll(jammed);
    EXPECT_EQ(pdfNames(out.filePath("pdf")), others);
    EXPECT_EQ(local("SELECT PRINTED FROM EXTERNAL_REPORT WHERE LABID = " + key.section('|', 0, 0) +
                        " AND GENERICCODE = '" + key.section('|', 1, 1) + "'",
                    app),
              QStringList{"<null>"});
    EXPECT_EQ(unprinted(app), "1");
    EXPECT_EQ(local("SELECT COUNT(*) FROM REPORT_CLAIM", app), QStringList{"0"});

    const CommandRun next = watch(app, {"--once", "--pdf", out.filePath("next")}, "2026-12-11T11:10:00");
    EXPECT_EQ(next.status, 0) << next.out.toStdString() << next.err.toStdString();
    EXPECT_EQ(pdfNames(out.filePath("next")), QStringList{jammed});
    EXPECT_EQ(unprinted(app), "0");
    EXPECT_EQ(local("SELECT VVALUE FROM CONFIG WHERE VNAME = 'PRINT.COUNT.2612'", app).value(0).toInt(), all.size());
}

TEST_F(WatchEndToEndTest, AStopSignalInARoundLeavesNoHalfFileAndNoMarkWithoutItsPdf)
{
    const QString app = makeInstallation("stop", 1001);
    const CommandRun fetch = watch(app, {"--once"}, kAt1100);
    ASSERT_EQ(fetch.status, 0) << fetch.out.toStdString() << fetch.err.toStdString();
    const QStringList all = reportFiles(app);
    QTemporaryDir out;
    const QString pdf = out.filePath("pdf");
    QProcess watcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLYVANE_NOW", kAt1100);
    watcher.setProcessEnvironment(env);
    watcher.start(QStringLiteral(TV_CLIENT_BINARY), {"--app-folder", app, "watch", "--pdf", pdf});
    ASSERT_TRUE(watcher.waitForStarted());
    for (QDeadlineTimer deadline(120000); pdfNames(pdf).isEmpty() && !deadline.hasExpired();)
        QThread::msleep(5);
    ::kill(pid_t(watcher.processId()), SIGTERM);
    ASSERT_TRUE(watcher.waitForFinished(10000));
    const QString said = QString::fromUtf8(watcher.readAllStandardOutput());
    EXPECT_EQ(watcher.exitStatus(), QProcess::NormalExit);
    // Cut short in the round (143), or after it when the round was quicker than the signal (0).
    if (watcher.exitCode() == 143)
        EXPECT_TRUE(said.contains("; stopped\n")) << said.toStdString();
    else
        EXPECT_EQ(watcher.exitCode(), 0) << said.toStdString();

    EXPECT_EQ(filesIn(pdf), pdfNames(pdf)); // no temporaries, no half files
    const QStringList marked = reportFiles(app, "PRINTED IS NOT NULL");
    for (const QString& name : marked)
        EXPECT_TRUE(pdfNames(pdf).contains(name)) << name.toStdString() << " is marked printed without its PDF";
    EXPECT_EQ(local("SELECT COUNT(*) FROM REPORT_CLAIM", app), QStringList{"0"});

    // The next round prints the rest, and only the rest.
    const CommandRun rest = watch(app, {"--once", "--pdf", out.filePath("rest")}, "2026-12-11T11:10:00");
    EXPECT_EQ(rest.status, 0) << rest.out.toStdString() << rest.err.toStdString();
    QStringList both = marked + pdfNames(out.filePath("rest"));
    both.sort();
    EXPECT_EQ(both, all);
}

TEST_F(WatchEndToEndTest, ADisabledAccountEndsTheWatcherBeforeItsFirstRound)
{
    const QString app = makeInstallation("disabled", 1003);
    QTemporaryDir out;
    const CommandRun watched = run(app, {"watch", "--once", "--pdf", out.filePath("pdf")}, kAt1100);
    EXPECT_EQ(watched.status, 3) << watched.out.toStdString() << watched.err.toStdString();
    EXPECT_TRUE(watched.out.contains("notice: Account disabled - ")) << watched.out.toStdString();
    EXPECT_TRUE(watched.err.contains("the account is disabled")) << watched.err.toStdString();
    EXPECT_FALSE(watched.out.contains(" results: ")) << watched.out.toStdString();
    EXPECT_FALSE(QDir(out.filePath("pdf")).exists());
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT", app), QStringList{"0"});
}

} // namespace
