// The main window over the demo store: its start state, the list with its detail strip and
// preview, the grid's sorting and filter over the loaded rows, searches, batch tabs and the
// reference-laboratory mode.
#include "DesktopFixture.h"
#include "page/PagePrinter.h"
#include "page/widgets/PagePreview.h"
#include "ui/ListLoader.h"
#include "ui/ReportListModel.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>

using namespace tv::ui;
using namespace tv::ui::testing;

namespace {

class MainWindowTest : public DesktopFixture {
protected:
    QTableView* grid() { return find<QTableView>("dbgrid"); }
    QString cell(int shownRow, int column) { return grid()->model()->index(shownRow, column).data().toString(); }
    void selectShown(int shownRow) { grid()->setCurrentIndex(grid()->model()->index(shownRow, 0)); }
    int pageCount() { return m_window->session().renderer().pagePrinter().pageCount(); }
};

TEST_F(MainWindowTest, starts_on_the_patient_list_with_panels_hidden_and_the_laboratory_locked)
{
    EXPECT_EQ(find<QTabWidget>("Pages")->currentIndex(), 0);
    for (const char* panel : {"Panel5", "panel3", "Panel6", "pnTables"})
        EXPECT_FALSE(find(panel)->isVisibleTo(m_window.get())) << panel;
    for (const char* button : {"btSelectDown", "btUpdates", "btSeeRequest", "btSampleStatus"})
        EXPECT_FALSE(find<QPushButton>(button)->isEnabled()) << button;
    for (const char* button : {"btnReference", "btPrintAll", "btSetupPrn", "btHelp", "btAppClose"})
        EXPECT_TRUE(find<QPushButton>(button)->isEnabled()) << button;
    EXPECT_FALSE(find("lbl1")->isVisibleTo(m_window.get()));
    EXPECT_FALSE(find("lbWebURL")->isVisibleTo(m_window.get()));
    EXPECT_EQ(find<QLabel>("lbRelease")->text(), "File Release : 10.0");
    // The day's downloads are listed and the first report is current and drawn.
    EXPECT_EQ(grid()->model()->rowCount(), kNormalReports);
    EXPECT_EQ(m_window->currentRow(), 0);
    EXPECT_GE(pageCount(), 1);
    EXPECT_TRUE(m_notices.notices.isEmpty()) << m_notices.notices.join('\n').toStdString();
}

TEST_F(MainWindowTest, a_chosen_row_fills_the_detail_strip_and_the_preview_with_one_tab_per_page)
{
    QTabBar* pageTabs = find<QTabBar>("TabSet1");
    auto* preview = find<tv::page::PagePreview>("Page");
    bool sawTwoPages = false;
    for (int shown = 0; shown < grid()->model()->rowCount(); ++shown) {
        selectShown(shown);
        const int row = m_window->currentRow();
        EXPECT_EQ(find<QLineEdit>("LABID")->text(), list().rows().value(row, u"LABID").toString());
        EXPECT_EQ(find<QLineEdit>("NAME")->text(), list().rows().value(row, u"NAME").toString());
        EXPECT_EQ(find<QLineEdit>("GENERICCODE")->text(), cell(shown, 3));
        ASSERT_EQ(pageTabs->count(), pageCount());
        for (int t = 0; t < pageTabs->count(); ++t)
            EXPECT_EQ(pageTabs->tabText(t), QStringLiteral("Page %1").arg(t + 1));
        if (pageCount() >= 2) {
            sawTwoPages = true;
            pageTabs->setCurrentIndex(1);
            EXPECT_EQ(preview->shownPage(), 2);
        }
        EXPECT_EQ(preview->zoom(), 95);
    }
    EXPECT_TRUE(sawTwoPages) << "the demo list has a report of two pages";
    EXPECT_TRUE(m_notices.notices.isEmpty()) << m_notices.notices.join('\n').toStdString();
}

TEST_F(MainWindowTest, the_list_holds_no_programs_and_each_row_previews_its_own_report)
{
    EXPECT_LT(list().rows().columnIndex(u"REP_CODE"), 0);
    const auto drawn = [this] {
        QStringList texts;
        for (const tv::page::Page& page : m_window->session().renderer().pagePrinter().document().pages)
            for (const tv::page::PageOp& op : page.ops)
                texts << op.text;
        return texts.join('\n');
    };
    // Every demo report is a different program stamped with its own patient: the preview of each
    // row names that row's patient and no other listed one.
    QStringList names;
    for (int row = 0; row < int(list().rows().rows.size()); ++row)
        names << list().rows().value(row, u"NAME").toString();
    for (int shown = 0; shown < grid()->model()->rowCount(); ++shown) {
        selectShown(shown);
        const QString name = list().rows().value(m_window->currentRow(), u"NAME").toString();
        const QString text = drawn();
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
        for (const QString& other : names)
            EXPECT_TRUE(other == name || !text.contains(other))
                << name.toStdString() << " shows " << other.toStdString();
    }
    EXPECT_TRUE(m_notices.notices.isEmpty()) << m_notices.notices.join('\n').toStdString();
}

TEST_F(MainWindowTest, a_listed_report_gone_from_the_store_empties_the_preview_with_a_notice)
{
    selectShown(0);
    ASSERT_GE(pageCount(), 1);
    const int row = m_window->currentRow() == 1 ? 2 : 1;
    ASSERT_TRUE(m_tdm->ibDB
                    .execute("DELETE FROM EXTERNAL_REPORT WHERE LABID=? AND GENERICCODE=?",
                             {list().rows().value(row, u"LABID").toInt(), list().rows().value(row, u"GENERICCODE")})
                    .ok);
    m_window->session().renderRow(row);
    // The previous report is not left on screen: one blank page.
    ASSERT_EQ(pageCount(), 1);
    EXPECT_TRUE(m_window->session().renderer().pagePrinter().document().pages[0].ops.empty());
    ASSERT_EQ(m_notices.notices.size(), 1);
    EXPECT_TRUE(m_notices.notices[0].contains("could not be read")) << m_notices.notices[0].toStdString();
}

TEST_F(MainWindowTest, sorting_and_the_filter_work_on_the_loaded_rows_without_reading_the_store)
{
    // Rows deleted behind the list's back: only a new query would notice.
    ASSERT_TRUE(m_tdm->ibDB.execute("DELETE FROM EXTERNAL_REPORT").ok);
    grid()->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder); // LABID
    ASSERT_EQ(grid()->model()->rowCount(), kNormalReports);
    for (int shown = 1; shown < kNormalReports; ++shown)
        EXPECT_GT(cell(shown - 1, 1).toInt(), cell(shown, 1).toInt());
    auto* filter = find<QLineEdit>("eFilter");
    const QString name = cell(2, 2);
    filter->setText(name.left(name.indexOf(',')));
    const int shown = grid()->model()->rowCount();
    EXPECT_GE(shown, 1);
    EXPECT_LT(shown, kNormalReports);
    EXPECT_EQ(find<QLabel>("lbRecordCount")->text(), QStringLiteral("%1 of %2 reports").arg(shown).arg(kNormalReports));
    filter->clear();
    EXPECT_EQ(find<QLabel>("lbRecordCount")->text(), QStringLiteral("%1 reports").arg(kNormalReports));
}

