// The completeness check through the programs themselves: tallyvane-lab --demo on loopback, a
// since-last download first, then gaps such a download cannot see (late releases with an older
// release time, a report deleted here, a late correction), found and fetched by reconcile once.
// The tests run in order on one laboratory.
#include "support/EndToEndFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QThread>
#include <array>

using namespace tv::e2e;

namespace {

/// One day of a printed ledger: released, stored, fetched, missing.
using LedgerRow = std::array<int, 4>;

/// The ledger printed under `title` ("results" or "reference results"), by day and "total".
QMap<QString, LedgerRow> ledgerOf(const QString& out, const QString& title)
{
    QMap<QString, LedgerRow> ledger;
    const QStringList lines = out.split('\n');
    const qsizetype at = lines.indexOf(title + ':');
    if (at < 0) return ledger;
    for (qsizetype i = at + 3; i < lines.size(); ++i) { // past the title, the header and its rule
        const QStringList cells = lines[i].split(' ', Qt::SkipEmptyParts);
        if (cells.size() != 5) break;
        ledger.insert(cells[0], {cells[1].toInt(), cells[2].toInt(), cells[3].toInt(), cells[4].toInt()});
    }
    return ledger;
}

QString text(const LedgerRow& row)
{
    return QStringLiteral("%1/%2/%3/%4").arg(row[0]).arg(row[1]).arg(row[2]).arg(row[3]);
}

QString dayOf(const QString& moment) // "2026-12-09 08:00:00" -> "12/09/2026"
{
    return QDate::fromString(moment.left(10), Qt::ISODate).toString("MM/dd/yyyy");
}

class ReconcileEndToEndTest : public EndToEndFixture {
protected:
    static CommandRun reconcile(const QStringList& args = {}) { return tallyvane(QStringList{"reconcile"} + args); }

    /// How many lines of the laboratory's log contain `text`, waiting a little for the last ones.
    static int labLogLines(const QString& text, int atLeast)
    {
        int count = 0;
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(20)) {
            QFile log(s_dir->filePath("lab.log"));
            count = log.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(log.readAll()).count(text)) : 0;
            if (count >= atLeast) break;
        }
        return count;
    }

    static QString newestStored(const QString& table) { return local("SELECT MAX(PROCESS) FROM " + table).value(0); }
    static QString minutesBefore(const QString& moment, int minutes)
    {
        return QDateTime::fromString(moment, "yyyy-MM-dd HH:mm:ss")
            .addSecs(-60 * minutes)
            .toString("yyyy-MM-dd HH:mm:ss");
    }
    /// The reports of both channels: key, release, printed time, status and batch.
    static QStringList storeState()
    {
        return local("SELECT 'N', LABID, GENERICCODE, PROCESS, PRINTED, DSTATUS, DBATCH FROM EXTERNAL_REPORT UNION ALL "
                     "SELECT 'R', LABID, GENERICCODE, PROCESS, PRINTED, DSTATUS, DBATCH FROM EXTERNAL_REPORT_LC "
                     "ORDER BY 1, 2, 3");
    }

    static inline const QString kFetch =
        QStringLiteral("SELECT * FROM V_EXTERNAL_REPORT_V2 R WHERE (R.ACCOUNT=1001) AND ((R.LABID=");
    static inline const QString kFetchReference =
        QStringLiteral("SELECT * FROM V_EXTERNAL_REPORT_LC R WHERE (R.ACCOUNT=1001) AND ((R.LABID=");
};

} // namespace

