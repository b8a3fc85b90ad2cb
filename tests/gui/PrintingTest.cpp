// Printing from the windows into PDF files through the page printer: the single print, the
// print panel's runs with their check marks, "All"/"Selected", export on and off, the month's
// counter, Cancel between two reports, and the export folder's change behind its password.
#include "DesktopFixture.h"
#include "store/ConfigStore.h"
#include "ui/PrintProgress.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace tv::ui;
using namespace tv::ui::testing;

namespace {

class PrintingTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QDir().mkpath(exportDir()));
        ASSERT_TRUE(m_tdm->config.addConfig("EXPORT.PATH", exportDir()).ok);
        m_tdm->ExportPath = exportDir();
    }

    QString exportDir() const { return folder() + "hl7/"; }
    QString counter() { return m_tdm->config.getConfig("PRINT.COUNT.2612").text; }
    QStringList printedKeys()
    {
        return tv::store::testing::rowTexts(
            m_tdm->ibDB,
            "SELECT LABID || ' ' || GENERICCODE FROM EXTERNAL_REPORT WHERE PRINTED IS NOT NULL ORDER BY 1");
    }
    QString key(int row)
    {
        return list().rows().value(row, u"LABID").toString() + ' ' +
               list().rows().value(row, u"GENERICCODE").toString();
    }
    QListWidget* entries() { return find<QListWidget>("pList"); }
    /// Starts a run with the button and waits for its end; the run's printed count.
    int runWith(const char* button)
    {
        QSignalSpy done(m_window.get(), &TfMain::printFinished);
        find<QPushButton>(button)->click();
        EXPECT_TRUE(done.count() == 1 || done.wait(60000));
        return done.isEmpty() ? -1 : done.first().at(0).toInt();
    }
    QStringList hl7Files() { return QDir(exportDir()).entryList({"*.HL7"}, QDir::Files, QDir::Name); }
};

TEST_F(PrintingTest, the_selected_report_prints_marks_and_counts_two_then_one_on_a_reprint)
{
    find<QTableView>("dbgrid")->setCurrentIndex(find<QTableView>("dbgrid")->model()->index(1, 0));
    const QString chosen = key(1);
    find<QPushButton>("btPrintOneSel")->click();
    EXPECT_EQ(printedKeys(), QStringList{chosen});
    EXPECT_EQ(counter(), "2");
    EXPECT_EQ(m_outlet->written().size(), 1);
    // The list was read again and still stands on the printed report, now light blue.
    EXPECT_EQ(key(m_window->currentRow()), chosen);
    find<QPushButton>("btPrintOne")->click();
    EXPECT_EQ(counter(), "3");
    EXPECT_EQ(m_outlet->written().size(), 2);
    EXPECT_TRUE(hl7Files().isEmpty()); // no HL7 export from a single print
    EXPECT_TRUE(m_notices.notices.isEmpty()) << m_notices.notices.join('\n').toStdString();
}

