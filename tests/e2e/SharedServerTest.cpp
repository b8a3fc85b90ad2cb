// Several workstations on one store: a real Firebird 3 server, started here on a free loopback
// port with its own configuration and security database, serves the store that two
// installations name in server.txt; one downloads while the other prints.
#include "support/EndToEndFixture.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tv::e2e;

namespace {

const QString kServerProgram = QStringLiteral("/usr/sbin/firebird");
const QString kSecurityScript = QStringLiteral("/usr/share/firebird/3.0/security.sql");

/// A loopback port nobody listens on (0 when none could be found).
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

/// The server with everything of its own in one folder: configuration, security database, locks.
class FirebirdServer {
public:
    ~FirebirdServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    /// Empty when the server listens; else why not.
    QString start()
    {
        if (!QFile::exists(kServerProgram) || !QFile::exists(kSecurityScript))
            return QStringLiteral("no Firebird server program: scripts/install-deps.sh installs firebird3.0-server");
        const QString root = m_dir.path();
        QDir().mkpath(root + QStringLiteral("/lock"));
        QDir().mkpath(root + QStringLiteral("/data"));
        for (const char* shared : {"plugins", "intl", "firebird.msg", "plugins.conf"})
            QFile::link(QStringLiteral(TV_FIREBIRD_ROOT "/") + QLatin1String(shared), root + '/' + QLatin1String(shared));
        m_port = freePort();
        const QByteArray config = QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                                 "SecurityDatabase = %2/security3.fdb\nServerMode = Super\n"
                                                 "AuthServer = Srp\nUserManager = Srp\n")
                                      .arg(m_port)
                                      .arg(root)
                                      .toUtf8();
        if (m_port == 0 || !writeText(root + QStringLiteral("/firebird.conf"), config))
            return QStringLiteral("the server's configuration could not be written");

        // The security database, with the store's login, made by the engine embedded.
        QFile security(kSecurityScript);
        if (!security.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 cannot be read").arg(kSecurityScript);
        const QByteArray script = "CREATE DATABASE '" + root.toUtf8() + "/security3.fdb';\n" + security.readAll() +
                                  "\nCOMMIT;\nCREATE USER " + tv::store::kStoreUser.toUtf8() + " PASSWORD '" +
                                  tv::store::kStorePassword.toUtf8() + "' USING PLUGIN Srp;\nCOMMIT;\n";
        if (!writeText(root + QStringLiteral("/security.sql"), script))
            return QStringLiteral("the security script could not be written");
        QProcess isql;
        isql.setProcessEnvironment(environment());
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"), {"-q", "-user", tv::store::kStoreUser, "-i", root + "/security.sql"});
        if (!isql.waitForFinished(120000) || isql.exitCode() != 0)
            return QStringLiteral("the security database could not be made: ") + QString::fromLocal8Bit(isql.readAll());

        m_process.setProcessEnvironment(environment());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(kServerProgram, {});
        for (int wait = 0; wait < 300 && !accepts(m_port); ++wait) {
            if (m_process.state() == QProcess::NotRunning)
                return QStringLiteral("the server stopped: ") + QString::fromLocal8Bit(m_process.readAll());
            QThread::msleep(100);
        }
        return accepts(m_port) ? QString() : QStringLiteral("the server does not listen on port %1").arg(m_port);
    }

    /// How server.txt names a store file of the server's data folder.
    QString location(const QString& file) const
    {
        return QStringLiteral("127.0.0.1/%1:%2/data/%3").arg(m_port).arg(m_dir.path(), file);
    }
    QString dataFile(const QString& file) const { return m_dir.path() + QStringLiteral("/data/") + file; }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_dir.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.path() + QStringLiteral("/lock"));
        return env;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

class SharedServerTest : public EndToEndFixture {};

/// Starts a command of `app` without waiting for it.
void startCommand(QProcess& process, const QString& app, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALLYVANE_NOW"), QLatin1String(kLabNow));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TV_CLIENT_BINARY), QStringList{"--app-folder", app} + args);
}

CommandRun finished(QProcess& process)
{
    process.waitForFinished(300000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST_F(SharedServerTest, ADownloadOnOneWorkstationAndAPrintRunOnTheOtherLoseAndDoubleNothing)
{
    FirebirdServer server;
    const QString started = server.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    // The office's store moves to the server; both workstations name it.
    ASSERT_TRUE(QFile::copy(QDir(s_app).filePath("WEBDAV.FDB"), server.dataFile("OFFICE.FDB")));
    const QString front = s_app;
    const QString back = makeInstallation("back-office", 1001);
    for (const QString& app : {front, back}) {
        ASSERT_TRUE(QFile::remove(QDir(app).filePath("WEBDAV.FDB")));
        ASSERT_TRUE(writeText(QDir(app).filePath("server.txt"), "server=" + server.location("OFFICE.FDB").toUtf8()));
    }
    for (const QStringList& args : {QStringList{"sync"}, QStringList{"download"}}) {
        const CommandRun first = run(front, args);
        ASSERT_EQ(first.status, 0) << first.err.toStdString() << first.out.toStdString();
    }
    const QStringList stored = local("SELECT LABID, GENERICCODE FROM EXTERNAL_REPORT ORDER BY 1, 2", back);
    ASSERT_FALSE(stored.isEmpty());

    // The front desk fetches today's releases again and again while the back office prints every report.
    QTemporaryDir pdfs;
    QProcess print;
    startCommand(print, back, {"print", "--all", "--pdf", pdfs.path()});
    for (bool printing = true; printing;) {
        const CommandRun again = run(front, {"download", "--stat"});
        EXPECT_EQ(again.status, 0) << again.err.toStdString() << again.out.toStdString();
        printing = print.state() != QProcess::NotRunning && !print.waitForFinished(1);
    }
    const CommandRun printed = finished(print);
    EXPECT_EQ(printed.status, 0) << printed.err.toStdString() << printed.out.toStdString();

    EXPECT_EQ(local("SELECT LABID, GENERICCODE FROM EXTERNAL_REPORT ORDER BY 1, 2", front), stored);
    EXPECT_EQ(QDir(pdfs.path()).entryList(QDir::Files).size(), stored.size());
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE PRINTED IS NULL", front), QStringList{"0"});
}
