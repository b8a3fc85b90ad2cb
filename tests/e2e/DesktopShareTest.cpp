// The windowed program and the commands on one installation: a command lists while the window
// holds the store open, because both programs run the embedded engine in the same shared mode.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

struct Finished {
    int status = -1;
    QString out;
    QString err;
};

Finished tallyvane(const QString& app, const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TV_CLIENT_BINARY), QStringList{"--app-folder", app} + args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

/// Whether process `pid` has the file `path` open.
bool holdsOpen(qint64 pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == path) return true;
    return false;
}

TEST(DesktopShareTest, ACommandListsWhileTheWindowHoldsTheStore)
{
    QTemporaryDir dir;
    const QString app = dir.filePath("app");
    const Finished init = tallyvane(app, {"init", "--account", "1001", "--customer", "Shared", "--days", "30"});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    const QString store = QFileInfo(app + "/WEBDAV.FDB").canonicalFilePath();
    ASSERT_FALSE(store.isEmpty());

    QProcess desktop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    desktop.setProcessEnvironment(env);
    desktop.start(QStringLiteral(TV_DESKTOP_BINARY), {"--app-folder", app});
    ASSERT_TRUE(desktop.waitForStarted());
    // The window opens the store at start-up, then waits at its login. Seen open twice in a row:
    // a start-up also reads the file once on its own before the engine opens it.
    int seen = 0;
    for (int i = 0; i < 600 && seen < 2; ++i) {
        ASSERT_EQ(desktop.state(), QProcess::Running) << desktop.readAllStandardError().toStdString();
        seen = holdsOpen(desktop.processId(), store) ? seen + 1 : 0;
        QThread::msleep(100);
    }
    ASSERT_TRUE(holdsOpen(desktop.processId(), store)) << "the window never opened its store";

    const Finished list = tallyvane(app, {"list", "--format", "csv"});
    EXPECT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_FALSE(list.err.contains("in use")) << list.err.toStdString();

    desktop.terminate(); // at its login, not inside the engine
    if (!desktop.waitForFinished(10000)) desktop.kill();
}

} // namespace
