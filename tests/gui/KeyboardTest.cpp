// One task done with the keyboard alone, as a person at the front desk would: find a patient by
// name, open the report, print it.
#include "DesktopFixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

using namespace tv::ui;
using namespace tv::ui::testing;

namespace {

class KeyboardTest : public DesktopFixture {
protected:
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
};

TEST_F(KeyboardTest, search_a_name_open_the_report_and_print_it)
{
    showWindow();
    const QString name = list().rows().value(4, u"NAME").toString();
    const QString labId = list().rows().value(4, u"LABID").toString();

    type(Qt::Key_F, Qt::ControlModifier); // to "Search Name"
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "Edit1");
    QTest::keyClicks(QApplication::focusWidget(), name);
    type(Qt::Key_Return);
    auto* grid = find<QTableView>("dbgrid");
    ASSERT_GE(grid->model()->rowCount(), 1);

    // Tab walks on to the grid in the order of the page.
    for (const char* next : {"btMainSearch", "btPrintOneSel", "dbgrid"}) {
        type(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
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

} // namespace
