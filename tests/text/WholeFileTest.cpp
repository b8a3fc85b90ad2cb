#include "text/WholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tv::text;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

/// A process id that is surely not running: a child that has ended.
qint64 endedProcess()
{
    QProcess child;
    child.start(QStringLiteral("true"));
    EXPECT_TRUE(child.waitForFinished());
    return child.processId() > 0 ? child.processId() : 999999;
}

TEST(WholeFile, appears_whole_with_the_users_mode_or_not_at_all)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("PAT_1_CBC.HL7");
    const mode_t saved = ::umask(027);
    const QString error = writeWhole(path, "MSH|whole\r");
    ::umask(saved);
    ASSERT_EQ(error.toStdString(), "");
    EXPECT_EQ(readAll(path), "MSH|whole\r");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    {
        WholeFile replacement(path);
        ASSERT_TRUE(replacement.open());
        ASSERT_TRUE(replacement.write("MSH|half"));
        EXPECT_TRUE(isWholeFileTemporary(QFileInfo(replacement.temporaryPath()).fileName()));
        EXPECT_EQ(readAll(path), "MSH|whole\r"); // the old file stands until the new one is whole
    }                                            // abandoned: never committed
    EXPECT_EQ(filesIn(dir.path()), QStringList{"PAT_1_CBC.HL7"});
    EXPECT_EQ(readAll(path), "MSH|whole\r");

    const QString missing = writeWhole(dir.filePath("gone/PAT_2_CBC.HL7"), "x");
    EXPECT_TRUE(missing.startsWith(QDir::toNativeSeparators(dir.filePath("gone/PAT_2_CBC.HL7")) + ": "))
        << missing.toStdString();
}

TEST(WholeFile, removes_only_the_temporaries_of_writers_that_are_gone)
{
    QTemporaryDir dir;
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression("[^A-Za-z0-9.-]"), "-");
    const auto temporary = [&](const QString& writer, qint64 pid) {
        return QStringLiteral("PAT_1_CBC.HL7.tvpart-%1-%2-a1B2c3.part").arg(writer).arg(pid);
    };
    const QString dead = temporary(host, endedProcess());
    const QString live = temporary(host, QCoreApplication::applicationPid());
    const QString elsewhere = temporary("other-host", endedProcess());
    const QString oldElsewhere = temporary("other-host", 12);
    const QStringList all{dead, live, elsewhere, oldElsewhere, "download.part", "PAT_1_CBC.HL7"};
    for (const QString& name : all) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (name == oldElsewhere)
            file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(removeStaleTemporaries(dir.path()), 2);
    QStringList kept{live, elsewhere, "download.part", "PAT_1_CBC.HL7"};
    kept.sort();
    EXPECT_EQ(filesIn(dir.path()), kept);
}

} // namespace
