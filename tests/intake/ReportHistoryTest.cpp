// The earlier version of a re-released report is kept by every path that replaces one (download,
// a changed program under the same release time, refresh, copy), under its own key and channel,
// and nothing is kept when an unchanged report comes again. Deleting a report takes its versions.
#include "store/ReportHistory.h"

#include "intake/CopyRequest.h"
#include "support/IntakeFixture.h"

using namespace tv;
using namespace tv::intake;
using namespace tv::intake::test;
using store::Channel;

namespace {

const QDateTime kRelease1(QDate(2026, 12, 10), QTime(14, 0, 0));
const QDateTime kRelease2(QDate(2026, 12, 11), QTime(8, 15, 30));

class ReportHistoryTest : public IntakeFixture {
protected:
    /// A report downloaded earlier and printed at 12/10/2026 16:00.
    void storePrinted(Channel channel, const ReportSpec& report)
    {
        labAnswers({report}, channel == Channel::Reference);
        ASSERT_EQ(downloadChannel(context(), channel, DownloadMode::SinceLast, {}).stored, 1);
        const QString table = store::channelNames(channel).table;
        ASSERT_TRUE(
            m_db.execute("UPDATE " + table + " SET PRINTED='2026-12-10 16:00:00' WHERE LABID=?", {report.labId}).ok);
    }

    QStringList history(int labId)
    {
        return localRows(QStringLiteral("SELECT CHANNEL, LABID, GENERICCODE, PROCESS, PRINTED, REP_CODE, REPLACED "
                                        "FROM REPORT_HISTORY WHERE LABID=%1 ORDER BY CHANNEL, REPLACED")
                             .arg(labId));
    }
};

} // namespace

TEST_F(ReportHistoryTest, EveryPathThatReplacesAReportKeepsThePreviousVersionAndNoOtherDoes)
{
    const QString first = "2026-12-10 14:00:00|2026-12-10 16:00:00|LABID = %1\r\nGENERICCODE = \"CBCD\"";
    const struct Case {
        const char* what;
        Channel channel;
        bool replaces;
        std::function<void(const ReportSpec& again)> bring;
        bool newRelease = true;
    } cases[] = {
        {"a download of a new release", Channel::Normal, true,
         [this](const ReportSpec& again) {
             labAnswers({again}, false);
             EXPECT_TRUE(downloadResults(context(), DownloadMode::SinceLast, {}).error.isEmpty());
         }},
        {"a download of a new reference release", Channel::Reference, true,
         [this](const ReportSpec& again) {
             labAnswers({again}, true);
             EXPECT_TRUE(downloadReferenceResults(context(), DownloadMode::SinceLast, {}).error.isEmpty());
         }},
        {"a download of a changed program under the same release", Channel::Normal, true,
         [this](ReportSpec again) {
             again.program = "Print \"corrected\"";
             labAnswers({again}, false);
             EXPECT_TRUE(downloadResults(context(), DownloadMode::SinceLast, {}).error.isEmpty());
         },
         false},
        {"a download of the unchanged report", Channel::Normal, false,
         [this](const ReportSpec& again) {
             labAnswers({again}, false);
             EXPECT_TRUE(downloadResults(context(), DownloadMode::SinceLast, {}).error.isEmpty());
         },
         false},
        {"a refresh of a new release", Channel::Normal, true,
         [this](const ReportSpec& again) {
             labAnswers({again}, false);
             QString error;
             EXPECT_EQ(refreshReport(context(), Channel::Normal, {again.labId, again.code, kRelease1}, &error),
                       RefreshOutcome::Updated);
         }},
        {"a refresh of a new reference release", Channel::Reference, true,
         [this](const ReportSpec& again) {
             labAnswers({again}, true);
             QString error;
             EXPECT_EQ(refreshReport(context(), Channel::Reference, {again.labId, again.code, kRelease1}, &error),
                       RefreshOutcome::Updated);
         }},
        {"a refresh of the unchanged report", Channel::Normal, false,
         [this](const ReportSpec& again) {
             labAnswers({again}, false);
             QString error;
             EXPECT_EQ(refreshReport(context(), Channel::Normal, {again.labId, again.code, kRelease1}, &error),
                       RefreshOutcome::Unchanged);
         },
         false},
        {"a copy of a new release", Channel::Normal, true,
         [this](const ReportSpec& again) {
             labAnswers({again}, false);
             QString error;
             ASSERT_TRUE(searchLabReports(context(), Channel::Normal, "x", CopySearchKind::Name));
             EXPECT_TRUE(addRequestedReport(context(), Channel::Normal, 0, m_now, &error)) << error.toStdString();
         }},
        {"a copy of the unchanged report", Channel::Normal, false,
         [this](const ReportSpec& again) {
             labAnswers({again}, false);
             QString error;
             ASSERT_TRUE(searchLabReports(context(), Channel::Normal, "x", CopySearchKind::Name));
             EXPECT_TRUE(addRequestedReport(context(), Channel::Normal, 0, m_now, &error)) << error.toStdString();
         },
         false},
    };
    int labId = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++labId;
        storePrinted(c.channel, {labId, "CBCD", kRelease1});
        m_now = m_now.addSecs(60);
        c.bring({labId, "CBCD", c.newRelease ? kRelease2 : kRelease1});
        const QString mark = c.channel == Channel::Reference ? "R" : "N";
        EXPECT_EQ(history(labId), c.replaces
                                      ? QStringList{mark + "|" + QString::number(labId) + "|CBCD|" + first.arg(labId) +
                                                    "|" + m_now.toString("yyyy-MM-dd HH:mm:ss")}
                                      : QStringList());
    }
}