TEST_F(MainWindowTest, printed_rows_are_light_blue_with_navy_text)
{
    const QString labId = list().rows().value(1, u"LABID").toString();
    const QString code = list().rows().value(1, u"GENERICCODE").toString();
    ASSERT_TRUE(m_tdm->ibDB.executeProcedure("SET_PRINTED", {labId.toInt(), code}).ok);
    m_window->reopenList();
    for (int shown = 0; shown < grid()->model()->rowCount(); ++shown) {
        const QModelIndex index = grid()->model()->index(shown, 2);
        const bool printed = cell(shown, 1) == labId;
        EXPECT_EQ(index.data(Qt::BackgroundRole).value<QColor>(),
                  printed ? ReportListModel::kPrintedBackground : QColor());
        EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>(), printed ? ReportListModel::kPrintedText : QColor());
    }
}

TEST_F(MainWindowTest, the_search_fields_list_on_enter_and_reset_the_printed_filter)
{
    find<QComboBox>("cbFilter")->setCurrentIndex(1); // PRINTED
    const QString name = list().rows().value(3, u"NAME").toString();
    const QString prefix = name.left(4);
    auto* nameField = find<QLineEdit>("Edit1");
    nameField->setText(prefix);
    QTest::keyClick(nameField, Qt::Key_Return);
    EXPECT_EQ(find<QComboBox>("cbFilter")->currentText(), "ALL");
    ASSERT_GE(grid()->model()->rowCount(), 1);
    for (int shown = 0; shown < grid()->model()->rowCount(); ++shown)
        EXPECT_TRUE(cell(shown, 2).startsWith(prefix)) << cell(shown, 2).toStdString();
    // Case matters, as the store's LIKE says.
    nameField->setText(prefix.toLower());
    QTest::keyClick(nameField, Qt::Key_Return);
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(find<QLineEdit>("LABID")->text(), "");

    auto* labId = find<QLineEdit>("Edit2");
    labId->setText(list().isOpen() ? "27000003" : "");
    QTest::keyClick(labId, Qt::Key_Return);
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "27000003");
    EXPECT_TRUE(m_notices.notices.isEmpty());

    labId->setText("1 OR 1=1");
    QTest::keyClick(labId, Qt::Key_Return);
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    ASSERT_EQ(m_notices.notices.size(), 1);
    EXPECT_TRUE(m_notices.notices[0].startsWith("Search LabID needs a whole number"));
}

