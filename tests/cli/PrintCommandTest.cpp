// tallyvane print and render --labid over an installation with stored reports: the demo reports of
// the normal channel and one reference-laboratory report, stored the way a download stores them.
#include "TallyvaneProcess.h"
#include "render/ReferencePages.h"
#include "render/StoredScript.h"
#include "store/ConfigStore.h"
#include "store/Connection.h"
#include "store/LocalDatabase.h"
#include "store/ReportProcedures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

using namespace tv;
using tv::cli::testing::Outcome;

namespace {

const QString kNow = QStringLiteral("2026-12-11T10:00:00");
const QString kDay = QStringLiteral("2026-12-11");
const QString kCounter = QStringLiteral("PRINT.COUNT.2612");

struct Stored {
    int labId;
    const char* code;
    const char* name;
    const char* program;
};

// Listed by name: GARCIA, HALVORSEN (two pages, no HL7 file: department CU), WASHINGTON.
const Stored kReports[] = {
    {26120017, "CBCD", "GARCIA LOPEZ, MARIA ELENA", "cbc.vbs"},
    {26120018, "CMP14", "WASHINGTON REED, JAMES EARL", "cmp.vbs"},
    {26120022, "WCULA", "HALVORSEN DIAZ, PETER JOHN", "culture.vbs"},
};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString source(const QString& relative)
{
    return qEnvironmentVariable("TV_SOURCE_DIR") + QLatin1Char('/') + relative;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& path)
{
    return run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
}

int pdfPages(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const qsizetype at = info.indexOf(QLatin1String("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

QStringList files(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

class PrintCommandTest : public ::testing::Test {
protected:
    /// One installation for the suite (a store costs seconds to build); each test works on a copy.
    static void SetUpTestSuite()
    {
        s_template = new QTemporaryDir;
        const QString folder = s_template->path();
        const Outcome init = cli::testing::runTallyvane(
            {"--app-folder", folder, "init", "--account", "1001", "--customer", "Demo", "--days", "30"},
            s_template->filePath("home"), {{"TALLYVANE_NOW", kNow}});
        ASSERT_EQ(init.status, 0) << init.out.toStdString() << init.err.toStdString();
        store::Connection db;
        ASSERT_TRUE(store::openDatabase(db, folder).ok);
        const QDateTime batch(QDate(2026, 12, 11), QTime(9, 30));
        for (const Stored& s : kReports) {
            store::PatientHeader h;
            h.labId = s.labId;
            h.account = 1001; // reports of another account are not stored
            h.name = QString::fromLatin1(s.name);
            h.workDate = QDate(2026, 12, 10);
            h.exLabId = QStringLiteral("MRN-%1").arg(s.labId);
            h.genericCode = QString::fromLatin1(s.code);
            h.description = QStringLiteral("PANEL");
            h.batch = batch;
            ASSERT_TRUE(db.executeProcedure("ADD_PATIENT", store::addPatientValues(h)).ok);
            const QString program = QString::fromLatin1(readFile(source(QStringLiteral("demo/reports/") + s.program)));
            ASSERT_TRUE(db.executeProcedure("ADD_REPORT", store::addReportValues(s.labId, h.genericCode, program)).ok);
        }
        store::PatientHeader ref;
        ref.labId = 555;
        ref.account = 1001;
        ref.name = QStringLiteral("REF, PATIENT");
        ref.genericCode = QStringLiteral("TSH");
        ref.description = QStringLiteral("THYROID");
        ref.batch = batch;
        const QString pages = render::joinReferencePages({readFile(source("fuzz/corpus/page_wmf/ours_small.wmf"))});
        ASSERT_TRUE(db.executeProcedure("ADD_PATIENT_LC", store::addPatientValues(ref)).ok);
        ASSERT_TRUE(db.executeProcedure("ADD_REPORT_LC", {555, "TSH", pages, "MSH|a\nPID|b\rOBX|c"}).ok);

        const store::ConfigStore config(db);
        const QByteArray script = readFile(source("demo/reports/page-script.vbs"));
        ASSERT_TRUE(config.addConfig("SYSTEM.PAGE", " ", QString::fromLatin1(render::encodeStoredScript(script))).ok);
    }

    static void TearDownTestSuite() { delete s_template; }

    void SetUp() override
    {
        ASSERT_TRUE(s_template);
        copyFolder(s_template->path(), m_dir.path());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("hl7") && QDir(m_dir.path()).mkpath("data"));
        QFile ini(path("EXPORT.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[EXPORT]\r\nREPIMAGE=\r\nREPDATA=" + path("data/") + "\r\nREPIMAGEDATA=\r\n").toUtf8());
        ini.close();
        store::Connection db;
        ASSERT_TRUE(store::openDatabase(db, m_dir.path()).ok);
        ASSERT_TRUE(store::ConfigStore(db).addConfig("EXPORT.PATH", path("hl7/")).ok);
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    Outcome tallyvane(const QStringList& args)
    {
        // No printer is reachable: the tests never depend on the machine's print system.
        return cli::testing::runTallyvane(QStringList{"--app-folder", m_dir.path()} + args, m_home.path(),
                                          {{"TALLYVANE_NOW", kNow}, {"CUPS_SERVER", path("no-cups.sock")}});
    }

    /// Rows of a statement on the installation's store, each as its values joined by "|".
    QStringList local(const QString& sql)
    {
        store::Connection db;
        EXPECT_TRUE(store::openDatabase(db, m_dir.path()).ok);
        const store::QueryResult result = db.select(sql);
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        QStringList out;
        for (const QVariantList& row : result.rows.rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join('|');
        }
        return out;
    }
    QStringList printed(const char* table = "EXTERNAL_REPORT")
    {
        return local(QStringLiteral("SELECT LABID, PRINTED IS NOT NULL FROM %1 ORDER BY LABID").arg(table));
    }
    QStringList counter() { return local("SELECT VVALUE FROM CONFIG WHERE VNAME='" + kCounter + "'"); }

    static inline QTemporaryDir* s_template = nullptr;
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
};

} // namespace

TEST_F(PrintCommandTest, prints_each_report_to_its_own_pdf_then_a_reprint_keeps_the_first_time)
{
    const Outcome all = tallyvane({"print", "--all", "--download-date", kDay, "--pdf", path("pdf")});
    ASSERT_EQ(all.status, 0) << all.out.toStdString() << all.err.toStdString();
    EXPECT_EQ(files(path("pdf")), (QStringList{"26120017_CBCD.pdf", "26120018_CMP14.pdf", "26120022_WCULA.pdf"}));
    EXPECT_TRUE(pdfText(path("pdf/26120017_CBCD.pdf")).contains("GARCIA LOPEZ, MARIA ELENA"));
    EXPECT_TRUE(pdfText(path("pdf/26120018_CMP14.pdf")).contains("WASHINGTON REED, JAMES EARL"));
    EXPECT_EQ(pdfPages(path("pdf/26120022_WCULA.pdf")), 2);
    EXPECT_EQ(printed(), (QStringList{"26120017|true", "26120018|true", "26120022|true"}));
    EXPECT_EQ(counter(), QStringList{"3"});
    EXPECT_TRUE(all.out.contains("reports: 3 chosen, 3 printed\n")) << all.out.toStdString();
    EXPECT_TRUE(all.out.contains("PDF files: 3 in ")) << all.out.toStdString();
    EXPECT_TRUE(all.out.contains("list reopened: 3 reports, 3 printed\n")) << all.out.toStdString();
    EXPECT_TRUE(files(path("hl7")).isEmpty()); // "Export Results" is off unless asked
    EXPECT_EQ(files(path("data")).size(), 4);  // report files are written whatever is asked

    const QStringList firstTime = local("SELECT PRINTED FROM EXTERNAL_REPORT WHERE LABID=26120017");
    const Outcome again =
        tallyvane({"print", "--download-date", kDay, "--labid", "26120017", "--code", "CBCD", "--pdf", path("pdf")});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(pdfText(path("pdf/26120017_CBCD.pdf")).contains("REPRINT"));
    EXPECT_FALSE(pdfText(path("pdf/26120018_CMP14.pdf")).contains("REPRINT"));
    EXPECT_EQ(local("SELECT PRINTED FROM EXTERNAL_REPORT WHERE LABID=26120017"), firstTime);
    EXPECT_EQ(counter(), QStringList{"4"});
}

// The front desk prints the corrections first: only the corrected reports still unprinted, and a
// second run finds none left.
TEST_F(PrintCommandTest, print_corrected_prints_only_the_unprinted_corrections)
{
    {
        store::Connection db;
        ASSERT_TRUE(store::openDatabase(db, m_dir.path()).ok);
        ASSERT_TRUE(db.execute("UPDATE EXTERNAL_REPORT SET DSTATUS='U' WHERE LABID IN (26120018, 26120022)").ok);
        ASSERT_TRUE(db.execute("UPDATE EXTERNAL_REPORT SET PRINTED='2026-12-11 09:30:00' WHERE LABID=26120022").ok);
    }
    const Outcome first = tallyvane({"print", "--all", "--corrected", "--pdf", path("pdf")});
    ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_EQ(files(path("pdf")), QStringList{"26120018_CMP14.pdf"});
    EXPECT_TRUE(pdfText(path("pdf/26120018_CMP14.pdf")).contains("WASHINGTON REED, JAMES EARL"));
    EXPECT_EQ(printed(), (QStringList{"26120017|false", "26120018|true", "26120022|true"}));
    EXPECT_TRUE(first.out.contains("reports: 1 chosen, 1 printed\n")) << first.out.toStdString();

    const Outcome second = tallyvane({"print", "--all", "--corrected", "--pdf", path("pdf2")});
    EXPECT_TRUE(second.out.contains("reports: 0 chosen")) << second.out.toStdString() << second.err.toStdString();
    EXPECT_TRUE(files(path("pdf2")).isEmpty());
    EXPECT_EQ(printed(), (QStringList{"26120017|false", "26120018|true", "26120022|true"}));
}

TEST_F(PrintCommandTest, export_without_print_writes_hl7_and_report_files_and_marks_nothing)
{
    const Outcome run = tallyvane({"print", "--all", "--download-date", kDay, "--no-print", "--export"});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(files(path("hl7")), (QStringList{"PAT_26120017_CBCD.HL7", "PAT_26120018_CMP14.HL7"}));
    EXPECT_EQ(files(path("data")),
              (QStringList{"PAT1_26120017_MRN-26120017_CBCD.txt", "PAT1_26120018_MRN-26120018_CMP14.txt",
                           "PAT1_26120022_MRN-26120022_WCULA.txt", "PAT2_26120022_MRN-26120022_WCULA.txt"}));
    EXPECT_TRUE(readFile(path("hl7/PAT_26120017_CBCD.HL7")).startsWith("MSH|"));
    EXPECT_EQ(printed(), (QStringList{"26120017|false", "26120018|false", "26120022|false"}));
    EXPECT_EQ(counter(), QStringList{"0"}); // written even when nothing was printed
    EXPECT_TRUE(run.out.contains("HL7 files: " + path("hl7/"))) << run.out.toStdString();
}

TEST_F(PrintCommandTest, a_failing_print_stops_the_run_with_nothing_after_it_marked_or_counted)
{
    // The second report's PDF cannot take its place: a folder holds its name.
    ASSERT_TRUE(QDir().mkpath(path("pdf/26120022_WCULA.pdf")));
    const Outcome run = tallyvane({"print", "--all", "--download-date", kDay, "--pdf", path("pdf")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("stopped after 1 printed")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("notice: REPORT ")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("Report 26120022 WCULA: ")) << run.err.toStdString();
    EXPECT_EQ(printed(), (QStringList{"26120017|true", "26120018|false", "26120022|false"}));
    EXPECT_EQ(counter(), QStringList{"1"});                          // what was marked is counted
    EXPECT_EQ(files(path("pdf")), QStringList{"26120017_CBCD.pdf"}); // no half-written file left
}

TEST_F(PrintCommandTest, a_script_error_names_the_program_and_line_and_render_prints_no_page_count)
{
    {
        store::Connection db;
        ASSERT_TRUE(store::openDatabase(db, m_dir.path()).ok);
        ASSERT_TRUE(db.execute("UPDATE EXTERNAL_REPORT SET REP_CODE = ? WHERE LABID = 26120018",
                               {QStringLiteral("x = 1\r\ny = 1 / 0\r\n")})
                        .ok);
    }
    const QString place = "  Report program, line 2: y = 1 / 0\n";
    const Outcome render = tallyvane({"render", "--labid", "26120018", "--code", "CMP14", "--pdf", path("r.pdf")});
    EXPECT_EQ(render.status, 1);
    for (const QString& line : render.out.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith("notice: ")) << "no page count: " << render.out.toStdString();
    EXPECT_TRUE(render.err.contains("REPORT Division by zero\n" + place)) << render.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("r.pdf")));

    const Outcome print = tallyvane({"print", "--all", "--download-date", kDay, "--pdf", path("pdf")});
    EXPECT_EQ(print.status, 1);
    EXPECT_TRUE(print.err.endsWith(place)) << print.err.toStdString();
    EXPECT_TRUE(print.out.contains("Report program, line 2: y = 1 / 0")) << print.out.toStdString();
}

TEST_F(PrintCommandTest, a_terminal_sees_which_report_the_run_is_at_and_a_pipe_does_not)
{
    const QStringList args{"print", "--all", "--download-date", kDay, "--pdf", path("pdf")};
    const Outcome piped = tallyvane(args);
    ASSERT_EQ(piped.status, 0) << piped.err.toStdString();
    EXPECT_EQ(piped.err, "");
    ASSERT_TRUE(QDir(path("pdf")).removeRecursively());

    // `script` gives the command a terminal for both streams.
    QStringList words{qEnvironmentVariable("TV_BINARY_DIR") + "/src/cli/tallyvane", "--app-folder", m_dir.path()};
    words += args;
    for (QString& word : words)
        word = "'" + word + "'";
    QProcess terminal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_home.path());
    env.insert("TALLYVANE_NOW", kNow);
    env.insert("CUPS_SERVER", path("no-cups.sock"));
    terminal.setProcessEnvironment(env);
    terminal.start("script", {"-qec", words.join(' '), "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(120000));
    const QString screen = QString::fromLocal8Bit(terminal.readAllStandardOutput());
    EXPECT_EQ(terminal.exitCode(), 0) << screen.toStdString();
    for (const char* line : {"report 1 of 3: 26120017 CBCD", "report 2 of 3: ", "report 3 of 3: "})
        EXPECT_TRUE(screen.contains(line)) << line << " in " << screen.toStdString();
    // The line is wiped before the summary, which starts on a clean line.
    EXPECT_TRUE(screen.contains("\r\x1b[Kreports: 3 chosen, 3 printed")) << screen.toStdString();
}

TEST_F(PrintCommandTest, reference_mode_prints_every_chosen_report_and_writes_its_hl7_text)
{
    const Outcome run = tallyvane({"print", "--reference", "--download-date", kDay, "--labid", "555", "--code", "TSH",
                                   "--no-print", "--export", "--pdf", path("pdf")});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(files(path("pdf")), QStringList{"555_TSH.pdf"});
    EXPECT_EQ(pdfPages(path("pdf/555_TSH.pdf")), 1);
    EXPECT_EQ(readFile(path("REFERENCE/PAT_555_TSH.HL7")), "MSH|a\r\nPID|b\r\nOBX|c\r\n");
    EXPECT_EQ(printed("EXTERNAL_REPORT_LC"), QStringList{"555|true"});
    EXPECT_EQ(printed(), (QStringList{"26120017|false", "26120018|false", "26120022|false"}));
    EXPECT_EQ(counter(), QStringList{"1"});
}

TEST_F(PrintCommandTest, the_installation_export_program_replaces_the_built_in_one)
{
    QFile vendor(path("EXPORT.DAT"));
    ASSERT_TRUE(vendor.open(QIODevice::WriteOnly));
    vendor.write("Sub Export(FilePath)\r\n"
                 "  Set fs = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                 "  Set f = fs.CreateTextFile(FilePath & \"VENDOR_\" & LABID & \".TXT\", True)\r\n"
                 "  f.Write PNAME\r\n"
                 "  f.Close\r\n"
                 "End Sub\r\n");
    vendor.close();
    const Outcome run = tallyvane(
        {"print", "--download-date", kDay, "--labid", "26120018", "--code", "CMP14", "--no-print", "--export"});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(files(path("hl7")), QStringList{"VENDOR_26120018.TXT"});
    EXPECT_EQ(readFile(path("hl7/VENDOR_26120018.TXT")), "WASHINGTON REED, JAMES EARL");
}

TEST_F(PrintCommandTest, the_summary_counts_the_files_written_and_names_the_reports_the_export_program_left_out)
{
    const QStringList all{"print", "--all", "--download-date", kDay, "--no-print", "--export"};
    struct Case {
        const char* what;
        QByteArray exportProgram; ///< EXPORT.DAT's Export body; the built-in program when empty
        QStringList args;
        QStringList lines; ///< the summary's count lines and names, in order
    } const cases[] = {
        {"the built-in program, one report",
         {},
         {"print", "--download-date", kDay, "--labid", "26120018", "--code", "CMP14", "--no-print", "--export"},
         {"HL7 files written: 1", "report files written: 1"}},
        // The culture's department sends no HL7 message.
        {"the built-in program, every report",
         {},
         all,
         {"HL7 files written: 2", "no HL7 file for report 26120022 WCULA: the export program wrote nothing",
          "report files written: 4"}},
        {"a vendor program that leaves one report out",
         "  If CStr(LABID) <> \"26120017\" Then\r\n"
         "    Set fs = CreateObject(\"Scripting.FileSystemObject\")\r\n"
         "    Set f = fs.CreateTextFile(FilePath & LABID & \".TXT\", True)\r\n"
         "    f.Write PNAME\r\n"
         "    f.Close\r\n"
         "  End If\r\n",
         all,
         {"HL7 files written: 2", "no HL7 file for report 26120017 CBCD: the export program wrote nothing",
          "report files written: 4"}},
        {"a vendor program that appends every report to one file",
         "  Set f = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(FilePath & \"DAY.TXT\", 8, True)\r\n"
         "  f.WriteLine LABID\r\n"
         "  f.Close\r\n",
         all,
         {"HL7 files written: 1", "report files written: 4"}},
        {"a vendor program that copies a file it wrote",
         "  Set fs = CreateObject(\"Scripting.FileSystemObject\")\r\n"
         "  Set f = fs.CreateTextFile(FilePath & \"A\" & LABID)\r\n"
         "  f.Close\r\n"
         "  fs.CopyFile FilePath & \"A\" & LABID, FilePath & \"B\" & LABID\r\n",
         {"print", "--download-date", kDay, "--labid", "26120018", "--code", "CMP14", "--no-print", "--export"},
         {"HL7 files written: 2", "report files written: 1"}},
        {"printing without export",
         {},
         {"print", "--all", "--download-date", kDay, "--pdf", path("pdf")},
         {"report files written: 4"}},
        {"a reference report",
         {},
         {"print", "--reference", "--download-date", kDay, "--labid", "555", "--code", "TSH", "--no-print", "--export",
          "--pdf", path("pdf")},
         {"HL7 files written: 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("EXPORT.DAT"));
        if (!c.exportProgram.isEmpty()) {
            QFile vendor(path("EXPORT.DAT"));
            ASSERT_TRUE(vendor.open(QIODevice::WriteOnly));
            ASSERT_TRUE(vendor.write("Sub Export(FilePath)\r\n" + c.exportProgram + "End Sub\r\n") > 0);
        }
        const Outcome run = tallyvane(c.args);
        ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
        QStringList lines;
        for (const QString& line : run.out.split('\n'))
            if (line.startsWith("HL7 files written: ") || line.startsWith("no HL7 file ") ||
                line.startsWith("report files written: "))
                lines << line;
        EXPECT_EQ(lines, c.lines) << run.out.toStdString();
        // The lines scripts already read stay as they were, ahead of the new ones.
        EXPECT_TRUE(run.out.contains(
            QRegularExpression("^reports: \\d+ chosen, \\d+ printed\n", QRegularExpression::MultilineOption)))
            << run.out.toStdString();
        if (c.args.contains("--export") && !c.args.contains("--reference")) {
            const qsizetype folderLine = run.out.indexOf("HL7 files: " + path("hl7/") + "\n");
            EXPECT_GE(folderLine, 0) << run.out.toStdString();
            EXPECT_LT(folderLine, run.out.indexOf(c.lines.first())) << run.out.toStdString();
        }
    }
}

TEST_F(PrintCommandTest, laboratory_and_vendor_programs_reach_only_their_folders)
{
    QTemporaryDir outside;
    const QString victim = QDir(outside.path()).filePath("victim.txt");
    const QString escaped = QDir(outside.path()).filePath("escaped.txt");
    const QString readRule = "page scripts and report programs may read files only inside the installation folder " +
                             m_dir.path() + " and write none";
    const QString exportRule = "export programs may write files only inside the export folder " + path("hl7");
    const QByteArray demoPageScript = readFile(source("demo/reports/page-script.vbs"));
    struct Case {
        const char* what;
        QString reportProgram; ///< replaces 26120017's program when set
        QString mainLine;      ///< a line the page script's main runs first, when set
        QString exportProgram; ///< EXPORT.DAT's Export body, when set
        QString says;
        QString place;
    } const cases[] = {
        {"a report program reads a system file",
         "x = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"/etc/passwd\").ReadAll",
         {},
         {},
         "Permission denied: \"/etc/passwd\" cannot be read: " + readRule,
         "Report program, line 1: x = "
         "CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"/etc/passwd\").ReadAll"},
        {"a report program deletes through a link pointing out",
         "CreateObject(\"Scripting.FileSystemObject\").DeleteFile \"" + path("out/victim.txt") + "\"",
         {},
         {},
         "Permission denied: \"" + path("out/victim.txt") + "\"",
         "Report program, line 1: CreateObject("},
        {"a page script writes in the installation folder",
         {},
         "CreateObject(\"Scripting.FileSystemObject\").CreateTextFile \"" + path("page.txt") + "\"",
         {},
         "Permission denied: \"" + path("page.txt") + "\" cannot be written: " + readRule,
         "Page script, line "},
        {"an export program climbs out of the export folder",
         {},
         {},
         "CreateObject(\"Scripting.FileSystemObject\").CreateTextFile FilePath & \"../escaped.txt\"",
         "Permission denied: \"" + path("hl7/../escaped.txt") + "\"",
         "Export program, line 2: "},
        {"an export program writes an absolute path",
         {},
         {},
         "CreateObject(\"Scripting.FileSystemObject\").CreateTextFile \"" + escaped + "\"",
         "Permission denied: \"" + escaped + "\" cannot be written: " + exportRule,
         "Export program, line 2: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on an installation of its own.
        for (const QFileInfo& entry :
             QDir(m_dir.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                : QFile::remove(entry.filePath());
        SetUp();
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
        }
        ASSERT_TRUE(QFile::link(outside.path(), path("out")));
        store::Connection db;
        ASSERT_TRUE(store::openDatabase(db, m_dir.path()).ok);
        if (!c.reportProgram.isEmpty())
            ASSERT_TRUE(
                db.execute("UPDATE EXTERNAL_REPORT SET REP_CODE = ? WHERE LABID = 26120017", {c.reportProgram}).ok);
        if (!c.mainLine.isEmpty()) {
            QByteArray script = demoPageScript;
            script.replace("Sub main(printed)\r\n", "Sub main(printed)\r\n" + c.mainLine.toLatin1() + "\r\n");
            script.replace("Sub main(printed)\n", "Sub main(printed)\n" + c.mainLine.toLatin1() + "\n");
            ASSERT_NE(script, demoPageScript);
            ASSERT_TRUE(store::ConfigStore(db)
                            .addConfig("SYSTEM.PAGE", " ", QString::fromLatin1(render::encodeStoredScript(script)))
                            .ok);
        }
        db.close();
        if (!c.exportProgram.isEmpty()) {
            QFile vendor(path("EXPORT.DAT"));
            ASSERT_TRUE(vendor.open(QIODevice::WriteOnly));
            vendor.write(("Sub Export(FilePath)\r\n  " + c.exportProgram + "\r\nEnd Sub\r\n").toLatin1());
        }
        const Outcome run = tallyvane({"print", "--all", "--download-date", kDay, "--export", "--pdf", path("pdf")});
        EXPECT_EQ(run.status, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains("Report 26120017 CBCD: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("  " + c.place)) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("reports: ")) << run.out.toStdString(); // no summary of a run that stopped
        EXPECT_EQ(printed(), (QStringList{"26120017|false", "26120018|false", "26120022|false"}));
        EXPECT_TRUE(counter().isEmpty());
        EXPECT_EQ(readFile(victim), "keep");
        EXPECT_FALSE(QFile::exists(escaped));
        EXPECT_FALSE(QFile::exists(path("page.txt")));
        EXPECT_EQ(files(path("hl7")), QStringList());
    }
}

TEST_F(PrintCommandTest, refuses_what_it_cannot_do_before_touching_a_report)
{
    struct Case {
        QStringList args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"print", "--download-date", kDay}, 2, "choose the reports"},
        {{"print", "--all", "--labid", "1", "--code", "X"}, 2, "choose the reports"},
        {{"print", "--all", "--pdf", "a", "--printer", "b"}, 2, "exclude each other"},
        {{"print", "--labid", "abc", "--code", "X"}, 2, "whole number"},
        {{"print", "--all", "--colour"}, 2, "unknown or incomplete option --colour"},
        {{"print", "--all", "--work-date", "someday"}, 2, "needs a date"},
        {{"print", "--download-date", kDay, "--labid", "26120017", "--code", "NOPE", "--pdf", "p"},
         1,
         "not in the list, nothing printed: 26120017 NOPE"},
#ifdef TV_SYSTEM_PRINTERS
        {{"print", "--all", "--download-date", kDay}, 1, "no default printer"},
        {{"print", "--all", "--download-date", kDay, "--printer", "Nowhere"}, 1, "there is no printer \"Nowhere\""},
#else
        {{"print", "--all", "--download-date", kDay}, 1, "this build cannot print to printers"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome result = tallyvane(c.args);
        EXPECT_EQ(result.status, c.status) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
    }
    EXPECT_EQ(printed(), (QStringList{"26120017|false", "26120018|false", "26120022|false"}));
    EXPECT_TRUE(counter().isEmpty());

    ASSERT_EQ(tallyvane({"config", "set", "EXPORT.PATH", ""}).status, 0);
    const Outcome noFolder = tallyvane({"print", "--all", "--download-date", kDay, "--no-print", "--export"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_TRUE(noFolder.err.contains("no export folder is set")) << noFolder.err.toStdString();
}

TEST_F(PrintCommandTest, render_draws_a_stored_report_as_the_program_does)
{
    const Outcome two = tallyvane(
        {"render", "--labid", "26120022", "--code", "WCULA", "--pdf", path("c.pdf"), "--png-dir", path("png")});
    ASSERT_EQ(two.status, 0) << two.out.toStdString() << two.err.toStdString();
    EXPECT_EQ(two.out, "2\n");
    EXPECT_TRUE(pdfText(path("c.pdf")).contains("HALVORSEN DIAZ, PETER JOHN"));
    EXPECT_EQ(files(path("png")), (QStringList{"page-1.png", "page-2.png"}));
    EXPECT_EQ(printed(), (QStringList{"26120017|false", "26120018|false", "26120022|false"})); // nothing marked

    const Outcome reference =
        tallyvane({"render", "--reference", "--labid", "555", "--code", "TSH", "--wmf-dir", path("wmf")});
    EXPECT_EQ(reference.status, 0) << reference.err.toStdString();
    EXPECT_EQ(files(path("wmf")), QStringList{"page-1.wmf"});

    const Outcome missing = tallyvane({"render", "--labid", "555", "--code", "TSH"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("there is no stored report 555 TSH")) << missing.err.toStdString();
    EXPECT_EQ(tallyvane({"render", "--labid", "555"}).status, 2);
    EXPECT_EQ(tallyvane({"render", "--labid", "555", "--code", "TSH", "--report", "x.vbs"}).status, 2);
}

TEST_F(PrintCommandTest, list_fits_a_terminal_and_keeps_whole_lines_for_a_pipe)
{
    const QStringList args{"--app-folder", m_dir.path(), "list", "--download-date", kDay};
    const Outcome piped = tallyvane(args.mid(2));
    ASSERT_EQ(piped.status, 0) << piped.err.toStdString();
    EXPECT_TRUE(piped.out.contains("WASHINGTON REED, JAMES EARL")) << piped.out.toStdString();
    int longest = 0;
    for (const QString& line : piped.out.split('\n'))
        longest = std::max(longest, int(line.size()));
    ASSERT_GT(longest, 80);

    // The same list on a terminal of 80 columns: script(1) gives the command one.
    QStringList quoted{qEnvironmentVariable("TV_BINARY_DIR") + "/src/cli/tallyvane"};
    quoted += args;
    for (QString& word : quoted)
        word = "'" + word.replace("'", "'\\''") + "'";
    QProcess terminal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("COLUMNS", "80");
    env.insert("TALLYVANE_NOW", kNow);
    env.insert("XDG_CONFIG_HOME", m_home.path());
    terminal.setProcessEnvironment(env);
    terminal.start("script", {"-qec", quoted.join(' '), "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    ASSERT_EQ(terminal.exitCode(), 0);
    const QString shown = QString::fromUtf8(terminal.readAllStandardOutput()).remove('\r');
    EXPECT_TRUE(shown.contains("3 reports\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("~")) << shown.toStdString(); // a cut cell says so
    for (const QString& line : shown.split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}

namespace {

/// Where the disk-full runs keep their output: a file system of its own, 200 KB.
class FullDiskTest : public PrintCommandTest {
protected:
    void SetUp() override
    {
        PrintCommandTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(path("disk")) && QDir().mkpath(path("disk.after")));
        QFile ini(path("EXPORT.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[EXPORT]\r\nREPIMAGE=" + path("disk/img/") + "\r\nREPDATA=" + path("disk/data/") +
                   "\r\nREPIMAGEDATA=\r\n")
                      .toUtf8());
        ini.close();
        store::Connection db;
        ASSERT_TRUE(store::openDatabase(db, m_dir.path()).ok);
        ASSERT_TRUE(store::ConfigStore(db).addConfig("EXPORT.PATH", path("disk/hl7/")).ok);
    }

    /// tallyvane with disk/ a tmpfs of `kilobytes`, mounted for the run in a mount namespace of its
    /// own (a user namespace too where the test may not mount), holding `fillKb` of other data and
    /// the folders img, data, hl7 and pdf. What it holds afterwards is copied, modes kept, to disk.after/.
    Outcome onSmallDisk(const QStringList& args, int kilobytes = 200, int fillKb = 0)
    {
        const QString script = QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$1\" || exit 90\n"
                                              "mkdir \"$1/img\" \"$1/data\" \"$1/hl7\" \"$1/pdf\" || exit 91\n"
                                              "head -c %2k /dev/zero > \"$1/filler\"\n"
                                              "umask 022\n"
                                              "disk=$1; shift\n"
                                              "\"$@\"; status=$?\n"
                                              "cp -a \"$disk/.\" \"$disk.after/\" || exit 92\n"
                                              "exit $status\n")
                                   .arg(kilobytes)
                                   .arg(fillKb);
        QStringList wrapper{QStringLiteral("unshare")};
        if (::geteuid() != 0) wrapper << QStringLiteral("--user") << QStringLiteral("--map-root-user");
        wrapper << QStringLiteral("--mount") << QStringLiteral("sh") << QStringLiteral("-c") << script
                << QStringLiteral("sh") << path("disk");
        const Outcome run =
            cli::testing::runTallyvane(QStringList{"--app-folder", m_dir.path()} + args, m_home.path(),
                                       {{"TALLYVANE_NOW", kNow}, {"CUPS_SERVER", path("no-cups.sock")}}, {}, wrapper);
        EXPECT_LT(run.status, 90) << "the small file system could not be made: " << run.err.toStdString();
        return run;
    }
    QString after(const QString& relative) const { return path("disk.after/" + relative); }
    QStringList afterFiles() const
    {
        QStringList all;
        QDirIterator it(path("disk.after"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << QDir(path("disk.after")).relativeFilePath(it.next());
        all.removeAll("filler");
        all.sort();
        return all;
    }
    void writeExportProgram(const QByteArray& body)
    {
        QFile vendor(path("EXPORT.DAT"));
        ASSERT_TRUE(vendor.open(QIODevice::WriteOnly));
        vendor.write("Sub Export(FilePath)\r\n" + body + "End Sub\r\n");
    }
};

/// A file cut short does not pass: PDFs must open, metafiles hold the size their header gives,
/// texts end with their last line.
bool whole(const QString& path)
{
    const QByteArray bytes = readFile(path);
    if (path.endsWith(".pdf")) return pdfPages(path) > 0;
    if (path.endsWith(".HL7")) return bytes.startsWith("MSH|") && bytes.endsWith('\r');
    if (path.endsWith(".txt")) return bytes.endsWith("& Chr(3)\r\n\r\n");
    if (path.endsWith(".wmf") && bytes.size() >= 22 + 18) {
        const auto word = [&](int at) { return qint64(quint8(bytes[at])) | qint64(quint8(bytes[at + 1])) << 8; };
        return 22 + 2 * (word(22 + 6) | word(22 + 8) << 16) == bytes.size();
    }
    return false;
}

} // namespace

TEST_F(FullDiskTest, a_full_disk_stops_the_run_at_the_report_and_leaves_only_whole_files)
{
    // About 64 KB stay free: the first report's files (some 44 KB) fit, the second's do not.
    const Outcome run =
        onSmallDisk({"print", "--all", "--download-date", kDay, "--export", "--pdf", path("disk/pdf")}, 200, 136);
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("No space left on device")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QRegularExpression("Report 261200(17 CBCD|18 CMP14|22 WCULA): ")))
        << run.err.toStdString();

    // Listed by name: GARCIA, HALVORSEN, WASHINGTON. A report is marked and counted exactly when all
    // of its files are in place; the first one that did not fit stops the run.
    const struct {
        const char* key;
        QStringList files;
    } reports[] = {
        {"26120017|",
         {"data/PAT1_26120017_MRN-26120017_CBCD.txt", "hl7/PAT_26120017_CBCD.HL7",
          "img/PAT1_26120017_MRN-26120017_CBCD.wmf", "pdf/26120017_CBCD.pdf"}},
        {"26120022|",
         {"data/PAT1_26120022_MRN-26120022_WCULA.txt", "data/PAT2_26120022_MRN-26120022_WCULA.txt",
          "img/PAT1_26120022_MRN-26120022_WCULA.wmf", "img/PAT2_26120022_MRN-26120022_WCULA.wmf",
          "pdf/26120022_WCULA.pdf"}},
        {"26120018|",
         {"data/PAT1_26120018_MRN-26120018_CMP14.txt", "hl7/PAT_26120018_CMP14.HL7",
          "img/PAT1_26120018_MRN-26120018_CMP14.wmf", "pdf/26120018_CMP14.pdf"}},
    };
    const QStringList marked = printed();
    const QStringList present = afterFiles();
    int done = 0;
    bool stopped = false;
    for (const auto& report : reports) {
        const bool isMarked = marked.contains(QLatin1String(report.key) + "true");
        bool complete = true;
        for (const QString& file : report.files)
            complete = complete && present.contains(file);
        EXPECT_EQ(isMarked, complete) << report.key;
        EXPECT_FALSE(stopped && isMarked) << report.key << " was marked after the run stopped";
        stopped = stopped || !isMarked;
        done += isMarked ? 1 : 0;
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(counter(), done ? QStringList{QString::number(done)} : QStringList());
    for (const QString& file : present) {
        EXPECT_TRUE(whole(after(file))) << file.toStdString() << " is cut short";
        EXPECT_EQ(QFileInfo(after(file)).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                                     QFile::ReadUser | QFile::WriteUser |
                                                                     QFile::ReadGroup | QFile::ReadOther)
            << file.toStdString();
    }
}

TEST_F(FullDiskTest, an_export_program_that_ignores_a_failed_write_still_stops_the_run)
{
    writeExportProgram("  On Error Resume Next\r\n"
                       "  Set fs = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                       "  Set f = fs.CreateTextFile(FilePath & \"VENDOR_\" & LABID & \".TXT\", True)\r\n"
                       "  f.Write String(300000, \"v\")\r\n"
                       "  f.Close\r\n");
    const Outcome run = onSmallDisk({"print", "--all", "--download-date", kDay, "--export", "--pdf", path("pdf")});
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("Report 26120017 CBCD: The HL7 export failed.")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Disk full")) << run.err.toStdString();
    EXPECT_EQ(afterFiles(), QStringList());
    EXPECT_EQ(printed(), (QStringList{"26120017|false", "26120018|false", "26120022|false"}));
    EXPECT_TRUE(counter().isEmpty());
}

TEST_F(PrintCommandTest, a_killed_run_leaves_no_temporary_file_at_the_next_start_and_counted_what_it_marked)
{
    // The export program hangs in the middle of the third report's file (WASHINGTON, listed last).
    QFile vendor(path("EXPORT.DAT"));
    ASSERT_TRUE(vendor.open(QIODevice::WriteOnly));
    vendor.write("Sub Export(FilePath)\r\n"
                 "  Set fs = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                 "  Set f = fs.CreateTextFile(FilePath & \"VENDOR_\" & LABID & \".TXT\", True)\r\n"
                 "  f.Write PNAME\r\n"
                 "  If CStr(LABID) = \"26120018\" Then\r\n"
                 "    Do\r\n"
                 "    Loop\r\n"
                 "  End If\r\n"
                 "  f.Close\r\n"
                 "End Sub\r\n");
    vendor.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", m_home.path());
    environment.insert("TALLYVANE_NOW", kNow);
    environment.remove("TALLYVANE_HOME");
    child.setProcessEnvironment(environment);
    child.start(
        qEnvironmentVariable("TV_BINARY_DIR") + "/src/cli/tallyvane",
        {"--app-folder", m_dir.path(), "print", "--all", "--download-date", kDay, "--export", "--pdf", path("pdf")});
    const auto partial = [&] {
        return QDir(path("hl7")).entryList({"VENDOR_26120018.TXT.*.part"}, QDir::Files | QDir::Hidden);
    };
    for (int wait = 0; wait < 600 && partial().isEmpty() && child.state() != QProcess::NotRunning; ++wait)
        QThread::msleep(50);
    ASSERT_EQ(partial().size(), 1) << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(30000));

    EXPECT_EQ(printed(), (QStringList{"26120017|true", "26120018|false", "26120022|true"}));
    EXPECT_EQ(counter(), QStringList{"2"});
    EXPECT_FALSE(QFile::exists(path("hl7/VENDOR_26120018.TXT")));

    ASSERT_TRUE(QFile::remove(path("EXPORT.DAT")));
    const Outcome next = tallyvane({"print", "--all", "--download-date", kDay, "--no-print", "--export"});
    ASSERT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_TRUE(partial().isEmpty());
    EXPECT_EQ(QDir(path("hl7")).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
}
