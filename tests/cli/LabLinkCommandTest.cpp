// The laboratory link's failures as the tallyvane commands report them, against scripted
// laboratories on loopback: which failure it was (network, certificate, time-out, an empty
// answer), the exit status, how long a silent laboratory holds a command, and what Ctrl-C and
// SIGTERM do to a command that waits for one.
#include "TallyvaneProcess.h"
#include "store/Connection.h"
#include "store/LocalDatabase.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace tv;
using namespace tv::remote::test;
using tv::cli::testing::Outcome;

namespace {

using Mode = CannedReply::Mode;

/// A loopback root URL where nothing listens.
QString deadRoot()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return QStringLiteral("https://127.0.0.1:%1").arg(ntohs(addr.sin_port));
}

/// Answers every probe and hands the rest to `other`.
TestHttpsServer::Handler probesAnswered(const std::function<CannedReply(const RecordedRequest&)>& other)
{
    return [other](const RecordedRequest& rq) { return rq.path.endsWith("/ack") ? CannedReply{} : other(rq); };
}

class LabLinkCommandTest : public ::testing::Test {
protected:
    /// One installation for the suite: nothing of these tests reaches its store.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_app = s_dir->filePath("office");
        const Outcome init = tv::cli::testing::runTallyvane(
            {"--app-folder", s_app, "init", "--account", "1001", "--customer", "Demo", "--days", "30"},
            s_dir->filePath("home"));
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        ASSERT_TRUE(QFile::copy(testCertificate().certPath, QDir(s_app).filePath("lab-ca.pem")));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    TestHttpsServer& startServer(bool wrongName = false)
    {
        const CertificatePair& cert = testCertificate(!wrongName);
        m_server = std::make_unique<TestHttpsServer>(TestServerOptions{cert.certPem, cert.keyPem, AuthScheme::None});
        EXPECT_TRUE(m_server->start());
        pointAt(QString::fromLatin1(m_server->rootUrl()));
        return *m_server;
    }