TEST_F(ReconcileEndToEndTest, AfterADownloadEveryReleaseIsCountedAsStored)
{
    const CommandRun download = tallyvane({"download", "--since-last"});
    ASSERT_EQ(download.status, 0) << download.out.toStdString() << download.err.toStdString();

    const CommandRun check = reconcile();
    ASSERT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("period: releases from 12/05/2026 00:00:00 to 12/11/2026 10:15:00\n"))
        << check.out.toStdString();
    EXPECT_FALSE(check.out.contains("fetched now")) << check.out.toStdString();
    EXPECT_EQ(labLogLines(kFetch, 0), 0);
    const struct {
        const char* title;
        const char* table;
        const char* view;
    } channels[] = {{"results", "EXTERNAL_REPORT", "V_EXTERNAL_REPORT_V2"},
                    {"reference results", "EXTERNAL_REPORT_LC", "V_EXTERNAL_REPORT_LC"}};
    for (const auto& channel : channels) {
        SCOPED_TRACE(channel.title);
        const QMap<QString, LedgerRow> ledger = ledgerOf(check.out, channel.title);
        ASSERT_EQ(ledger.size(), 8) << check.out.toStdString(); // seven days and the total
        const int listed = labAnswerRows(QStringLiteral("SELECT LABID, GENERICCODE, PROCESS FROM %1 WHERE (PROCESS "
                                                        "BETWEEN '12/05/2026 00:00:00' AND '12/11/2026 10:15:00') AND "
                                                        "(ACCOUNT=1001)")
                                             .arg(QLatin1String(channel.view)));
        EXPECT_GT(listed, 0);
        EXPECT_EQ(text(ledger.value("total")), QStringLiteral("%1/%1/0/0").arg(listed));
        // Each day's figure is the store's count of that day's releases.
        for (auto it = ledger.cbegin(); it != ledger.cend(); ++it) {
            if (it.key() == "total") continue;
            const QString count = local(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CAST(PROCESS AS DATE) = '%2'")
                                            .arg(QLatin1String(channel.table), it.key()))
                                      .value(0);
            EXPECT_EQ(text(it.value()), QStringLiteral("%1/%1/0/0").arg(count)) << it.key().toStdString();
        }
    }
}