TEST_F(PrintingTest, selected_prints_the_checked_entries_and_all_prints_every_entry)
{
    find<QPushButton>("btPrintAll")->click();
    ASSERT_TRUE(find("panel3")->isVisibleTo(m_window.get()));
    ASSERT_EQ(entries()->count(), kNormalReports);
    EXPECT_TRUE(
        entries()->item(0)->text().startsWith(list().rows().value(0, u"LABID").toString().rightJustified(8, '0')));
    entries()->item(1)->setCheckState(Qt::Checked);
    entries()->item(4)->setCheckState(Qt::Checked);
    const QStringList expected = QStringList{key(1), key(4)};
    EXPECT_EQ(runWith("btPrintSelPats"), 2);
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(printedKeys(), sorted);
    EXPECT_EQ(counter(), "2");
    EXPECT_EQ(m_outlet->written().size(), 2);
    EXPECT_TRUE(hl7Files().isEmpty());

    // The panel was refilled from the list read again: nothing is checked; "Selected" prints nothing.
    ASSERT_EQ(entries()->count(), kNormalReports);
    EXPECT_EQ(entries()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(runWith("btPrintSelPats"), 0);
    EXPECT_EQ(counter(), "2");

    EXPECT_EQ(runWith("btPrintAllPats"), kNormalReports);
    EXPECT_EQ(printedKeys().size(), kNormalReports);
    EXPECT_EQ(counter(), QString::number(2 + kNormalReports));
    EXPECT_TRUE(m_notices.notices.isEmpty()) << m_notices.notices.join('\n').toStdString();
}

TEST_F(PrintingTest, export_without_print_writes_hl7_and_marks_nothing)
{
    find<QPushButton>("btPrintAll")->click();
    auto* print = find<QCheckBox>("cbPrint");
    auto* exportResults = find<QCheckBox>("cbExport");
    ASSERT_TRUE(print->isChecked());
    ASSERT_FALSE(exportResults->isChecked());
    print->click(); // off: the panel turns export on
    EXPECT_TRUE(exportResults->isChecked());
    print->click();
    EXPECT_FALSE(exportResults->isChecked());
    print->click();
    entries()->item(0)->setCheckState(Qt::Checked);
    entries()->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(runWith("btPrintSelPats"), 0);
    EXPECT_EQ(hl7Files().size(), 2);
    EXPECT_TRUE(printedKeys().isEmpty());
    EXPECT_TRUE(m_outlet->written().isEmpty());
    EXPECT_EQ(counter(), "0");
}

TEST_F(PrintingTest, cancel_stops_between_two_reports_and_counts_only_what_was_printed)
{
    find<QPushButton>("btPrintAll")->click();
    QSignalSpy done(m_window.get(), &TfMain::printFinished);
    find<QPushButton>("btPrintAllPats")->click();
    PrintProgress* run = m_window->runningPrint();
    ASSERT_NE(run, nullptr);
    // The window keeps painting: the run goes one report per turn of the event loop.
    QObject::connect(run, &PrintProgress::reportStarting, run, [run](int index) {
        if (index == 2) run->cancel();
    });
    ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(done.first().at(0).toInt(), 2);
    EXPECT_TRUE(done.first().at(2).toBool());
    EXPECT_EQ(printedKeys().size(), 2);
    EXPECT_EQ(m_outlet->written().size(), 2);
    EXPECT_EQ(counter(), "2");
    EXPECT_EQ(m_window->runningPrint(), nullptr);
}

TEST_F(PrintingTest, a_run_that_exports_needs_an_export_folder)
{
    ASSERT_TRUE(m_tdm->config.addConfig("EXPORT.PATH", "").ok);
    m_tdm->ExportPath.clear();
    find<QPushButton>("btPrintAll")->click();
    find<QCheckBox>("cbExport")->setChecked(true);
    find<QPushButton>("btPrintAllPats")->click();
    EXPECT_EQ(m_window->runningPrint(), nullptr);
    ASSERT_EQ(m_notices.notices.size(), 1);
    EXPECT_TRUE(m_notices.notices[0].startsWith("No export folder is set"));
    EXPECT_TRUE(printedKeys().isEmpty());
}

TEST_F(PrintingTest, the_export_folder_changes_only_with_the_days_password)
{
    find<QPushButton>("btPrintAll")->click();
    const QString target = folder() + "elsewhere";
    QStringList asked;
    m_window->prompts.folder = [&](const QString& caption) {
        asked << caption;
        return target;
    };
    const struct {
        std::optional<QString> answer;
        bool changes;
    } cases[] = {
        {std::nullopt, false}, {QString("1001"), false}, {QString("100102"), false}, {QString("100101"), true}};
    for (const auto& c : cases) {
        m_window->prompts.password = [&](const QString& title, const QString& label) {
            EXPECT_EQ(title, "Change Export Path");
            EXPECT_EQ(label, "Password");
            return c.answer;
        };
        find<QPushButton>("btChangeExpDir")->click();
        EXPECT_EQ(m_tdm->config.getConfig("EXPORT.PATH").text, c.changes ? target + "/" : exportDir())
            << c.answer.value_or("(cancelled)").toStdString();
    }
    EXPECT_EQ(asked, QStringList{"Export Directory"});
    EXPECT_EQ(find<QLabel>("lbExport")->text(), target + "/");
    EXPECT_EQ(m_tdm->ExportPath, target + "/");
}

} // namespace
