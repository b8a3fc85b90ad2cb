// A host's file access over the file system object: a confined script reaches only its folders,
// whatever spelling of a path it tries (.., absolute, links pointing out, drive letters, shares),
// and a refused access stops it with an error naming the path and the rule.

#include "script/ScriptEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tv::script;

namespace {

const QString kReadRule = QStringLiteral("scripts here may read only the app folder");
const QString kExportRule = QStringLiteral("scripts here may write only the export folder");

enum class Kind { Report, Export };

class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* folder : {"app/sub", "export", "outside/deep"})
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)));
        write("app/inside.txt", "inside");
        write("app/sub/more.txt", "more");
        write("export/old.HL7", "old");
        write("outside/secret.txt", "secret");
        ASSERT_TRUE(QFile::link(path("outside"), path("app/out")));
        ASSERT_TRUE(QFile::link(path("outside/secret.txt"), path("app/secret.txt")));
        ASSERT_TRUE(QFile::link(path("outside"), path("export/out")));
        ASSERT_TRUE(QFile::link(path("app/inside.txt"), path("export/inside-link.txt")));
        m_engine.setErrorHandler([this](const ErrorInfo& e) { m_errors.push_back(e); });
    }

    void write(const char* name, const QByteArray& bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString path(const char* relative) const { return m_dir.filePath(QString::fromLatin1(relative)); }

    /// A statement with %1 as the temporary folder and %2 as this process's id.
    QString statement(const char* text) const
    {
        return QString::fromLatin1(text)
            .replace("%1", m_dir.path())
            .replace("%2", QString::number(QCoreApplication::applicationPid()));
    }

    void confine(Kind kind)
    {
        if (kind == Kind::Report)
            m_engine.setFileAccess(FileAccess::confined({path("app")}, {}, kReadRule));
        else
            m_engine.setFileAccess(FileAccess::confined({path("app")}, {path("export")}, kExportRule));
    }

    /// Every name below the temporary folder with its content, links shown as links.
    QStringList snapshot() const
    {
        QStringList all;
        const std::function<void(const QString&)> walk = [&](const QString& folder) {
            for (const QFileInfo& f :
                 QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
                const QString name = QDir(m_dir.path()).relativeFilePath(f.filePath());
                if (f.isSymLink()) {
                    all << name + " -> " + f.symLinkTarget();
                } else if (f.isDir()) {
                    all << name + "/";
                    walk(f.filePath());
                } else {
                    QFile file(f.filePath());
                    all << name + " = " + (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : "?");
                }
            }
        };
        walk(m_dir.path());
        return all;
    }

    QTemporaryDir m_dir;
    ScriptEngine m_engine;
    std::vector<ErrorInfo> m_errors;
};

struct Case {
    Kind kind;
    const char* what;
    const char* statement; ///< %1 is the temporary folder
};