    static void pointAt(const QString& root)
    {
        QFile list(QDir(s_app).filePath("SERVERS_DNS_EMP.INI"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(("[INIT]\r\nMaxAddr=1\r\n[1]\r\nMAIN=" + root + "\r\nWEB.SERVICE=/orvalis/qtx80z.dll\r\n").toUtf8());
    }

    /// Starts a command without waiting for it.
    static void start(QProcess& process, const QStringList& args, const QString& timeouts = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", s_dir->filePath("home"));
        env.insert("TALLYVANE_NOW", "2026-12-11T10:00:00");
        env.remove("TALLYVANE_NET_TIMEOUTS");
        if (!timeouts.isEmpty()) env.insert("TALLYVANE_NET_TIMEOUTS", timeouts);
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("TV_BINARY_DIR") + "/src/cli/tallyvane",
                      QStringList{"--app-folder", s_app} + args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    static Outcome finish(QProcess& process, int withinMs)
    {
        if (!process.waitForFinished(withinMs)) {
            ADD_FAILURE() << "the command still runs after " << withinMs << " ms";
            process.kill();
            process.waitForFinished(10000);
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    static Outcome run(const QStringList& args, const QString& timeouts = {})
    {
        QProcess process;
        start(process, args, timeouts);
        return finish(process, 60000);
    }

    static int storedReports()
    {
        store::Connection db;
        EXPECT_TRUE(store::openDatabase(db, s_app).ok);
        const store::QueryResult count = db.select("SELECT COUNT(*) FROM EXTERNAL_REPORT");
        EXPECT_TRUE(count.ok) << count.message.toStdString();
        return count.ok && !count.rows.rows.isEmpty() ? count.rows.rows[0].value(0).toInt() : -1;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_app;
    std::unique_ptr<TestHttpsServer> m_server;
};

} // namespace

TEST_F(LabLinkCommandTest, SyncFailsSayingWhetherTheNetworkOrTheCertificateWasAtFault)
{
    const struct {
        const char* what;
        bool dead;
        bool wrongCertificate;
        const char* reason;
    } cases[] = {
        {"nothing listens", true, false, "tallyvane sync: the laboratory could not be reached over the network: "},
        {"a certificate for another host", false, true, "tallyvane sync: the laboratory's certificate was refused: "},
        {"empty answers", false, false, "tallyvane sync: the laboratory sent an empty answer"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        if (tc.dead) {
            m_server.reset();
            pointAt(deadRoot());
        } else {
            startServer(tc.wrongCertificate).setHandler([](const RecordedRequest&) { return reply(200); });
        }
        const Outcome sync = run({"sync"});
        EXPECT_EQ(sync.status, 1) << sync.out.toStdString();
        EXPECT_TRUE(sync.err.startsWith(tc.reason)) << sync.err.toStdString();
    }
}

TEST_F(LabLinkCommandTest, ASilentLaboratoryHoldsADownloadForOneTimeOutOnly)
{
    const struct {
        const char* what;
        bool probeAnswered;
        int requests; ///< all the laboratory gets before the command gives up
    } cases[] = {
        {"silent to the probe", false, 1},
        {"silent to the query", true, 2},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        const auto silent = [](const RecordedRequest&) { return failing(Mode::Stall, {}, kStallForever); };
        startServer().setHandler(tc.probeAnswered ? probesAnswered(silent) : TestHttpsServer::Handler(silent));
        QElapsedTimer clock;
        clock.start();
        const Outcome download = run({"download"}, ",1,");
        EXPECT_EQ(download.status, 1) << download.out.toStdString() << download.err.toStdString();
        EXPECT_LT(clock.elapsed(), 15000) << "the stall time-out of 1 s was not kept";
        EXPECT_EQ(m_server->requests().size(), tc.requests);
        EXPECT_TRUE(download.err.contains(
            "tallyvane download: the laboratory could not be reached in time: nothing arrived for 1 s"))
            << download.err.toStdString();
        EXPECT_EQ(storedReports(), 0);
    }
}

TEST_F(LabLinkCommandTest, AStopSignalEndsADownloadWaitingForTheLaboratoryAtOnce)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        startServer().setHandler(probesAnswered([](const RecordedRequest&) {
            return failing(Mode::StallMidBody, QByteArray(100000, 'x'), kStallForever);
        }));
        QProcess process;
        start(process, {"download"}); // the installation's own time-outs: half a minute of silence
        for (QDeadlineTimer deadline(30000); m_server->requests().size() < 2 && !deadline.hasExpired();)
            QThread::msleep(20);
        ASSERT_EQ(m_server->requests().size(), 2) << "the query did not arrive";
        QThread::msleep(300); // into the wait for the rest of the body
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(process.processId()), signal);
        const Outcome download = finish(process, 10000);
        EXPECT_LT(clock.elapsed(), 8000) << "the command waited on for the laboratory's 30 s of silence";
        EXPECT_EQ(download.status, 128 + signal);
        EXPECT_TRUE(download.err.endsWith("tallyvane download: interrupted\n")) << download.err.toStdString();
        EXPECT_EQ(m_server->requests().size(), 2) << "the command went on asking";
        EXPECT_EQ(storedReports(), 0);
    }
}

TEST_F(LabLinkCommandTest, AnEmptyAnswerIsNamedInsteadOfCountedAsNothing)
{
    startServer().setHandler([](const RecordedRequest&) { return reply(200); });
    const Outcome download = run({"download"});
    EXPECT_EQ(download.status, 1);
    EXPECT_TRUE(download.out.contains("results: none received (the laboratory sent an empty answer)\n"))
        << download.out.toStdString();
    EXPECT_FALSE(download.out.contains("0 stored of 0 received")) << download.out.toStdString();
    EXPECT_TRUE(download.err.contains("tallyvane download: the laboratory sent an empty answer"))
        << download.err.toStdString();
}
