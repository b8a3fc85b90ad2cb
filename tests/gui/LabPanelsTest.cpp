// The floating panels that ask the laboratory, against tallyvane-lab --demo: copies searched and
// added under the request's batch, the sample status grid with its colours, and the proxy
// settings saved on closing and used (or dropped) by the very next call.
#include "LabDesktopFixture.h"
#include "support/ConnectProxy.h"
#include "ui/LabWorker.h"
#include "ui/RowsetModel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace tv::ui::testing {
namespace {

class LabPanelsTest : public LabDesktopFixture {
protected:
    /// An installation with the since-last download stored and the network buttons open.
    void downloaded()
    {
        makeInstallation(1001);
        m_window->show();
        m_window->setNetworkEnabled(true);
        QSignalSpy finished(m_window.get(), &TfMain::downloadFinished);
        button("btSelectDown")->click();
        button("btLastDownload")->click();
        ASSERT_TRUE(finished.wait(180000));
        m_notices.notices.clear();
    }
    void type(const char* field, const QString& text)
    {
        auto* edit = find<QLineEdit>(field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(LabPanelsTest, RequestCopySearchesAddsTheChosenReportAndListsTheRequestBatch)
{
    downloaded();
    const QStringList kept = local("SELECT FIRST 1 LABID, GENERICCODE FROM EXTERNAL_REPORT ORDER BY LABID");
    ASSERT_EQ(kept.size(), 1);
    const QString labId = kept.first().section('|', 0, 0);
    const QString code = kept.first().section('|', 1, 1);
    ASSERT_TRUE(m_tdm->ibDB.execute("DELETE FROM EXTERNAL_REPORT WHERE LABID = " + labId).ok);

    // The request comes five minutes after the download, so its batch is its own.
    qputenv("TALLYVANE_NOW", "2026-12-11T10:05:00");
    button("btSeeRequest")->click();
    qputenv("TALLYVANE_NOW", kLabNow);
    auto* panel = find("pnRequest");
    ASSERT_TRUE(panel->isVisible());
    auto* pages = find<QTabWidget>("pnSearchCopy");

    // An incomplete name is refused before anything is sent.
    pages->setCurrentIndex(2);
    type("Last1", "rivera");
    QTest::keyClick(find("Last1"), Qt::Key_Return);
    EXPECT_EQ(m_notices.notices, QStringList{"Search needs at least \"PATERNAL MATERNAL\" or \"LASTNAME, NAME\"  | "
                                             "enter complete search info and try again"});
    EXPECT_FALSE(m_window->labWorker().busy());

    pages->setCurrentIndex(1);
    type("SearchLabID", labId);
    QSignalSpy searched(m_window.get(), &TfMain::copySearchFinished);
    QTest::keyClick(find("SearchLabID"), Qt::Key_Return);
    ASSERT_TRUE(searched.wait(120000));
    auto* grid = find<QTableView>("SGrid");
    ASSERT_GE(grid->model()->rowCount(), 1);
    int chosen = -1;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, 3).data().toString() == code) chosen = row;
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(grid->model()->index(chosen, 1).data().toString(), labId);
    grid->selectRow(chosen);

    QString asked;
    m_window->prompts.confirm = [&asked](const QString& text) {
        asked = text;
        return true;
    };
    QSignalSpy added(m_window.get(), &TfMain::copyAdded);
    button("btGetCopy")->click();
    ASSERT_TRUE(added.wait(60000));
    EXPECT_TRUE(added.at(0).at(0).toBool());
    EXPECT_TRUE(asked.startsWith("Add Requested record\r")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("\r" + code + " ")) << asked.toStdString();
    const QStringList copy =
        local("SELECT DBATCH FROM EXTERNAL_REPORT WHERE LABID = " + labId + " AND GENERICCODE = '" + code + "'");
    ASSERT_EQ(copy.size(), 1);
    EXPECT_EQ(copy.first(), "2026-12-11 10:05:00");

    // Closing lists the request's batch: the copy just added.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(panel->isHidden());
    const store::Rows& listed = m_window->session().list().rows();
    ASSERT_EQ(listed.rows.size(), 1);
    EXPECT_EQ(listed.value(0, u"LABID").toString(), labId);
    EXPECT_EQ(m_notices.notices.size(), 1);
}

TEST_F(LabPanelsTest, SampleStatusShowsTheDaysSamplesColouredByState)
{
    downloaded();
    const QString day = local("SELECT FIRST 1 WDATE FROM EXTERNAL_REPORT ORDER BY WDATE DESC").value(0);
    ASSERT_FALSE(day.isEmpty());
    button("btSampleStatus")->click();
    ASSERT_TRUE(find("pnStatus")->isVisible());
    auto* pages = find<QTabWidget>("pnSearchPage");
    EXPECT_EQ(pages->currentIndex(), 2);

    // Refused inputs, each with its notice, nothing sent.
    struct Refusal {
        int page;
        const char* labId;
        const char* pat;
        const char* name;
        const char* notice;
    };
    const Refusal refusals[] = {{1, "", "", "", "Enter Labid or ExLabID | "},
                                {2, "", "", "ANA", "LASTNAME missing | "},
                                {2, "", "RIVERA", "", "LASTNAME and NAME missing | "}};
    for (const Refusal& r : refusals) {
        m_notices.notices.clear();
        pages->setCurrentIndex(r.page);
        type("eLabID", r.labId);
        type("ePat", r.pat);
        type("eName", r.name);
        button("btReqStatus")->click();
        EXPECT_EQ(m_notices.notices, QStringList{r.notice});
        EXPECT_FALSE(m_window->labWorker().busy());
    }

    m_notices.notices.clear();
    pages->setCurrentIndex(0);
    find<QDateEdit>("StatusDate")->setDate(QDate::fromString(day.left(10), "yyyy-MM-dd"));
    QSignalSpy answered(m_window.get(), &TfMain::statusFinished);
    QTest::keyClick(find("StatusDate"), Qt::Key_Return);
    ASSERT_TRUE(answered.wait(120000));
    EXPECT_EQ(m_notices.notices, QStringList());
    auto* grid = find<QTableView>("gdStatus");
    ASSERT_GT(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal).toString(), "Released");
    int released = 0;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QModelIndex cell = grid->model()->index(row, 2);
        EXPECT_EQ(grid->model()->index(row, 0).data().toString(),
                  QDate::fromString(day.left(10), "yyyy-MM-dd").toString("MM/dd/yyyy"));
        const bool isReleased = !grid->model()->index(row, 7).data().toString().isEmpty();
        const QVariant background = cell.data(Qt::BackgroundRole);
        if (isReleased) {
            ++released;
            EXPECT_EQ(background.value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0x80));
        } else {
            EXPECT_NE(background.value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
        }
    }
    EXPECT_GT(released, 0);

