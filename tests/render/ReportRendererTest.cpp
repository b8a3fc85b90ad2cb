#include "RenderFixture.h"
#include "page/WmfWriter.h"
#include "render/ReferencePages.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

using namespace tv::render;
using namespace tv::render::testing;
using tv::page::OpKind;

namespace {

// A page script that records what the system called.
const char* const kRecorder =
    "Dim inits, mains, lastPrinted, pagesWanted\r\n"
    "Sub Init()\r\n  inits = inits + 1\r\nEnd Sub\r\n"
    "Sub main(printed)\r\n  mains = mains + 1\r\n  lastPrinted = printed\r\n"
    "  BeginDoc\r\n  For i = 2 To pagesWanted\r\n    NewPage\r\n  Next\r\n  EndDoc\r\nEnd Sub\r\n";

class ReportRendererTest : public RenderTest {
protected:
    void SetUp() override
    {
        loadScript(kRecorder);
        ASSERT_TRUE(m_renderer.setExportProgram("Dim exported\r\nSub Init()\r\n  exported = Empty\r\nEnd Sub\r\n"));
    }
    tv::script::Variant exportValue(const QString& expression)
    {
        return m_renderer.exportEngine().evaluate(expression).value_or(tv::script::Variant());
    }
};

} // namespace

TEST_F(ReportRendererTest, row_change_steps)
{
    m_renderer.setOffsetTexts("2/16", "-3/16");
    m_renderer.setExtraFieldsInit("EXTRA1 = \"\"");
    ASSERT_TRUE(m_renderer.rowChanged({"KEEP = 1 : EXTRA1 = \"x\" : pagesWanted = 3 : exported = 5", false}));
    EXPECT_DOUBLE_EQ(value("xOffSet").toDouble(), 0.125);
    EXPECT_DOUBLE_EQ(value("yOffSet").toDouble(), -0.1875);
    EXPECT_EQ(value("inits").toLong(), 1);
    EXPECT_EQ(value("lastPrinted").toBoolean(), false);
    EXPECT_EQ(exportValue("exported").toLong(), 5);
    EXPECT_EQ(m_renderer.pageTabs(), QStringList({"Page 1", "Page 2", "Page 3"}));

    // Globals persist from row to row; the extra fields and the export program's Init reset.
    ASSERT_TRUE(m_renderer.rowChanged({"pagesWanted = 1", true}));
    EXPECT_EQ(value("KEEP").toLong(), 1);
    EXPECT_EQ(value("EXTRA1").toString(), "");
    EXPECT_EQ(value("inits").toLong(), 2);
    EXPECT_EQ(value("lastPrinted").toBoolean(), true); // PRINTED set: main(vbTrue)
    EXPECT_TRUE(exportValue("exported").isEmpty());
    EXPECT_EQ(m_renderer.pageTabs(), QStringList({"Page 1"}));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ReportRendererTest, init_detection)
{
    struct Case {
        const char* declaration;
        bool called;
    } cases[] = {
        {"Sub Init()\r\n  calls = calls + 1\r\nEnd Sub", true},
        {"sub init()\r\n  calls = calls + 1\r\nend sub", true},
        {"Sub _\r\nInit()\r\n  calls = calls + 1\r\nEnd Sub", false}, // "Init()" only at a line start
    };
    for (const Case& c : cases) {
        ReportRenderer renderer(nullptr);
        ASSERT_TRUE(
            renderer.setPageScript(QStringLiteral("Dim calls\r\n%1\r\nSub main(p)\r\nEnd Sub\r\n").arg(c.declaration)));
        ASSERT_TRUE(renderer.rowChanged({"x = 1", false}));
        EXPECT_EQ(renderer.reportEngine().evaluate("calls")->toLong(), c.called ? 1 : 0) << c.declaration;
    }
}