// Each of these is refused and leaves every file as it was.
const Case kRefused[] = {
    {Kind::Report, "read through ..", "x = fso.OpenTextFile(\"%1/app/../outside/secret.txt\").ReadAll"},
    {Kind::Report, "read through .. written Windows-style",
     "x = fso.OpenTextFile(\"%1\\app\\sub\\..\\..\\outside\\secret.txt\").ReadAll"},
    {Kind::Report, "read an absolute path", "x = fso.OpenTextFile(\"/etc/passwd\").ReadAll"},
    {Kind::Report, "read a linked file pointing out", "x = fso.OpenTextFile(\"%1/app/secret.txt\").ReadAll"},
    {Kind::Report, "read through a linked folder", "x = fso.OpenTextFile(\"%1/app/out/secret.txt\").ReadAll"},
    {Kind::Report, "look whether a file exists outside", "x = fso.FileExists(\"/etc/passwd\")"},
    {Kind::Report, "list a folder outside", "x = fso.GetFolder(\"%1/outside\").Files.Count"},
    {Kind::Report, "read a drive letter", "x = fso.OpenTextFile(\"C:\\Windows\\win.ini\").ReadAll"},
    {Kind::Report, "read a network share", "x = fso.OpenTextFile(\"\\\\server\\share\\secret.txt\").ReadAll"},
    {Kind::Report, "the temporary folder", "Set x = fso.GetSpecialFolder(2)"},
    {Kind::Report, "write inside its own folder", "Set f = fso.CreateTextFile(\"%1/app/new.txt\", True)"},
    {Kind::Report, "append inside its own folder", "Set f = fso.OpenTextFile(\"%1/app/inside.txt\", 8)"},
    {Kind::Report, "create by opening to read", "Set f = fso.OpenTextFile(\"%1/app/made.txt\", 1, True)"},
    {Kind::Report, "delete inside its own folder", "fso.DeleteFile \"%1/app/inside.txt\""},
    {Kind::Report, "delete through a file object", "fso.GetFile(\"%1/app/inside.txt\").Delete"},
    {Kind::Report, "copy inside its own folder", "fso.CopyFile \"%1/app/inside.txt\", \"%1/app/copy.txt\""},
    {Kind::Report, "make a folder", "fso.CreateFolder \"%1/app/made\""},
    {Kind::Report, "delete a folder outside", "fso.DeleteFolder \"%1/outside\""},
    {Kind::Report, "write into the export folder", "Set f = fso.CreateTextFile(\"%1/export/x.HL7\", True)"},
    {Kind::Export, "write through ..", "Set f = fso.CreateTextFile(\"%1/export/../outside/x.txt\", True)"},
    {Kind::Export, "write an absolute path", "Set f = fso.CreateTextFile(\"/tmp/tv-confined-%2.txt\", True)"},
    {Kind::Export, "write through a linked folder", "Set f = fso.CreateTextFile(\"%1/export/out/x.txt\", True)"},
    {Kind::Export, "write into the installation folder", "Set f = fso.CreateTextFile(\"%1/app/x.txt\", True)"},
    {Kind::Export, "write a file linked from the export folder",
     "Set f = fso.CreateTextFile(\"%1/export/inside-link.txt\", True)"},
    {Kind::Export, "move a file out", "fso.MoveFile \"%1/export/old.HL7\", \"%1/outside/\""},
    {Kind::Export, "move a file in from outside", "fso.MoveFile \"%1/outside/secret.txt\", \"%1/export/\""},
    {Kind::Export, "copy a file in from outside", "fso.CopyFile \"%1/outside/secret.txt\", \"%1/export/\""},
    {Kind::Export, "copy a file out", "fso.CopyFile \"%1/export/old.HL7\", \"%1/outside/\""},
    {Kind::Export, "copy the export folder into one outside", "fso.CopyFolder \"%1/export\", \"%1/outside/copy\""},
    {Kind::Export, "move through a file object", "fso.GetFile(\"%1/export/old.HL7\").Move \"%1/outside/\""},
    {Kind::Export, "read outside", "x = fso.OpenTextFile(\"%1/outside/secret.txt\").ReadAll"},
    {Kind::Export, "delete outside", "fso.DeleteFile \"%1/outside/*.txt\""},
};

TEST_F(FileAccessTest, a_confined_script_is_refused_every_way_out_and_changes_nothing)
{
    const QStringList before = snapshot();
    for (const Case& c : kRefused) {
        SCOPED_TRACE(c.what);
        confine(c.kind);
        m_errors.clear();
        // The refusal is not an error a script can step over: the line after it never runs.
        const QString code = "On Error Resume Next\r\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\r\n" +
                             statement(c.statement) + "\r\nreached = True\r\n";
        m_engine.executeStatement(QStringLiteral("reached = False"));
        EXPECT_FALSE(m_engine.executeStatement(code, QStringLiteral("report program")));
        ASSERT_EQ(m_errors.size(), 1u);
        const ErrorInfo& e = m_errors[0];
        EXPECT_EQ(e.number, 70);
        EXPECT_TRUE(e.description.startsWith("Permission denied: \"")) << e.description.toStdString();
        EXPECT_TRUE(e.description.endsWith(c.kind == Kind::Report ? kReadRule : kExportRule))
            << e.description.toStdString();
        EXPECT_EQ(e.line, 3);
        EXPECT_EQ(e.sourceName, "report program");
        EXPECT_FALSE(m_engine.evaluate("reached")->toBoolean());
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/tv-confined-%1.txt").arg(QCoreApplication::applicationPid())));
    }
}

TEST_F(FileAccessTest, the_refusal_names_the_path_as_written_and_where_it_leads)
{
    confine(Kind::Report);
    EXPECT_FALSE(m_engine.executeStatement(
        QStringLiteral(
            "x = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"%1/app/out/secret.txt\").ReadAll")
            .arg(m_dir.path())));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].description,
              QStringLiteral("Permission denied: \"%1/app/out/secret.txt\" (%2) cannot be read: %3")
                  .arg(m_dir.path(), QFileInfo(path("outside/secret.txt")).canonicalFilePath(), kReadRule));
}

