// The program compiled into the client, run the way a print run runs it (the report's values
// set in the export engine, then "Export folder"), writes the hand-checked message of the
// normal case: a build that embedded another program than the one the cases check fails here.

#include "export/Hl7ExportProgram.h"

#include "../render/RenderFixture.h"
#include "export/FileNamePart.h"
#include "render/ReportRenderer.h"
#include "script/ScriptEngine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(Hl7ExportProgram, the_built_in_program_writes_the_checked_message)
{
    const QString cases = qEnvironmentVariable("TV_SOURCE_DIR") + QStringLiteral("/tests/export/");
    const QByteArray values = readAll(cases + "fixtures/common.vbs") + '\n' + readAll(cases + "fixtures/normal.vbs");
    const QByteArray expected = readAll(cases + "expected/normal.hl7");
    ASSERT_FALSE(values.trimmed().isEmpty());
    ASSERT_FALSE(expected.isEmpty());

    tv::render::testing::ensureGuiApplication();
    QStringList notices;
    tv::render::ReportRenderer renderer([&](const QString& i, const QString& c) { notices << i + ": " + c; });
    ASSERT_TRUE(renderer.setExportProgram(tv::exports::builtinHl7ExportProgram()));
    ASSERT_TRUE(renderer.exportEngine().executeStatement(QString::fromLatin1(values)))
        << notices.join('\n').toStdString();
    QTemporaryDir dir;
    renderer.setExportFolders({dir.path()});
    ASSERT_TRUE(renderer.runExportStatement(QStringLiteral("Export \"%1/\"").arg(dir.path())))
        << notices.join('\n').toStdString();

    const QStringList written = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(written, QStringList{"PAT_2024000123_CBC.HL7"});
    QByteArray message = readAll(dir.filePath(written.first()));
    ASSERT_TRUE(message.endsWith('\r'));
    EXPECT_FALSE(message.contains('\n'));
    message.replace('\r', '\n');
    QString text = QString::fromLatin1(message);
    text.replace(QRegularExpression(QStringLiteral("^(MSH(\\|[^|\n]*){5}\\|)\\d{12}00\\|")),
                 QStringLiteral("\\1<TIMESTAMP>|"));
    EXPECT_EQ(text, QString::fromLatin1(expected));
}

TEST(Hl7ExportProgram, names_files_by_the_one_rule_for_report_values)
{
    tv::render::testing::ensureGuiApplication();
    QStringList notices;
    tv::render::ReportRenderer renderer([&](const QString& i, const QString& c) { notices << i + ": " + c; });
    ASSERT_TRUE(renderer.setExportProgram(tv::exports::builtinHl7ExportProgram()));
    const char* const values[] = {"CBC",  "../x", "a/b",       "",          "..",       "..\\..\\etc", "C:x",
                                  "A%2F", "a b",  "<>|*?\"\t", "CBC-2_x.y", "\xC3\x91", "\xE4\xB8\xAD"};
    for (const char* value : values) {
        const QString text = QString::fromUtf8(value);
        QString literal = text;
        literal.replace('"', QStringLiteral("\"\""));
        const std::optional<tv::script::Variant> part =
            renderer.exportEngine().evaluate(QStringLiteral("FileNamePart(\"%1\")").arg(literal));
        ASSERT_TRUE(part) << notices.join('\n').toStdString();
        EXPECT_EQ(part->toString(), tv::exports::fileNamePart(text)) << value;
        EXPECT_FALSE(part->toString().contains('/') || part->toString().contains('\\')) << value;
    }
}
