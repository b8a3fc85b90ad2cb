// The windows that talk to the laboratory, against tallyvane-lab --demo on loopback: the account
// check after the login, the download panel with its progress panel and Cancel, and Update
// Patient. Each checks what the person sees and what the store holds afterwards.
#include "LabDesktopFixture.h"
#include "ui/LabWorker.h"

#include <QLabel>
#include <QTableView>

namespace tv::ui::testing {
namespace {

using AccountCheckTest = LabDesktopFixture;

const QStringList kNetworkButtons = {"btSelectDown", "btUpdates", "btSeeRequest", "btSampleStatus"};

struct AccountCase {
    int account;
    const char* fileRelease;
    QStringList notices;
    bool ended;
    const char* offer; ///< nullptr: no new-version panel
};

TEST_F(AccountCheckTest, TellsHoldsEndsDisabledAndOffersANewRelease)
{
    const QString service = "Call PLOM customer service for details.";
    const AccountCase cases[] = {
        {1001, "10.0", {}, false, nullptr},
        {1002, "10.0", {"User account on HOLD | " + service}, false, nullptr},
        {1003, "10.0", {"Account disabled | " + service}, true, nullptr},
        {1001, "9.9", {}, false, "Upgrade version 9.9 to 10.0 ?"},
    };
    bool first = true;
    for (const AccountCase& c : cases) {
        SCOPED_TRACE(c.account);
        SCOPED_TRACE(c.fileRelease);
        m_window.reset();
        m_tdm.reset();
        m_dir.remove();
        new (&m_dir) QTemporaryDir;
        m_ended = 0;
        m_opened.clear();
        makeInstallation(c.account);
        m_tdm->FileRelease = c.fileRelease;
        m_notices.notices.clear();
        m_window->show();
        QSignalSpy checked(m_window.get(), &TfMain::accountChecked);
        m_window->startAccountCheck();
        if (first) {
            // Locked while the three seconds run.
            QTest::qWait(2500);
            EXPECT_EQ(checked.count(), 0);
            for (const QString& name : kNetworkButtons)
                EXPECT_FALSE(button(name.toLatin1())->isEnabled()) << name.toStdString();
            first = false;
        }
        ASSERT_TRUE(checked.count() > 0 || checked.wait(120000));
        EXPECT_EQ(m_notices.notices, c.notices);
        EXPECT_EQ(m_ended, c.ended ? 1 : 0);
        for (const QString& name : kNetworkButtons)
            EXPECT_EQ(button(name.toLatin1())->isEnabled(), !c.ended) << name.toStdString();
        EXPECT_TRUE(find("Panel2")->isHidden());
        // The account's data arrived in the store.
        EXPECT_EQ(local("SELECT VVALUE FROM CONFIG WHERE VNAME = 'PROGRAM.WR'"), QStringList{"10.0"});
        EXPECT_EQ(local("SELECT COUNT(*) FROM CONFIG WHERE VNAME = 'USER.LABNAME'"), QStringList{"1"});
        auto* offer = find("NewVersion");
        EXPECT_EQ(offer->isVisible(), c.offer != nullptr);
        if (c.offer) {
            EXPECT_EQ(find<QLabel>("lbUpdate")->text(), c.offer);
            button("btNewVersion")->click();
            EXPECT_EQ(m_opened, QStringList{"https://downloads.orvalis-lab.example/tallyvane/setup-10.0.exe"});
            EXPECT_EQ(m_ended, 1);
            EXPECT_TRUE(offer->isHidden());
        }
    }
}

using DownloadWindowTest = LabDesktopFixture;

TEST_F(DownloadWindowTest, SinceLastThroughThePanelListsTheNewBatchAndMarksReference)
{
    makeInstallation(1001);
    m_window->show();
    m_window->setNetworkEnabled(true);
    button("btSelectDown")->click();
    auto* panel = find("panel4");
    ASSERT_TRUE(panel->isVisible());
    // Nothing stored yet: the window starts seven days back.
    EXPECT_EQ(button("btLastDownload")->text(), "Since Last Results Release Date\nFri, Dec/04/2026 12:00:00 am");

    QSignalSpy finished(m_window.get(), &TfMain::downloadFinished);
    QTest::keyClick(button("btLastDownload"), Qt::Key_Return);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(find("Panel2")->isVisible());
    ASSERT_TRUE(finished.wait(180000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(find("Panel2")->isHidden());

    const QStringList batches = local("SELECT DISTINCT DBATCH FROM EXTERNAL_REPORT");
    ASSERT_EQ(batches.size(), 1);
    const int stored = local("SELECT COUNT(*) FROM EXTERNAL_REPORT").value(0).toInt();
    ASSERT_GT(stored, 0);
    EXPECT_EQ(m_window->session().list().rows().rows.size(), stored);
    const int reference = local("SELECT COUNT(*) FROM EXTERNAL_REPORT_LC").value(0).toInt();
    EXPECT_GT(reference, 0);
    EXPECT_TRUE(m_tdm->NewReferenceResults);
    EXPECT_TRUE(button("btnReference")->styleSheet().contains("#d00000"));
    EXPECT_TRUE(m_tdm->LastServer.startsWith(s_root)) << m_tdm->LastServer.toStdString();
    EXPECT_EQ(m_notices.notices, QStringList());

    // Pressed again: the window starts at the newest release, which is fetched again and kept as it was.
    QTest::keyClick(button("btSelectDown"), Qt::Key_Space);
    button("btLastDownload")->click();
    ASSERT_TRUE(finished.wait(180000));
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT").value(0).toInt(), stored);
    EXPECT_EQ(local("SELECT COUNT(DISTINCT DBATCH) FROM EXTERNAL_REPORT"), QStringList{"1"});
    EXPECT_EQ(m_window->session().list().rows().rows.size(), stored);
}

// The window and the command line are two faces of one intake: the same first download of the
// same account at the same moment stores the same reports, byte for byte, and tells nothing.
TEST_F(DownloadWindowTest, TheFirstDownloadStoresWhatTheCommandLineStores)
{
    const QString rows = QStringLiteral(
        "SELECT LABID, GENERICCODE, NAME, SEX, BDATE, AGE, AGEU, ACCOUNT, WDATE, PROCESS, PHYSICIAN, LOCATION, "
        "ROOM, EXLABID, DESCRIPTION, SS, PRINTED, DBATCH, DSTATUS, REP_CODE%1 FROM %2 ORDER BY LABID, GENERICCODE");
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    {
        // An installation of the same account, made as the window's start-up makes one.
        const QString dir = other.path() + QLatin1Char('/');
        ASSERT_TRUE(store::testing::copyTemplateStore(other.path()));
        QFile list(dir + "SERVERS_DNS_EMP.INI");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(QStringLiteral("[INIT]\r\nMaxAddr=1\r\n\r\n[1]\r\nMAIN=%1\r\nWEB.SERVICE=/orvalis/qtx80z.dll\r\n")
                       .arg(s_root)
                       .toLatin1());
        list.close();
        app::testing::RecordedNotices notices;
        app::UserStore users(dir + "users.ini");
        app::Tdm tdm(dir, notices, users);
        tdm.today = [] { return kLabDay; };
        tdm.askAccount = [] { return app::AccountSetup{"1001", "Demo", 30}; };
        ASSERT_TRUE(tdm.DataModuleCreate()) << notices.notices.join('\n').toStdString();
        ASSERT_TRUE(tdm.config.addConfig("TLS.CAFILE", s_dir->filePath("lab/lab-cert.pem")).ok);
    }
    QProcess cli;
    cli.start(QStringLiteral(TV_CLIENT_BINARY), {"--app-folder", other.path(), "download", "--since-last"});
    ASSERT_TRUE(cli.waitForFinished(180000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(cli.readAllStandardError(), QByteArray());

    makeInstallation(1001);
    m_window->show();
    m_window->setNetworkEnabled(true);
    button("btSelectDown")->click();
    QSignalSpy finished(m_window.get(), &TfMain::downloadFinished);
    button("btLastDownload")->click();
    ASSERT_TRUE(finished.wait(180000));
    EXPECT_EQ(m_notices.notices, QStringList());

    store::Connection cliStore;
    ASSERT_TRUE(cliStore.open(other.filePath("WEBDAV.FDB")).ok);
    for (const char* table : {"EXTERNAL_REPORT", "EXTERNAL_REPORT_LC"}) {
        const bool reference = QLatin1String(table).endsWith(QLatin1String("_LC"));
        const QString sql = rows.arg(reference ? QStringLiteral(", HL7") : QString(), QLatin1String(table));
        const QStringList byWindow = local(sql);
        ASSERT_FALSE(byWindow.isEmpty()) << table;
        EXPECT_EQ(byWindow, store::testing::rowTexts(cliStore, sql)) << table;
    }
}

TEST_F(DownloadWindowTest, CancelStoresNothingOfTheChannelAndTheWindowKeepsRunning)
{
    SlowRelay relay(labPort(), 1500);
    makeInstallation(1001, QStringLiteral("https://127.0.0.1:%1").arg(relay.port()));
    m_window->show();
    m_window->setNetworkEnabled(true);
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&ticks] { ++ticks; });
    heartbeat.start(50);

    QSignalSpy finished(m_window.get(), &TfMain::downloadFinished);
    button("btSelectDown")->click();
    button("btLastDownload")->click();
    QTest::qWait(2500);
    ASSERT_EQ(finished.count(), 0) << "the slow laboratory answered too soon";
    EXPECT_GT(ticks, 20); // the window thread ran its timers all along
    auto* cancel = button("btCancelLab");
    ASSERT_TRUE(cancel->isVisible());
    QTest::keyClick(find("Panel2"), Qt::Key_Escape);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT"), QStringList{"0"});
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT_LC"), QStringList{"0"});
    ASSERT_EQ(m_notices.notices.size(), 1) << m_notices.notices.join('\n').toStdString();
    EXPECT_TRUE(m_notices.notices.at(0).startsWith("The download was cancelled | Reports stored before the stop: 0."));
    EXPECT_TRUE(m_window->session().list().rows().rows.isEmpty());
    EXPECT_FALSE(m_window->labWorker().busy());
}

using UpdatePatientTest = LabDesktopFixture;

TEST_F(UpdatePatientTest, RefreshesAReleasedAgainReportAndKeepsTheRowAfterALabError)
{
    makeInstallation(1001);
    m_window->show();
    m_window->setNetworkEnabled(true);
    button("btSelectDown")->click();
    button("btLastDownload")->click();
    ASSERT_TRUE(waitFor(&TfMain::downloadFinished, 180000));
    const store::Rows& rows = m_window->session().list().rows();
    ASSERT_GE(rows.rows.size(), 3);
    auto* grid = m_window->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);

    struct Case {
        const char* what;
        bool deadLab;
        bool olderProcess; ///< the stored copy predates the laboratory's release
        const char* notice;
        const char* printed; ///< PRINTED of the row after
    };
    const Case cases[] = {
        {"released again: updated and unprinted", false, true, nullptr, "<null>"},
        {"current: nothing changes", false, false, nullptr, "2026-12-01 08:00:00"},
        {"laboratory out of reach: the row stays chosen", true, true, "Check your Internet connection",
         "2026-12-01 08:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_notices.notices.clear();
        pointAt(c.deadLab ? QStringLiteral("https://127.0.0.1:1") : s_root);
        const int row = 2;
        grid->selectRow(row);
        const QString labId = m_window->session().list().rows().value(m_window->currentRow(), u"LABID").toString();
        const QString code = m_window->session().list().rows().value(m_window->currentRow(), u"GENERICCODE").toString();
        const QString key = QStringLiteral("LABID = %1 AND GENERICCODE = '%2'").arg(labId, code);
        ASSERT_TRUE(m_tdm->ibDB
                        .execute("UPDATE EXTERNAL_REPORT SET PRINTED = '2026-12-01 08:00:00'" +
                                 QString(c.olderProcess ? ", PROCESS = PROCESS - 1" : "") + " WHERE " + key)
                        .ok);
        m_window->reopenList(std::pair(labId.toInt(), code));
        const QStringList before = local("SELECT PROCESS FROM EXTERNAL_REPORT WHERE " + key);

        QSignalSpy refreshed(m_window.get(), &TfMain::refreshFinished);
        button("btUpdates")->click();
        ASSERT_TRUE(refreshed.wait(120000));
        const store::Rows& now = m_window->session().list().rows();
        EXPECT_EQ(now.value(m_window->currentRow(), u"LABID").toString(), labId);
        EXPECT_EQ(now.value(m_window->currentRow(), u"GENERICCODE").toString(), code);
        EXPECT_EQ(local("SELECT PRINTED FROM EXTERNAL_REPORT WHERE " + key), QStringList{c.printed});
        if (c.notice) {
            ASSERT_FALSE(m_notices.notices.isEmpty());
            EXPECT_TRUE(m_notices.notices.first().startsWith(c.notice)) << m_notices.notices.first().toStdString();
            EXPECT_EQ(local("SELECT PROCESS FROM EXTERNAL_REPORT WHERE " + key), before);
        } else {
            EXPECT_EQ(m_notices.notices, QStringList());
        }
    }
}

} // namespace
} // namespace tv::ui::testing