TEST_F(ReportRendererTest, failing_program_stops_at_its_step)
{
    ASSERT_TRUE(m_renderer.rowChanged({"pagesWanted = 2", false}));
    EXPECT_FALSE(m_renderer.rowChanged({"before = 1\r\nx = 1 / 0\r\nafter = 1\r\nexported = 9", false}));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].instruction, "REPORT Division by zero");
    EXPECT_TRUE(m_notices[0].content.contains("runtime error")) << m_notices[0].content.toStdString();
    EXPECT_EQ(value("before").toLong(), 1); // earlier statements keep their effect
    EXPECT_TRUE(value("after").isEmpty());
    EXPECT_TRUE(exportValue("exported").isEmpty()); // the export engine never got the row
    EXPECT_EQ(value("mains").toLong(), 1);          // main did not run again
    EXPECT_EQ(m_renderer.pageTabs().size(), 2);     // the preview keeps the last drawing
}

TEST_F(ReportRendererTest, errors_name_the_program_and_line)
{
    const QString pageScript = "Dim zero\r\nSub main(printed)\r\n  If failInMain Then y = 1 / zero\r\nEnd Sub\r\n";
    const QString exportProgram = "Sub Init()\r\n  z = 1\r\n  z = z / 0\r\nEnd Sub\r\n";
    struct Case {
        const char* name;
        QString extraFields;
        QString program;
        QString exportText; ///< empty: no export program
        QString place;
    } cases[] = {
        {"report program, runtime", "EXTRA1 = \"\"", "before = 1\r\nx = 1 / 0", {}, "Report program, line 2: x = 1 / 0"},
        {"report program behind two lines of extra fields", "EXTRA1 = \"\"\r\nEXTRA2 = \"\"", "a = 1\r\nb = 2\r\nIf Then",
         {}, "Report program, line 3: If Then"},
        {"extra fields", "EXTRA1 = 1 / 0", "a = 1", {}, "Extra fields, line 1: EXTRA1 = 1 / 0"},
        {"page script, called from the system", {}, "failInMain = True", {}, "Page script, line 3: If failInMain Then y = 1 / zero"},
        {"export program", {}, "a = 1", exportProgram, "Export program, line 3: z = z / 0"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<QString, QString>> notices;
        ReportRenderer renderer([&](const QString& i, const QString& content) { notices.emplace_back(i, content); });
        ASSERT_TRUE(renderer.setPageScript(pageScript)) << c.name;
        if (!c.exportText.isEmpty()) ASSERT_TRUE(renderer.setExportProgram(c.exportText)) << c.name;
        renderer.setExtraFieldsInit(c.extraFields);
        EXPECT_FALSE(renderer.rowChanged({c.program, false})) << c.name;
        EXPECT_EQ(renderer.failurePlace(), c.place) << c.name;
        ASSERT_EQ(notices.size(), 1u) << c.name;
        EXPECT_TRUE(notices[0].second.endsWith("\n" + c.place)) << c.name << ": " << notices[0].second.toStdString();
    }

    // A page script that does not compile says where, and a later good step forgets the place.
    ReportRenderer renderer(nullptr);
    EXPECT_FALSE(renderer.setPageScript("Dim a\r\nSub main(p)\r\n  If\r\nEnd Sub\r\n"));
    EXPECT_EQ(renderer.failurePlace(), "Page script, line 3: If");
    ASSERT_TRUE(renderer.setPageScript(pageScript));
    ASSERT_TRUE(renderer.rowChanged({"a = 1", false}));
    EXPECT_EQ(renderer.failurePlace(), "");
}

TEST_F(ReportRendererTest, each_kind_of_program_reaches_only_its_folders)
{
    QTemporaryDir app, exported;
    {
        QFile logo(QDir(app.path()).filePath("logo.txt"));
        ASSERT_TRUE(logo.open(QIODevice::WriteOnly) && logo.write("logo") == 4);
    }
    const QString pageScript = "Sub main(printed)\r\n  If writeInMain Then\r\n"
                               "    CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(APP & \"p.txt\")\r\n"
                               "  End If\r\nEnd Sub\r\n";
    const QString exportProgram =
        "Sub Export(FilePath)\r\n"
        "  Set f = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(FilePath & \"PAT.HL7\")\r\n"
        "  f.Write LOGO\r\n  f.Close\r\nEnd Sub\r\n";
    const QString readRule = "page scripts and report programs may read files only inside the installation folder " +
                             QDir::toNativeSeparators(app.path()) + " and write none";
    const QString prelude =
        QStringLiteral("APP = \"%1/\" : EXPORTS = \"%2/\" : writeInMain = False\r\n").arg(app.path(), exported.path());
    struct Case {
        const char* what;
        QString program; ///< the report program, after the line that sets APP and EXPORTS
        QString notice;
        QString place;
    } const cases[] = {
        {"the report program reads outside",
         "x = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"/etc/passwd\").ReadAll",
         "REPORT Permission denied: \"/etc/passwd\" cannot be read: " + readRule,
         "Report program, line 2: x = "
         "CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"/etc/passwd\").ReadAll"},
        {"the report program draws a picture from outside", "Image APP & \"../x.bmp\", 1, 1, 1, 1",
         "REPORT Permission denied: \"" + app.path() + "/../x.bmp\"",
         "Report program, line 2: Image APP & \"../x.bmp\", 1, 1, 1, 1"},
        {"the report program writes in the installation folder",
         "Set f = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(APP & \"r.txt\")",
         "REPORT Permission denied: \"" + app.path() + "/r.txt\" cannot be written: " + readRule,
         "Report program, line 2: Set f = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(APP & "
         "\"r.txt\")"},
        // Only the export engine lacks PRN_PAGE: the report program's text gets no more rights there.
        {"the report program writes into the export folder from the export engine",
         "If Not IsObject(PRN_PAGE) Then CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(EXPORTS & "
         "\"x.HL7\")",
         "EXPORT Permission denied: \"" + exported.path() + "/x.HL7\" cannot be written: " + readRule,
         "Report program, line 2: If Not IsObject(PRN_PAGE) Then "
         "CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(EXPORTS & \"x.HL7\")"},
        {"the page script writes", "writeInMain = True",
         "REPORT Permission denied: \"" + app.path() + "/p.txt\" cannot be written: " + readRule,
         "Page script, line 3: CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(APP & \"p.txt\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<QString, QString>> notices;
        ReportRenderer renderer([&](const QString& i, const QString& content) { notices.emplace_back(i, content); });
        renderer.setAppFolder(app.path());
        renderer.setExportFolders({exported.path()});
        ASSERT_TRUE(renderer.setPageScript(pageScript));
        ASSERT_TRUE(renderer.setExportProgram(exportProgram));
        EXPECT_FALSE(renderer.rowChanged({prelude + c.program, false}));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].first.startsWith(c.notice)) << notices[0].first.toStdString();
        EXPECT_EQ(renderer.failurePlace(), c.place);
        EXPECT_EQ(QDir(exported.path()).entryList(QDir::Files), QStringList());
        EXPECT_EQ(QDir(app.path()).entryList(QDir::Files), QStringList{"logo.txt"});

        // The export program itself still writes its file: the engine's own rights came back.
        notices.clear();
        ASSERT_TRUE(renderer.rowChanged(
            {prelude + "LOGO = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(APP & \"logo.txt\").ReadAll",
             false}))
            << (notices.empty() ? "" : notices[0].first.toStdString());
        ASSERT_TRUE(renderer.runExportStatement(QStringLiteral("Export \"%1/\"").arg(exported.path())))
            << (notices.empty() ? "" : notices[0].first.toStdString());
        QFile hl7(QDir(exported.path()).filePath("PAT.HL7"));
        ASSERT_TRUE(hl7.open(QIODevice::ReadOnly));
        EXPECT_EQ(hl7.readAll(), "logo");
        hl7.remove();
    }
}

