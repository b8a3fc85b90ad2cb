// Work done with the keyboard alone, as a person at the front desk does it: find a patient by
// name, open the report and print it; and a whole day against the laboratory: log in, download
// since the last release, open a report, print the unprinted ones to PDF and read a message.
#include "DesktopFixture.h"
#include "LabDesktopFixture.h"
#include "ui/LoginDialog.h"
#include "ui/MailWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

using namespace tv::ui;
using namespace tv::ui::testing;

namespace {

/// A key pressed where the focus is, as a person types.
void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}

void typeText(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
}

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

/// From anywhere in the main window: Ctrl+F to "Search Name", `name` typed when given, Tab on to
/// the report grid.
void toReportGrid(const QString& name)
{
    type(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focusName(), "Edit1");
    if (!name.isEmpty()) {
        typeText(name);
        type(Qt::Key_Return);
    }
    // Tab walks on to the grid in the order of the page.
    for (const char* next : {"btMainSearch", "btPrintOneSel", "dbgrid"}) {
        type(Qt::Key_Tab);
        EXPECT_EQ(focusName(), next);
    }
}

class KeyboardTest : public DesktopFixture {};

TEST_F(KeyboardTest, search_a_name_open_the_report_and_print_it)
{
    showWindow();
    const QString name = list().rows().value(4, u"NAME").toString();
    const QString labId = list().rows().value(4, u"LABID").toString();

    toReportGrid(name);
    auto* grid = find<QTableView>("dbgrid");
    ASSERT_GE(grid->model()->rowCount(), 1);
    EXPECT_EQ(find<QLineEdit>("LABID")->text(), labId);
    type(Qt::Key_Return); // open the report
    EXPECT_EQ(find<QTabWidget>("Pages")->currentWidget()->objectName(), "PreviewPage");
    type(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(m_outlet->written().size(), 1);
    EXPECT_EQ(tv::store::testing::rowTexts(m_tdm->ibDB, "SELECT LABID FROM EXTERNAL_REPORT WHERE PRINTED IS NOT NULL"),
              QStringList{labId});
    EXPECT_TRUE(m_notices.notices.isEmpty()) << m_notices.notices.join('\n').toStdString();

    type(Qt::Key_L, Qt::AltModifier); // back to "Patient List"
    EXPECT_EQ(find<QTabWidget>("Pages")->currentWidget()->objectName(), "PatPage");
}

class WholeDayTest : public LabDesktopFixture {
protected:
    void activate(QWidget* window)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

TEST_F(WholeDayTest, log_in_download_open_print_the_unprinted_and_read_a_message)
{
    makeStore(1001);
    {
        TfPass login(*m_tdm);
        login.show();
        activate(&login);
        ASSERT_EQ(focusName(), "eUser");
        typeText("dunlow");
        type(Qt::Key_Tab);
        typeText("dunlow");
        type(Qt::Key_Return);
        EXPECT_TRUE(login.confirmed());
        EXPECT_FALSE(login.isVisible());
    }

    makeWindow();
    QSignalSpy checked(m_window.get(), &TfMain::accountChecked);
    m_window->show();
    activate(m_window.get());
    m_window->startAccountCheck();
    ASSERT_TRUE(checked.wait(120000));
    ASSERT_TRUE(button("btSelectDown")->isEnabled());

    // Download since the last release.
    QSignalSpy downloaded(m_window.get(), &TfMain::downloadFinished);
    // A button's Alt key presses it as a click does, after its short down-and-up.
    type(Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(find("panel4")->isVisible(), 5000);
    ASSERT_EQ(focusName(), "btLastDownload");
    type(Qt::Key_Return);
    ASSERT_TRUE(downloaded.wait(180000));
    const int stored = local("SELECT COUNT(*) FROM EXTERNAL_REPORT").value(0).toInt();
    ASSERT_GT(stored, 1);
    EXPECT_EQ(m_window->session().list().rows().rows.size(), stored);
    // The messages came with the download, and the Mail button says so.
    EXPECT_TRUE(button("btMail")->property("newMail").toBool());
    // The panels gone, the keys are back where they were before Alt+D.
    EXPECT_EQ(focusName(), "Edit1");

    // Open a report and print it alone.
    toReportGrid(QString());
    type(Qt::Key_Down);
    const QString opened = find<QLineEdit>("LABID")->text();
    type(Qt::Key_Return);
    EXPECT_EQ(find<QTabWidget>("Pages")->currentWidget()->objectName(), "PreviewPage");
    type(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(local("SELECT LABID FROM EXTERNAL_REPORT WHERE PRINTED IS NOT NULL"), QStringList{opened});

    // List the day's unprinted reports through the search panel and print them all.
    type(Qt::Key_L, Qt::AltModifier);
    type(Qt::Key_F, Qt::ControlModifier);
    type(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "btMainSearch");
    type(Qt::Key_Space);
    ASSERT_TRUE(find("Panel5")->isVisible());
    while (focusName() != "cbFilter" && find("Panel5")->isAncestorOf(QApplication::focusWidget()))
        type(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "cbFilter");
    type(Qt::Key_Down);
    type(Qt::Key_Down);
    type(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "btList");
    type(Qt::Key_Return);
    EXPECT_TRUE(find("Panel5")->isHidden());
    EXPECT_EQ(m_window->session().list().rows().rows.size(), stored - 1);

    QSignalSpy printed(m_window.get(), &TfMain::printFinished);
    type(Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(find("panel3")->isVisible(), 5000);
    type(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(printed.wait(300000));
    EXPECT_EQ(printed.last().at(0).toInt(), stored - 1);
    EXPECT_EQ(m_outlet->written().size(), stored);
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE PRINTED IS NULL"), QStringList{"0"});
    // The run's progress window has gone; the desk's window manager hands the keys back.
    activate(m_window.get());
    type(Qt::Key_Escape);
    EXPECT_TRUE(find("panel3")->isHidden());
    EXPECT_EQ(focusName(), "dbgrid");

    // Read a message: the mailbox opens on the newest, Down shows the next, Escape closes.
    QSignalSpy shown(m_window.get(), &TfMain::mailboxShown);
    QSignalSpy closed(m_window.get(), &TfMain::mailboxClosed);
    type(Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(shown.wait(120000));
    TfMail* mailbox = m_window->mailbox();
    activate(mailbox);
    ASSERT_EQ(focusName(), "DBGrid1");
    type(Qt::Key_Down);
    EXPECT_EQ(mailbox->findChild<QLabel*>("DBText2")->text(), "New reference ranges for vitamin D");
    type(Qt::Key_Escape);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(m_tdm->GetConfig("MAIL.MESSAGES"), "F");
    EXPECT_FALSE(button("btMail")->property("newMail").toBool());
    EXPECT_EQ(m_notices.notices, QStringList());
}

} // namespace