TEST_F(MainWindowTest, the_search_panel_lists_the_chosen_day_when_it_closes)
{
    find<QPushButton>("btMainSearch")->click();
    auto* panel = find("Panel5");
    EXPECT_TRUE(panel->isVisible() || panel->isVisibleTo(m_window.get()));
    find<QComboBox>("cbFilter")->setCurrentIndex(2); // NON PRINTED
    const int first = list().rows().value(0, u"LABID").toInt();
    ASSERT_TRUE(m_tdm->ibDB.executeProcedure("SET_PRINTED", {first, list().rows().value(0, u"GENERICCODE")}).ok);
    find<QToolButton>("Label21")->click();
    EXPECT_FALSE(panel->isVisibleTo(m_window.get()));
    EXPECT_EQ(grid()->model()->rowCount(), kNormalReports - 1);
}

TEST_F(MainWindowTest, batch_tabs_name_the_days_batches_and_list_one_each)
{
    QTabBar* tabs = find<QTabBar>("tBatchs");
    ASSERT_EQ(tabs->count(), 1 + kNormalReports); // each demo report came in its own batch
    EXPECT_EQ(tabs->tabText(0), "All Records");
    EXPECT_TRUE(tabs->tabText(1).endsWith(" - 1 Recs")) << tabs->tabText(1).toStdString();
    tabs->setCurrentIndex(2);
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(tabs->count(), 1 + kNormalReports);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(grid()->model()->rowCount(), kNormalReports);
}

TEST_F(MainWindowTest, the_reference_button_switches_the_list_and_shows_the_mode_twice_over)
{
    auto* reference = find<QPushButton>("btnReference");
    reference->click();
    EXPECT_TRUE(find("lbl1")->isVisibleTo(m_window.get()));
    ASSERT_EQ(grid()->model()->rowCount(), kReferenceReports);
    EXPECT_GE(pageCount(), 1); // the stored page pictures
    EXPECT_TRUE(m_notices.notices.isEmpty()) << m_notices.notices.join('\n').toStdString();
    reference->click();
    EXPECT_FALSE(find("lbl1")->isVisibleTo(m_window.get()));
    EXPECT_EQ(grid()->model()->rowCount(), kNormalReports);
}

TEST_F(MainWindowTest, a_failing_report_program_shows_the_report_notice_and_the_window_goes_on)
{
    const QString labId = list().rows().value(2, u"LABID").toString();
    const QString code = list().rows().value(2, u"GENERICCODE").toString();
    ASSERT_TRUE(m_tdm->ibDB
                    .execute("UPDATE EXTERNAL_REPORT SET REP_CODE='x = 1 / 0' WHERE LABID=? AND GENERICCODE=?",
                             {labId.toInt(), code})
                    .ok);
    m_window->reopenList();
    selectShown(2);
    ASSERT_EQ(m_notices.notices.size(), 1);
    EXPECT_TRUE(m_notices.notices[0].startsWith("REPORT ")) << m_notices.notices[0].toStdString();
    selectShown(3);
    EXPECT_EQ(m_notices.notices.size(), 1);
    EXPECT_GE(pageCount(), 1);
}

} // namespace

TEST_F(MainWindowTest, a_list_loads_off_the_window_thread_and_the_latest_listing_wins)
{
    ListLoader loader(m_tdm->ibDB.location());
    tv::store::ReportList target(m_tdm->ibDB);
    QSemaphore windowRan;
    bool offThread = false;
    // The listing waits until the window thread has handled an event: it can only go through
    // when the window goes on working while the list loads.
    const auto waitForTheWindow = [&](tv::store::ReportList& list) {
        offThread = QThread::currentThread() != qApp->thread();
        return windowRan.tryAcquire(1, 30000) && list.ListByBatchDate(kDemoDay);
    };
    QTimer::singleShot(0, [&] { windowRan.release(); });
    ASSERT_TRUE(loader.run(target, waitForTheWindow));
    EXPECT_TRUE(offThread);
    EXPECT_EQ(int(target.rows().rows.size()), kNormalReports);

    // A listing asked for while another one loads (a download ending, say) is what stays.
    bool laterOk = false;
    QTimer::singleShot(0, [&] {
        windowRan.release();
        laterOk = loader.run(target, [](tv::store::ReportList& list) { return list.searchByName("NOBODY"); });
    });
    EXPECT_TRUE(loader.run(target, waitForTheWindow));
    EXPECT_TRUE(laterOk);
    EXPECT_TRUE(target.rows().rows.isEmpty());
}