TEST_F(ReportRendererTest, export_errors_are_export_notices)
{
    EXPECT_FALSE(m_renderer.runExportStatement("Export \"C:\\\""));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_TRUE(m_notices[0].instruction.startsWith("EXPORT ")) << m_notices[0].instruction.toStdString();
}

TEST_F(ReportRendererTest, missing_page_script_fails_with_notice)
{
    ReportRenderer renderer([this](const QString& i, const QString& c) { m_notices.push_back({i, c}); });
    EXPECT_FALSE(renderer.rowChanged({"x = 1", false}));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_TRUE(m_notices[0].instruction.startsWith("REPORT "));
}

namespace {

QByteArray pictureWithText(const QString& text)
{
    tv::page::PagePrinter printer;
    printer.beginDoc();
    printer.writeLine(text);
    printer.canvas().rectangle(QPoint(0, 0), QPoint(600, 300));
    printer.endDoc();
    return tv::page::writeWmf(printer.document().pages[0], printer.device());
}

class ReferenceTest : public RenderTest {
protected:
    void SetUp() override
    {
        loadScript("Sub OnNewPage()\r\n  calls = calls + 1\r\nEnd Sub\r\n");
        m_renderer.setReferenceMode(true);
        m_renderer.setAppFolder(m_dir.path());
        m_renderer.setConfigReader([this](const QString& key) { return m_config.value(key); });
    }
    QTemporaryDir m_dir;
    QMap<QString, QString> m_config;
};

} // namespace

