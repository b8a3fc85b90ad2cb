#include "export/PrintRun.h"

#include "../render/RenderFixture.h"
#include "../store/StoreFixture.h"
#include "export/Hl7ExportProgram.h"
#include "export/ReportFiles.h"
#include "page/PagePrinter.h"
#include "page/WmfWriter.h"
#include "render/PrintOutlet.h"
#include "render/ReferencePages.h"
#include "render/ReportRenderer.h"
#include "store/ConfigStore.h"
#include "store/ReportList.h"
#include "store/ReportProcedures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

using tv::render::testing::ensureGuiApplication;
using tv::render::testing::readSource;
using namespace tv::exports;
using tv::store::testing::StoreFixture;

namespace {

/// Records every print job by title; fails the job whose title contains `failOn`.
class RecordingOutlet : public tv::render::PrintOutlet {
public:
    QStringList printerNames() const override { return {"Test"}; }
    QString currentPrinter() const override { return "Test"; }
    std::optional<tv::page::PageDevice> selectPrinter(const QString&) override { return std::nullopt; }
    QString print(const tv::page::PageDocument& document) override
    {
        if (!failOn.isEmpty() && document.title.contains(failOn)) return "The printer is out of paper.";
        jobs.append(QStringLiteral("%1 (%2)").arg(document.title).arg(document.pageCount()));
        return {};
    }
    void reportStarting(int labId, const QString& genericCode) override
    {
        reports.append(QStringLiteral("%1 %2").arg(labId).arg(genericCode));
    }
    QStringList jobs;
    QStringList reports; ///< keys the run announced
    QString failOn;
};

struct Stored {
    int labId;
    const char* code;
    const char* name;
    const char* program; ///< demo report file
};

const Stored kDemo[] = {
    {1001, "CBC", "GARCIA, MARIA", "cbc.vbs"},
    {123456789, "CMP", "WASHINGTON: JAMES", "cmp.vbs"}, // 9 digits and a colon: entries carry their key
    {1003, "CULT", "HALVORSEN, PETER", "culture.vbs"},  // two pages; listed before 123456789
};

class PrintRunTest : public StoreFixture {
protected:
    static void SetUpTestSuite() { ensureGuiApplication(); }

    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(m_renderer.setPageScript(readSource("demo/reports/page-script.vbs")));
        ASSERT_TRUE(m_renderer.setExportProgram(builtinHl7ExportProgram()));
        m_renderer.setAppFolder(folder());
        QDir().mkpath(exportDir());
        QDir().mkpath(dataDir());
        QFile ini(folder() + "EXPORT.INI");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[EXPORT]\r\nREPIMAGE=\r\nREPDATA=" + dataDir() + "\r\nREPIMAGEDATA=\r\n").toUtf8());
        m_options.appFolder = folder();
        m_options.exportPath = exportDir();
    }

    QString exportDir() const { return folder() + "hl7/"; }
    QString dataDir() const { return folder() + "data/"; }