TEST_F(ReportHistoryTest, VersionsStayWithTheirKeyAndChannelAndGoWithTheirReport)
{
    // One key on both channels, each released again twice.
    for (Channel channel : {Channel::Normal, Channel::Reference}) {
        storePrinted(channel, {7001, "VITD", kRelease1});
        for (const QDateTime& release : {kRelease2, kRelease2.addSecs(3600)}) {
            labAnswers({{7001, "VITD", release}}, channel == Channel::Reference);
            m_now = m_now.addSecs(60);
            ASSERT_TRUE(downloadChannel(context(), channel, DownloadMode::SinceLast, {}).error.isEmpty());
        }
    }
    storePrinted(Channel::Normal, {7002, "VITD", kRelease1});
    const auto versions = [&](Channel channel, int labId) {
        QStringList out;
        const store::QueryResult result = store::reportVersions(m_db, channel, labId, "VITD");
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        for (int row = 0; row < result.rows.rows.size(); ++row)
            out << result.rows.value(row, u"PROCESS").toDateTime().toString("dd HH:mm");
        return out;
    };
    EXPECT_EQ(versions(Channel::Normal, 7001), (QStringList{"11 09:15", "11 08:15", "10 14:00"}));
    EXPECT_EQ(versions(Channel::Reference, 7001), (QStringList{"11 09:15", "11 08:15", "10 14:00"}));
    EXPECT_EQ(versions(Channel::Normal, 7002), QStringList{"10 14:00"});

    // The clean-up at start deletes reports; their versions go with them, the other channel's stay.
    ASSERT_TRUE(m_db.execute("DELETE FROM EXTERNAL_REPORT WHERE LABID=7001").ok);
    EXPECT_EQ(localRows("SELECT CHANNEL, COUNT(*) FROM REPORT_HISTORY WHERE LABID=7001 GROUP BY CHANNEL"),
              QStringList{"R|2"});
    ASSERT_TRUE(m_db.executeProcedure("DEL_OLD", {QDate(2026, 12, 31)}).ok);
    EXPECT_EQ(localRows("SELECT COUNT(*) FROM REPORT_HISTORY"), QStringList{"0"});
}