    // Closing empties the grid; nothing was stored.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST_F(LabPanelsTest, ProxySettingsAreSavedOnCloseAndTheNextCallFollowsThem)
{
    remote::test::ConnectProxy proxy("squid", "tunnel!1");
    ASSERT_TRUE(proxy.start());
    makeInstallation(1001);
    m_window->show();
    m_window->setNetworkEnabled(true);
    auto* panel = find("pnProxy");
    const auto openPanel = [&] {
        button("btSettings")->click();
        EXPECT_TRUE(panel->isVisible());
    };
    const auto closePanel = [&] { QTest::keyClick(find("eServer"), Qt::Key_Escape); };
    const auto statusQuery = [&] {
        button("btSampleStatus")->click();
        find<QTabWidget>("pnSearchPage")->setCurrentIndex(1);
        type("eLabID", "123");
        QSignalSpy answered(m_window.get(), &TfMain::statusFinished);
        button("btReqStatus")->click();
        EXPECT_TRUE(answered.wait(120000));
    };

    openPanel();
    EXPECT_EQ(find<QLineEdit>("ePort")->text(), "");
    find<QCheckBox>("cbProxy")->setChecked(true);
    type("eServer", "127.0.0.1");
    type("eUser", "squid");
    type("ePass", "tunnel!1");
    type("ePort", "abc");
    closePanel();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(local("SELECT VNAME || '=' || VVALUE FROM CONFIG WHERE VNAME STARTING WITH 'PROXY.' ORDER BY VNAME"),
              (QStringList{"PROXY.PASS=tunnel!1", "PROXY.PORT=8080", "PROXY.SERVER=127.0.0.1", "PROXY.SHOW=F",
                           "PROXY.USE=T", "PROXY.USER=squid"}));
    openPanel();
    EXPECT_EQ(find<QLineEdit>("ePort")->text(), "8080");
    EXPECT_EQ(find<QLineEdit>("ePass")->echoMode(), QLineEdit::Password);
    type("ePort", QString::number(proxy.port()));
    closePanel();

    statusQuery();
    EXPECT_EQ(m_notices.notices, QStringList());
    const int tunnelled = int(proxy.connectLines().size());
    EXPECT_GT(tunnelled, 0);
    EXPECT_TRUE(proxy.connectLines().last().startsWith("CONNECT 127.0.0.1:"));

    // Off counts from the next call, not from the next start.
    openPanel();
    find<QCheckBox>("cbProxy")->setChecked(false);
    closePanel();
    EXPECT_EQ(local("SELECT VVALUE FROM CONFIG WHERE VNAME = 'PROXY.USE'"), QStringList{"F"});
    m_tdm->LastServer.clear();
    statusQuery();
    EXPECT_EQ(m_notices.notices, QStringList());
    EXPECT_EQ(proxy.connectLines().size(), tunnelled);
}

} // namespace
} // namespace tv::ui::testing