    void storeNormal()
    {
        for (const Stored& s : kDemo) {
            tv::store::PatientHeader h;
            h.labId = s.labId;
            h.name = QString::fromLatin1(s.name);
            h.workDate = QDate(2024, 5, 5);
            h.exLabId = QStringLiteral("EX%1").arg(s.labId);
            h.genericCode = QString::fromLatin1(s.code);
            h.description = QStringLiteral("PANEL");
            h.batch = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
            ASSERT_TRUE(m_db.executeProcedure("ADD_PATIENT", tv::store::addPatientValues(h)).ok);
            ASSERT_TRUE(m_db.executeProcedure(
                                "ADD_REPORT",
                                tv::store::addReportValues(s.labId, h.genericCode,
                                                           readSource(QStringLiteral("demo/reports/") + s.program)))
                            .ok);
        }
    }
    /// The reports as a list holds them: headers only, the programs stay in the store.
    tv::store::Rows rows(const char* table = "EXTERNAL_REPORT")
    {
        tv::store::Rows all = select(QStringLiteral("select * from %1 order by LABID").arg(table));
        for (const char* blob : {"REP_CODE", "HL7"}) {
            const int column = all.columnIndex(QString::fromLatin1(blob));
            if (column < 0) continue;
            all.columns.removeAt(column);
            for (QVariantList& row : all.rows)
                row.removeAt(column);
        }
        return all;
    }
    QString programOf(int labId, const char* table = "EXTERNAL_REPORT")
    {
        return select(QStringLiteral("select REP_CODE from %1 where LABID = ?").arg(table), {labId})
            .value(0, u"REP_CODE")
            .toString();
    }
    QVariant printedOf(int labId, const char* table = "EXTERNAL_REPORT")
    {
        return select(QStringLiteral("select PRINTED from %1 where LABID = ?").arg(table), {labId})
            .value(0, u"PRINTED");
    }
    /// A reference-laboratory report of one drawn page (555 TSH unless named), and a run over all of them.
    void storeReference(const QString& code = QStringLiteral("TSH"), int labId = 555)
    {
        tv::page::PagePrinter drawn;
        drawn.beginDoc();
        drawn.writeLine("REFERENCE PAGE");
        drawn.endDoc();
        const QString pages =
            tv::render::joinReferencePages({tv::page::writeWmf(drawn.document().pages[0], drawn.device())});
        tv::store::PatientHeader h;
        h.labId = labId;
        h.name = QStringLiteral("REF, PATIENT");
        h.genericCode = code;
        h.description = QStringLiteral("THYROID");
        ASSERT_TRUE(m_db.executeProcedure("ADD_PATIENT_LC", tv::store::addPatientValues(h)).ok);
        ASSERT_TRUE(m_db.executeProcedure("ADD_REPORT_LC", {labId, code, pages, "MSH|a\nPID|b\rOBX|c\r\nEND"}).ok);
        m_renderer.setReferenceMode(true);
        m_options.referenceMode = true;
        m_options.all = true;
    }
    QStringList files(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    RecordingOutlet m_outlet;
    tv::render::ReportRenderer m_renderer{[this](const QString& i, const QString&) { m_notices.append(i); }, &m_outlet};
    QStringList m_notices;
    PrintRunOptions m_options;
    PrintRun m_run{m_db, m_renderer, m_outlet};
};

TEST_F(PrintRunTest, entries_show_the_row_and_carry_its_key)
{
    storeNormal();
    const std::vector<PrintEntry> entries = printEntries(rows());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "00001001 - May/05/2024 - GARCIA, MARIA                        PANEL :CBC");
    EXPECT_EQ(entries[2].labId, 123456789);
    EXPECT_EQ(entries[2].genericCode, "CMP");
    EXPECT_FALSE(entries[2].checked);
}

TEST_F(PrintRunTest, all_prints_marks_and_writes_every_report)
{
    storeNormal();
    m_options.all = true;
    m_options.exportResults = true;
    const PrintRunResult result = m_run.run(rows(), printEntries(rows()), m_options);
    ASSERT_EQ(result.error, "") << m_notices.join('\n').toStdString();
    EXPECT_EQ(result.printed, 3);
    EXPECT_EQ(m_outlet.jobs, (QStringList{"GARCIA, MARIA / PANEL (1)", "HALVORSEN, PETER / PANEL (2)",
                                          "WASHINGTON: JAMES / PANEL (1)"}));
    for (const Stored& s : kDemo)
        EXPECT_FALSE(printedOf(s.labId).isNull()) << s.labId;
    EXPECT_EQ(files(dataDir()), (QStringList{"PAT1_1001_EX1001_CBC.txt", "PAT1_1003_EX1003_CULT.txt",
                                             "PAT1_123456789_EX123456789_CMP.txt", "PAT2_1003_EX1003_CULT.txt"}));
    EXPECT_EQ(files(exportDir()).size(), 2) << files(exportDir()).join(' ').toStdString(); // culture has no HL7
}