TEST_F(ReconcileEndToEndTest, GapsADownloadCannotSeeAreFetchedOnceAndWithdrawnReportsNamed)
{
    const QString newest = newestStored("EXTERNAL_REPORT");
    const QString newestReference = newestStored("EXTERNAL_REPORT_LC");
    const auto storedOn = [](const char* day, const QString& notIn) {
        return local(QStringLiteral("SELECT FIRST 1 LABID, GENERICCODE, PROCESS FROM EXTERNAL_REPORT WHERE "
                                    "CAST(PROCESS AS DATE) = '%1' AND LABID > 26000100 AND LABID NOT IN (%2) "
                                    "ORDER BY LABID")
                         .arg(QLatin1String(day), notIn))
            .value(0)
            .split('|');
    };
    const QStringList corrected = storedOn("2026-12-10", "0");
    const QStringList deleted = storedOn("2026-12-09", corrected[0]);
    const QStringList withdrawn = storedOn("2026-12-08", corrected[0] + "," + deleted[0]);
    ASSERT_EQ(withdrawn.size(), 3) << "the demo has no report of 12/08 to withdraw";

    const struct Gap {
        const char* what;
        char channel;
        QString labId, code, process; ///< as the laboratory lists it afterwards
        QStringList labSql, localSql;
    } gaps[] = {
        {"a late release, timed before the newest stored one",
         'N',
         "26009001",
         "LIPID",
         minutesBefore(newest, 60),
         {"INSERT INTO LAB_SAMPLE SELECT 26009001, 'M9009001', ACCOUNT, 'LATE, RELEASE', SEX, BDATE, AGE, AGEU, "
          "WDATE, PHYSICIAN, LOCATION, ROOM, EXLABID, SS, ENTRYSYS FROM LAB_SAMPLE WHERE LABID = 26000002",
          "INSERT INTO LAB_TEST SELECT 26009001, GENERICCODE, DESCRIPTION, DEPTID2, CHANNEL, PROCESSED FROM LAB_TEST "
          "WHERE LABID = 26000002",
          "INSERT INTO LAB_RELEASE SELECT 26009001, GENERICCODE, 1, '" + minutesBefore(newest, 60) +
              "', NULL, REP_CODE, HL7 FROM LAB_RELEASE WHERE LABID = 26000002"},
         {}},
        {"a late reference release, timed before the newest stored one",
         'R',
         "26009002",
         "WCULA",
         minutesBefore(newestReference, 60),
         {"INSERT INTO LAB_SAMPLE SELECT 26009002, 'M9009002', ACCOUNT, 'LATE, REFERENCE', SEX, BDATE, AGE, AGEU, "
          "WDATE, PHYSICIAN, LOCATION, ROOM, EXLABID, SS, ENTRYSYS FROM LAB_SAMPLE WHERE LABID = 26000003",
          "INSERT INTO LAB_TEST SELECT 26009002, GENERICCODE, DESCRIPTION, DEPTID2, CHANNEL, PROCESSED FROM LAB_TEST "
          "WHERE LABID = 26000003",
          "INSERT INTO LAB_RELEASE SELECT 26009002, GENERICCODE, 1, '" + minutesBefore(newestReference, 60) +
              "', NULL, REP_CODE, HL7 FROM LAB_RELEASE WHERE LABID = 26000003"},
         {}},
        {"a correction released late, timed before the newest stored one",
         'N',
         corrected[0],
         corrected[1],
         minutesBefore(newest, 50),
         {QStringLiteral("INSERT INTO LAB_RELEASE SELECT LABID, GENERICCODE, 9, '%1', NULL, REP_CODE || ' ', HL7 "
                         "FROM LAB_RELEASE WHERE LABID = %2 AND GENERICCODE = '%3' AND RELEASE_NO = 1")
              .arg(minutesBefore(newest, 50), corrected[0], corrected[1])},
         {}},
        {"a report deleted here",
         'N',
         deleted[0],
         deleted[1],
         deleted[2],
         {},
         {QStringLiteral("DELETE FROM EXTERNAL_REPORT WHERE LABID = %1 AND GENERICCODE = '%2'")
              .arg(deleted[0], deleted[1])}},
    };
    stopLab();
    for (const Gap& gap : gaps)
        for (const QString& sql : gap.labSql)
            labExecute(sql);
    labExecute(QStringLiteral("DELETE FROM LAB_RELEASE WHERE LABID = %1 AND GENERICCODE = '%2'")
                   .arg(withdrawn[0], withdrawn[1]));
    startLab(kLabNow);
    pointAtLab(s_app);
    for (const Gap& gap : gaps)
        for (const QString& sql : gap.localSql)
            localExecute(sql);
    const auto release = [](const Gap& gap) {
        return local(QStringLiteral("SELECT PROCESS FROM %1 WHERE LABID = %2 AND GENERICCODE = '%3'")
                         .arg(QLatin1String(gap.channel == 'R' ? "EXTERNAL_REPORT_LC" : "EXTERNAL_REPORT"), gap.labId,
                              gap.code))
            .value(0);
    };

    // A since-last download starts at the newest stored release and sees none of them.
    const CommandRun download = tallyvane({"download", "--since-last"});
    ASSERT_EQ(download.status, 0) << download.err.toStdString();
    for (const Gap& gap : gaps)
        EXPECT_NE(release(gap), gap.process) << gap.what;

    const CommandRun check = reconcile();
    ASSERT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    QMap<QString, int> fetchedOn[2];
    for (const Gap& gap : gaps) {
        SCOPED_TRACE(gap.what);
        EXPECT_EQ(release(gap), gap.process);
        ++fetchedOn[gap.channel == 'R'][dayOf(gap.process)];
    }
    EXPECT_EQ(local(QStringLiteral("SELECT PRINTED, DSTATUS FROM EXTERNAL_REPORT WHERE LABID = %1 AND "
                                   "GENERICCODE = '%2'")
                        .arg(corrected[0], corrected[1])),
              QStringList{"<null>|U"});
    for (int channel = 0; channel < 2; ++channel) {
        const QString title = channel ? "reference results" : "results";
        SCOPED_TRACE(title.toStdString());
        const QMap<QString, LedgerRow> ledger = ledgerOf(check.out, title);
        ASSERT_FALSE(ledger.isEmpty()) << check.out.toStdString();
        int fetched = 0;
        for (auto it = ledger.cbegin(); it != ledger.cend(); ++it) {
            if (it.key() == "total") continue;
            EXPECT_EQ(it.value()[2], fetchedOn[channel].value(it.key())) << it.key().toStdString();
            EXPECT_EQ(it.value()[0], it.value()[1] + it.value()[2]) << it.key().toStdString();
            fetched += it.value()[2];
        }
        EXPECT_EQ(ledger.value("total")[2], fetched);
        EXPECT_EQ(ledger.value("total")[3], 0);
    }
    // The correction keeps the version it replaced.
    const CommandRun versions = tallyvane({"history", corrected[0], corrected[1]});
    EXPECT_EQ(versions.status, 0) << versions.err.toStdString();
    EXPECT_TRUE(versions.out.startsWith(QStringLiteral("report %1 %2: 2 versions\n").arg(corrected[0], corrected[1])))
        << versions.out.toStdString();
    EXPECT_TRUE(versions.out.contains(
        QDateTime::fromString(corrected[2], "yyyy-MM-dd HH:mm:ss").toString("MM/dd/yyyy hh:mm:ss")))
        << versions.out.toStdString();
    // Fetched by key: one statement per channel, answered with exactly the gaps.
    EXPECT_EQ(labLogLines("rows=3 " + kFetch, 1), 1);
    EXPECT_EQ(labLogLines("rows=1 " + kFetchReference, 1), 1);
    // What the laboratory withdrew is named and kept.
    EXPECT_TRUE(check.out.contains(QStringLiteral("stored here, no longer listed by the laboratory: %1 %2, released ")
                                       .arg(withdrawn[0], withdrawn[1])))
        << check.out.toStdString();
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE LABID = %1").arg(withdrawn[0])).value(0),
              "1");

    // Nothing twice: a second check fetches nothing and changes nothing.
    const QStringList state = storeState();
    const CommandRun again = tallyvane({"reconcile"}, "2026-12-11T10:01:00");
    ASSERT_EQ(again.status, 0) << again.out.toStdString() << again.err.toStdString();
    EXPECT_EQ(ledgerOf(again.out, "results").value("total")[2], 0) << again.out.toStdString();
    EXPECT_EQ(ledgerOf(again.out, "reference results").value("total")[2], 0);
    EXPECT_EQ(storeState(), state);
    EXPECT_EQ(labLogLines(kFetch, 2), 1);
}