TEST_F(ReferenceTest, pages_of_a_reference_text)
{
    const QByteArray one = pictureWithText("one");
    const QByteArray two = pictureWithText("two");
    const QString b1 = QString::fromLatin1(one.toBase64());
    const QString b2 = QString::fromLatin1(two.toBase64());
    struct Case {
        QString text;
        int pages;
    } cases[] = {
        {"||" + b1 + "||" + b2 + "||", 2},
        {"||" + b1 + "||" + b2, 1},
        {b1, 1},
        {joinReferencePages(QList<QByteArray>(9, one)), 9},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_renderer.rowChanged({c.text, false})) << lastNotice().toStdString();
        ASSERT_EQ(printer().pageCount(), c.pages);
        for (int page = 1; page <= c.pages; ++page)
            EXPECT_EQ(ops(page, OpKind::Picture).size(), 1u);
    }
    EXPECT_TRUE(value("calls").isEmpty()); // no OnNewPage() for pictures
    QFile saved(QDir(m_dir.path()).filePath("P8.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), one.toBase64());
    QFile wmf(QDir(m_dir.path()).filePath("p0.wmf"));
    ASSERT_TRUE(wmf.open(QIODevice::ReadOnly));
    EXPECT_EQ(wmf.readAll(), one);
}

TEST_F(ReferenceTest, offsets_and_short_texts)
{
    m_config["PRINT.XOFFSET.LC"] = "16";
    m_config["PRINT.YOFFSET.LC"] = "-8";
    ASSERT_TRUE(m_renderer.renderReferenceReport(joinReferencePages({pictureWithText("x")})));
    const auto pictures = ops(1, OpKind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].from, QPoint(375, -75));
    EXPECT_EQ(pictures[0].to, QPoint(2760, 2955));

    ASSERT_TRUE(m_renderer.renderReferenceReport("123456789"));
    EXPECT_LE(printer().pageCount(), 1);
    EXPECT_TRUE(printer().pageCount() == 0 || ops(1).empty()); // an empty preview
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ReferenceTest, bad_pictures_stop_with_a_notice)
{
    EXPECT_FALSE(m_renderer.renderReferenceReport("||not*base64 at all||"));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_FALSE(
        m_renderer.renderReferenceReport("||" + QString::fromLatin1(QByteArray("no metafile").toBase64()) + "||"));
    EXPECT_EQ(m_notices.size(), 2u);
    EXPECT_FALSE(printer().isPrinting());
}