TEST_F(PrintRunTest, selected_prints_only_checked_entries_by_their_carried_key)
{
    storeNormal();
    std::vector<PrintEntry> entries = printEntries(rows());
    entries[2].checked = true;
    const PrintRunResult result = m_run.run(rows(), entries, m_options);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.printed, 1);
    EXPECT_EQ(m_outlet.jobs, QStringList{"WASHINGTON: JAMES / PANEL (1)"});
    EXPECT_EQ(m_outlet.reports, QStringList{"123456789 CMP"});
    EXPECT_TRUE(printedOf(1001).isNull());
    EXPECT_FALSE(printedOf(123456789).isNull());

    entries[2].checked = false;
    EXPECT_EQ(m_run.run(rows(), entries, m_options).printed, 0);
}

TEST_F(PrintRunTest, export_without_print_marks_nothing)
{
    storeNormal();
    m_options.all = true;
    m_options.print = false;
    m_options.exportResults = true;
    const PrintRunResult result = m_run.run(rows(), printEntries(rows()), m_options);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.printed, 0);
    EXPECT_TRUE(m_outlet.jobs.isEmpty());
    for (const Stored& s : kDemo)
        EXPECT_TRUE(printedOf(s.labId).isNull());
    EXPECT_EQ(files(exportDir()).size(), 2);
    EXPECT_EQ(files(dataDir()).size(), 4);
}

TEST_F(PrintRunTest, a_reprint_keeps_the_first_printed_time)
{
    storeNormal();
    exec("update EXTERNAL_REPORT set PRINTED = ? where LABID = 1001", {QDateTime(QDate(2024, 5, 1), QTime(8, 0))});
    m_options.all = true;
    ASSERT_EQ(m_run.run(rows(), printEntries(rows()), m_options).error, "");
    EXPECT_EQ(printedOf(1001).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
}

TEST_F(PrintRunTest, a_failing_print_stops_the_run_with_nothing_after_it_marked)
{
    storeNormal();
    m_outlet.failOn = "HALVORSEN";
    m_options.all = true;
    const PrintRunResult result = m_run.run(rows(), printEntries(rows()), m_options);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(result.printed, 1);
    EXPECT_FALSE(printedOf(1001).isNull());
    EXPECT_TRUE(printedOf(123456789).isNull());
    EXPECT_TRUE(printedOf(1003).isNull());
    EXPECT_FALSE(m_notices.isEmpty());
}

TEST_F(PrintRunTest, single_print_counts_two_then_one)
{
    storeNormal();
    tv::store::Rows listed = rows();
    ASSERT_TRUE(m_renderer.rowChanged({programOf(1001), false}));
    PrintRunResult result = m_run.printOne(listed, 0, m_options);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.printed, 2);
    listed = rows();
    result = m_run.printOne(listed, 0, m_options);
    EXPECT_EQ(result.printed, 1);
    EXPECT_EQ(files(dataDir()), QStringList{"PAT1_1001_EX1001_CBC.txt"});
}