TEST_F(ReconcileEndToEndTest, DaysReachBackAsFarAsTheInstallationKeeps)
{
    // Releases of 12/02 and 12/03 lie beyond the since-last reach (7 days back from today 00:00):
    // ten days catch them up at once, as after an outage.
    const CommandRun check = reconcile({"--days", "10"});
    ASSERT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    const QMap<QString, LedgerRow> ledger = ledgerOf(check.out, "results");
    ASSERT_EQ(ledger.size(), 11) << check.out.toStdString();
    for (const char* day : {"12/02/2026", "12/03/2026"}) {
        const LedgerRow row = ledger.value(day);
        EXPECT_GT(row[0], 0) << day;
        EXPECT_EQ(text(row), QStringLiteral("%1/0/%1/0").arg(row[0])) << day;
    }
    EXPECT_EQ(ledger.value("total")[2], ledger.value("12/02/2026")[0] + ledger.value("12/03/2026")[0]);

    // Further back than the installation keeps is refused before the laboratory is asked.
    const QStringList state = storeState();
    const CommandRun refused = reconcile({"--days", "31"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains("--days 31 reaches past the 30 days this installation keeps"))
        << refused.err.toStdString();
    EXPECT_EQ(storeState(), state);
}

TEST_F(ReconcileEndToEndTest, ALaboratoryOutOfReachIsSaidAndChangesNothing)
{
    localExecute("DELETE FROM EXTERNAL_REPORT WHERE LABID = 26000002");
    const QStringList state = storeState();
    stopLab();
    const CommandRun check = reconcile();
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.err.startsWith("tallyvane reconcile: ")) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("results: not checked")) << check.out.toStdString();
    EXPECT_FALSE(check.out.contains("DAY")) << check.out.toStdString();
    EXPECT_EQ(storeState(), state);
}