TEST_F(FileAccessTest, a_confined_script_still_does_what_its_folders_allow)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("app")));
    struct Allowed {
        Kind kind;
        const char* statement;
        const char* value; ///< what `x` holds afterwards
    } const cases[] = {
        {Kind::Report, "x = fso.OpenTextFile(\"%1/app/inside.txt\").ReadAll", "inside"},
        {Kind::Report, "x = fso.OpenTextFile(\"%1\\app\\sub\\..\\inside.txt\").ReadAll", "inside"},
        {Kind::Report, "x = fso.OpenTextFile(\"sub/more.txt\").ReadAll", "more"}, // relative to the current folder
        {Kind::Report, "x = fso.FileExists(\"%1/app/inside.txt\") And Not fso.FileExists(\"%1/app/none.txt\")", "True"},
        {Kind::Report, "x = fso.GetFolder(\"%1/app/sub\").Files.Count", "1"},
        {Kind::Report, "x = fso.GetFile(\"%1/app/inside.txt\").Size", "6"},
        {Kind::Report, "x = fso.GetFileName(\"/etc/passwd\") & fso.BuildPath(\"C:\\x\", \"y\")", "passwdC:\\x\\y"},
        {Kind::Export, "x = fso.OpenTextFile(\"%1/export/inside-link.txt\").ReadAll", "inside"},
        {Kind::Export,
         "Set f = fso.CreateTextFile(\"%1/export/PAT_1_A.HL7\", True): f.Write \"MSH\": f.Close: "
         "x = fso.OpenTextFile(\"%1/export/PAT_1_A.HL7\").ReadAll",
         "MSH"},
        {Kind::Export,
         "fso.CopyFile \"%1/app/inside.txt\", \"%1/export/\": x = fso.FileExists(\"%1/export/inside.txt\")", "True"},
        {Kind::Export,
         "fso.CreateFolder \"%1/export/day\": fso.MoveFile \"%1/export/old.HL7\", \"%1/export/day/\": "
         "x = fso.GetFolder(\"%1/export/day\").Files.Count",
         "1"},
        // Deleting a link removes the link, not what it points at.
        {Kind::Export,
         "fso.DeleteFile \"%1/export/inside-link.txt\": "
         "x = fso.FileExists(\"%1/export/inside-link.txt\") & fso.FileExists(\"%1/app/inside.txt\")",
         "FalseTrue"},
    };
    for (const Allowed& c : cases) {
        SCOPED_TRACE(c.statement);
        confine(c.kind);
        m_errors.clear();
        const QString code = "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n" + statement(c.statement);
        EXPECT_TRUE(m_engine.executeStatement(code)) << (m_errors.empty() ? "" : m_errors[0].description.toStdString());
        EXPECT_EQ(m_engine.evaluate("x").value_or(Variant()).toString(), QString::fromLatin1(c.value));
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo(path("outside/secret.txt")).isFile());
}

TEST_F(FileAccessTest, a_relative_path_leading_out_of_the_current_folder_is_refused)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("app")));
    confine(Kind::Report);
    const bool ran = m_engine.executeStatement(
        "x = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"../outside/secret.txt\").ReadAll");
    QDir::setCurrent(previous);
    EXPECT_FALSE(ran);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_TRUE(m_errors[0].description.contains("../outside/secret.txt")) << m_errors[0].description.toStdString();
}

TEST_F(FileAccessTest, an_engine_gives_no_file_access_until_its_host_does)
{
    ScriptEngine fresh;
    ErrorInfo seen;
    fresh.setErrorHandler([&](const ErrorInfo& e) { seen = e; });
    EXPECT_FALSE(fresh.executeStatement("Set fso = CreateObject(\"Scripting.FileSystemObject\")"));
    EXPECT_EQ(seen.number, 70);
    fresh.setFileAccess(FileAccess::unconfined());
    EXPECT_TRUE(fresh.executeStatement(QStringLiteral("x = CreateObject(\"Scripting.FileSystemObject\")"
                                                      ".OpenTextFile(\"%1\").ReadAll")
                                           .arg(path("outside/secret.txt"))));
    EXPECT_EQ(fresh.evaluate("x")->toString(), "secret");
}

} // namespace