TEST_F(PrintRunTest, a_report_is_marked_and_counted_only_when_all_its_files_are_in_place)
{
    storeNormal();
    // HALVORSEN's value text cannot take its place: a folder holds its name.
    ASSERT_TRUE(QDir().mkpath(dataDir() + "PAT1_1003_EX1003_CULT.txt"));
    m_options.all = true;
    m_options.countDay = QDate(2024, 5, 6);
    const PrintRunResult result = m_run.run(rows(), printEntries(rows()), m_options);
    EXPECT_TRUE(result.error.startsWith("Report 1003 CULT: ")) << result.error.toStdString();
    EXPECT_EQ(result.printed, 1);
    EXPECT_FALSE(printedOf(1001).isNull());
    EXPECT_TRUE(printedOf(1003).isNull()); // printed on paper, but its files did not all go through
    EXPECT_TRUE(printedOf(123456789).isNull());
    EXPECT_EQ(tv::store::ConfigStore(m_db).getConfig("PRINT.COUNT.2405").text, "1"); // counted as it was marked
    EXPECT_EQ(files(dataDir()), QStringList{"PAT1_1001_EX1001_CBC.txt"});

    ASSERT_TRUE(QDir(dataDir() + "PAT1_1003_EX1003_CULT.txt").removeRecursively());
    ASSERT_TRUE(m_renderer.rowChanged({programOf(1003), false}));
    const tv::store::Rows listed = rows();
    EXPECT_EQ(m_run.printOne(listed, 1, m_options).printed, 2);
    EXPECT_EQ(tv::store::ConfigStore(m_db).getConfig("PRINT.COUNT.2405").text, "3");
}

TEST_F(PrintRunTest, a_single_print_that_fails_counts_and_marks_nothing)
{
    storeNormal();
    m_outlet.failOn = "GARCIA";
    ASSERT_TRUE(m_renderer.rowChanged({programOf(1001), false}));
    PrintRunResult result = m_run.printOne(rows(), 0, m_options);
    EXPECT_EQ(result.error, "Report 1001 CBC: The report could not be printed.");
    EXPECT_EQ(result.printed, 0);
    EXPECT_TRUE(printedOf(1001).isNull());

    storeReference();
    m_outlet.failOn = "REF, PATIENT";
    ASSERT_TRUE(m_renderer.rowChanged({programOf(555, "EXTERNAL_REPORT_LC"), false}));
    result = m_run.printOne(rows("EXTERNAL_REPORT_LC"), 0, m_options);
    EXPECT_EQ(result.error, "Report 555 TSH: The printer is out of paper.");
    EXPECT_EQ(result.printed, 0);
    EXPECT_TRUE(printedOf(555, "EXTERNAL_REPORT_LC").isNull());
    EXPECT_TRUE(m_outlet.jobs.isEmpty());
}

TEST_F(PrintRunTest, a_run_over_the_report_list_prints_and_files_each_report_with_its_own_program)
{
    storeNormal();
    tv::store::ReportList list(m_db);
    ASSERT_TRUE(list.ListByBatchDate(QDate(2024, 5, 6))) << list.error().toStdString();
    ASSERT_LT(list.rows().columnIndex(u"REP_CODE"), 0);
    m_options.all = true;
    const PrintRunResult result = m_run.run(list.rows(), printEntries(list.rows()), m_options);
    ASSERT_EQ(result.error, "") << m_notices.join('\n').toStdString();
    EXPECT_EQ(m_outlet.jobs, (QStringList{"GARCIA, MARIA / PANEL (1)", "HALVORSEN, PETER / PANEL (2)",
                                          "WASHINGTON: JAMES / PANEL (1)"}));
    // Each report's value file holds that report's program: three different programs, none swapped.
    for (const Stored& s : kDemo) {
        QFile values(dataDir() + QStringLiteral("PAT1_%1_EX%1_%2.txt").arg(s.labId).arg(s.code));
        ASSERT_TRUE(values.open(QIODevice::ReadOnly)) << values.fileName().toStdString();
        EXPECT_EQ(values.readAll(), reportValueText(QString(), readSource(QStringLiteral("demo/reports/") + s.program)))
            << s.labId;
    }
}

TEST_F(PrintRunTest, a_report_gone_from_the_store_stops_the_run_unprinted)
{
    storeNormal();
    const tv::store::Rows listed = rows();
    exec("delete from EXTERNAL_REPORT where LABID = 1003");
    m_options.all = true;
    const PrintRunResult result = m_run.run(listed, printEntries(listed), m_options);
    EXPECT_EQ(result.error, "Report 1003 CULT: The report 1003 CULT is no longer stored.");
    EXPECT_EQ(m_outlet.jobs, QStringList{"GARCIA, MARIA / PANEL (1)"});
    EXPECT_TRUE(printedOf(123456789).isNull());
}

