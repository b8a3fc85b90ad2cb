// The floating panels: the print image offsets and their redraw, the table viewer (only the
// store's own tables, read-only, saved as rowset XML), Escape, and a key for every button.
#include "DesktopFixture.h"
#include "page/PagePlayer.h"
#include "page/PagePrinter.h"
#include "remote/Rowset.h"
#include "ui/TableViewerPanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QToolButton>

using namespace tv::ui;
using namespace tv::ui::testing;

namespace {

class PanelsTest : public DesktopFixture {
protected:
    tv::page::PagePrinter& pages() { return m_window->session().renderer().pagePrinter(); }
    QImage firstPage() { return tv::page::renderPage(pages().document(), 1, 30); }
    QString config(const char* key) { return m_tdm->config.getConfig(key).text; }
    void doubleClickLogo() { QTest::mouseDClick(find("LMDNImage1"), Qt::LeftButton); }
    QStringList configRows()
    {
        return tv::store::testing::rowTexts(m_tdm->ibDB, "SELECT VNAME, VVALUE FROM CONFIG ORDER BY VNAME");
    }
};

TEST_F(PanelsTest, the_offsets_are_stored_per_move_and_the_report_redraws_when_the_panel_closes)
{
    ASSERT_TRUE(m_tdm->config.addConfig("PRINT.XOFFSET", "3").ok);
    auto* setup = find<QPushButton>("btSetOffset");
    setup->click();
    ASSERT_TRUE(find("Panel6")->isVisibleTo(m_window.get()));
    EXPECT_EQ(find<QSlider>("xxOff")->value(), 3);
    EXPECT_EQ(find<QLabel>("xLabel")->text(), "3/16");

    const QImage before = firstPage();
    find<QSlider>("yyOff")->setValue(5);
    EXPECT_EQ(config("PRINT.YOFFSET"), "5");
    EXPECT_EQ(find<QLabel>("yLabel")->text(), "-5/16");
    EXPECT_EQ(m_tdm->YOffsetText, "-5/16");
    // Closing with the close mark does not redraw; "Setup Image" does.
    find<QToolButton>("Label22")->click();
    EXPECT_FALSE(find("Panel6")->isVisibleTo(m_window.get()));
    EXPECT_EQ(firstPage(), before);
    setup->click();
    EXPECT_EQ(find<QSlider>("yyOff")->value(), 5);
    setup->click();
    EXPECT_FALSE(find("Panel6")->isVisibleTo(m_window.get()));
    EXPECT_NE(firstPage(), before);

    // The reference-laboratory mode keeps its own pair.
    find<QPushButton>("btnReference")->click();
    setup->click();
    EXPECT_EQ(find<QSlider>("yyOff")->value(), 0);
    find<QSlider>("xxOff")->setValue(-2);
    EXPECT_EQ(config("PRINT.XOFFSET.LC"), "-2");
    EXPECT_EQ(config("PRINT.XOFFSET"), "3");
}

TEST_F(PanelsTest, a_stored_offset_that_is_no_number_keeps_the_panel_closed_with_a_notice)
{
    ASSERT_TRUE(m_tdm->config.addConfig("PRINT.YOFFSET", "abc").ok);
    find<QPushButton>("btSetOffset")->click();
    EXPECT_FALSE(find("Panel6")->isVisibleTo(m_window.get()));
    ASSERT_EQ(m_notices.notices.size(), 1);
    EXPECT_TRUE(m_notices.notices[0].startsWith("The stored print offsets cannot be read"));
}

TEST_F(PanelsTest, the_logo_toggles_the_table_viewer_and_the_server_label)
{
    doubleClickLogo();
    EXPECT_TRUE(find("pnTables")->isVisibleTo(m_window.get()));
    EXPECT_TRUE(find("lbWebURL")->isVisibleTo(m_window.get()));
    EXPECT_EQ(find("pnTables")->pos(), QPoint(20, 150));
    EXPECT_EQ(find<QTableView>("DBGrid1")->model()->rowCount(), 0); // opening reads nothing
    doubleClickLogo();
    EXPECT_FALSE(find("pnTables")->isVisibleTo(m_window.get()));
    EXPECT_FALSE(find("lbWebURL")->isVisibleTo(m_window.get()));
}

TEST_F(PanelsTest, the_table_viewer_reads_only_the_stores_own_tables_and_never_writes)
{
    doubleClickLogo();
    auto* tables = find<QComboBox>("cbTables");
    auto* grid = find<QTableView>("DBGrid1");
    const QStringList before = configRows();

    tables->setCurrentText("MESSAGES");
    tables->setCurrentText("CONFIG");
    EXPECT_EQ(grid->model()->rowCount(), before.size());
    tables->setCurrentText("external_report_lc"); // not in the list, any letter case
    EXPECT_EQ(grid->model()->rowCount(), kReferenceReports);

    const char* refused[] = {"CON",    "CONFIG; DELETE FROM CONFIG", "CONFIG WHERE 1=0", "\"CONFIG\"", "RDB$RELATIONS",
                             "CONFIG "};
    for (const char* text : refused) {
        tables->setCurrentText(text);
        EXPECT_EQ(grid->model()->rowCount(), 0) << text;
        EXPECT_TRUE(find<QLabel>("lbTableMessage")->text().startsWith("There is no table or view")) << text;
    }
    EXPECT_EQ(configRows(), before);
    tables->setCurrentText("CONFIG");
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(PanelsTest, save_table_writes_rowset_xml_that_the_rowset_reader_reads_back)
{
    doubleClickLogo();
    auto* panel = find<TableViewerPanel>("pnTables");
    const QString saveDir = folder() + "saved";
    ASSERT_TRUE(QDir().mkpath(saveDir));
    panel->chooseFolder = [&] { return saveDir; };
    find<QComboBox>("cbTables")->setCurrentText("EXTERNAL_REPORT");
    find<QPushButton>("btSaveTable")->click();
    QFile file(saveDir + "/EXTERNAL_REPORT.XML");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const tv::remote::RowsetReadResult read = tv::remote::readRowsetXml(file.readAll());
    ASSERT_EQ(read.status, tv::remote::RowsetStatus::Ok) << read.message.toStdString();
    const tv::remote::Rowset& shown = panel->table().rowset;
    ASSERT_EQ(read.rowset.rows.size(), kNormalReports);
    ASSERT_EQ(read.rowset.fields.size(), shown.fields.size());
    for (int c = 0; c < shown.fields.size(); ++c) {
        EXPECT_EQ(read.rowset.fields[c].name, shown.fields[c].name);
        EXPECT_EQ(read.rowset.fields[c].type, shown.fields[c].type) << shown.fields[c].name.toStdString();
    }
    EXPECT_EQ(read.rowset.value(0, "REP_CODE"), shown.value(0, "REP_CODE"));
    EXPECT_EQ(read.rowset.value(0, "DBATCH"), shown.value(0, "DBATCH"));
    EXPECT_EQ(read.rowset.value(0, "NAME"), shown.value(0, "NAME"));
    EXPECT_TRUE(read.rowset.value(0, "PRINTED").isNull());
}

TEST_F(PanelsTest, escape_closes_a_panel_and_the_search_panel_lists_on_enter)
{
    showWindow();
    find<QPushButton>("btMainSearch")->click();
    QWidget* panel = find("Panel5");
    ASSERT_TRUE(panel->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    // Enter in the date lists that day: the demo day has every report, the day before none.
    find<QPushButton>("btMainSearch")->click();
    auto* date = find<QDateEdit>("wdate");
    date->setFocus();
    date->setDate(kDemoDay.addDays(-1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(find<QTableView>("dbgrid")->model()->rowCount(), 0);

    find<QPushButton>("btPrintAll")->click();
    ASSERT_TRUE(find("panel3")->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(find("panel3")->isVisible());

    // Enter in the offsets panel is "Done": closed and redrawn with the new offsets.
    find<QPushButton>("btSetOffset")->click();
    ASSERT_TRUE(find("Panel6")->isVisible());
    find<QSlider>("xxOff")->setFocus();
    QTest::keyClick(find<QSlider>("xxOff"), Qt::Key_Right);
    EXPECT_EQ(config("PRINT.XOFFSET"), "1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(find("Panel6")->isVisible());
}

TEST_F(PanelsTest, every_button_has_a_mnemonic_or_a_shortcut)
{
    for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QToolButton*>(button) || button->objectName().isEmpty()) continue;
        // A button without a mnemonic names its window-wide shortcut in its tool tip.
        EXPECT_TRUE(button->text().contains('&') || !button->shortcut().isEmpty() ||
                    button->toolTip().contains("(Ctrl+"))
            << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\"";
    }
}

} // namespace