TEST_F(PrintRunTest, month_counter_adds_even_zero)
{
    const tv::store::ConfigStore config(m_db);
    const QDate day(2024, 5, 6);
    ASSERT_TRUE(addToPrintCount(config, day, 0).ok);
    EXPECT_EQ(config.getConfig("PRINT.COUNT.2405").text, "0");
    ASSERT_TRUE(addToPrintCount(config, day, 2).ok);
    ASSERT_TRUE(addToPrintCount(config, day, 1).ok);
    EXPECT_EQ(config.getConfig("PRINT.COUNT.2405").text, "3");
    ASSERT_TRUE(config.addConfig("PRINT.COUNT.2406", "lots").ok);
    ASSERT_TRUE(addToPrintCount(config, QDate(2024, 6, 1), 1).ok);
    EXPECT_EQ(config.getConfig("PRINT.COUNT.2406").text, "1");
}

TEST_F(PrintRunTest, reference_mode_prints_every_chosen_report_and_writes_crlf_hl7)
{
    storeReference();
    m_options.print = false;
    m_options.exportResults = true;
    const tv::store::Rows listed = rows("EXTERNAL_REPORT_LC");
    const PrintRunResult result = m_run.run(listed, printEntries(listed), m_options);
    ASSERT_EQ(result.error, "") << m_notices.join('\n').toStdString();
    EXPECT_EQ(result.printed, 1);
    EXPECT_EQ(m_outlet.jobs, QStringList{"REF, PATIENT / THYROID (1)"});
    EXPECT_FALSE(printedOf(555, "EXTERNAL_REPORT_LC").isNull());
    QFile hl7(folder() + "REFERENCE/PAT_555_TSH.HL7");
    ASSERT_TRUE(hl7.open(QIODevice::ReadOnly));
    EXPECT_EQ(hl7.readAll(), "MSH|a\r\nPID|b\r\nOBX|c\r\nEND\r\n");
}

TEST_F(PrintRunTest, reference_mode_marks_and_counts_only_what_the_printer_took)
{
    storeReference();
    m_outlet.failOn = "REF, PATIENT";
    const tv::store::Rows listed = rows("EXTERNAL_REPORT_LC");
    const PrintRunResult result = m_run.run(listed, printEntries(listed), m_options);
    EXPECT_EQ(result.error, "Report 555 TSH: The printer is out of paper.");
    EXPECT_EQ(result.printed, 0);
    EXPECT_TRUE(printedOf(555, "EXTERNAL_REPORT_LC").isNull());

    m_outlet.failOn.clear();
    ASSERT_EQ(m_run.run(listed, printEntries(listed), m_options).printed, 1);
    EXPECT_FALSE(printedOf(555, "EXTERNAL_REPORT_LC").isNull());
}

TEST_F(PrintRunTest, reference_hl7_files_keep_hostile_codes_inside_their_folder)
{
    int labId = 600;
    for (const char* code : {"../x", "a/b", "..", ""})
        storeReference(QString::fromLatin1(code), labId++);
    m_options.print = false;
    m_options.exportResults = true;
    const tv::store::Rows listed = rows("EXTERNAL_REPORT_LC");
    ASSERT_EQ(m_run.run(listed, printEntries(listed), m_options).error, "") << m_notices.join('\n').toStdString();
    EXPECT_EQ(files(folder() + "REFERENCE"),
              (QStringList{"PAT_600_..%2Fx.HL7", "PAT_601_a%2Fb.HL7", "PAT_602_...HL7", "PAT_603_.HL7"}));
    EXPECT_EQ(QDir(folder() + "REFERENCE").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
