// The link's limits against a scripted laboratory on loopback: how long a silent, stalled or
// endless laboratory may hold a request, what an interrupt does, where redirects may lead and
// how large an answer may be. Each time-out case measures the time the client took against the
// limit it was given, with a server that would hold on far longer.
#include "remote/HttpClient.h"

#include "remote/Gzip.h"
#include "support/RemoteFixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tv::remote;
using namespace tv::remote::test;

namespace {

using Notices = QList<QPair<QString, QString>>;
using Mode = CannedReply::Mode;

/// A loopback port that completes TCP connections (the kernel does that) and never says a word.
class SilentListener {
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 16);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    QString rootUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

Rowset oneRow()
{
    Rowset rs;
    rs.fields = {{"LABID", FieldType::Integer}};
    rs.rows.append(Row{26000001});
    return rs;
}

} // namespace

class HttpClientTest : public RemoteFixture {
protected:
    void SetUp() override { startServer(AuthScheme::None); }

    HttpSettings settings() const
    {
        HttpSettings s;
        s.caFile = testCertificate().certPath;
        s.interrupt = &m_interrupt;
        return s;
    }

    std::atomic<bool> m_interrupt{false};
};

TEST_F(HttpClientTest, ASilentOrStalledLaboratoryIsLeftAtTheConfiguredTimeOut)
{
    SilentListener silent;
    const QByteArray body = randomBytes(200000);
    const struct {
        const char* what;
        CannedReply reply;
        bool silentPort;
        int connectMs, stallMs, requestMs;
        int limitMs; ///< the time-out that must end the request
        const char* error;
    } cases[] = {
        {"accepts the connection and never answers the handshake",
         {},
         true,
         800,
         30000,
         60000,
         800,
         "no connection within 0.8 s"},
        {"takes the request and never answers", failing(Mode::Stall, body, kStallForever), false, 15000, 1000, 60000,
         1000, "nothing arrived for 1 s"},
        {"stops in the middle of the body", failing(Mode::StallMidBody, body, kStallForever), false, 15000, 1000, 60000,
         1000, "nothing arrived for 1 s"},
        {"keeps sending, too slowly to end in time", trickling(body, 100, 100), false, 15000, 1000, 1500, 1500,
         "no complete answer within 1.5 s"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        m_server->setHandler([&](const RecordedRequest&) { return tc.reply; });
        HttpSettings s = settings();
        s.connectTimeoutMs = tc.connectMs;
        s.stallTimeoutMs = tc.stallMs;
        s.timeoutMs = tc.requestMs;
        HttpClient http(s);
        const QString root = tc.silentPort ? silent.rootUrl() : QString::fromLatin1(m_server->rootUrl());
        QElapsedTimer clock;
        clock.start();
        const HttpResult r = http.send("GET", root + "/SELECT", {{"SQL", "SELECT 1"}});
        const qint64 took = clock.elapsed();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, LinkFailure::TimedOut) << r.error.toStdString();
        EXPECT_EQ(r.error, tc.error);
        EXPECT_GE(took, tc.limitMs - 50);
        // Generous for a loaded machine, and still far below what the server would hold on for.
        EXPECT_LT(took, tc.limitMs + 5000) << "the time-out of " << tc.limitMs << " ms was not kept";
    }
}

TEST_F(HttpClientTest, ASlowAnswerThatKeepsMovingIsTakenWhole)
{
    const QByteArray body = randomBytes(4000);
    m_server->setHandler([&](const RecordedRequest&) { return trickling(body, 800, 500); });
    HttpSettings s = settings();
    s.stallTimeoutMs = 2000; // the answer takes longer than that, but is never silent for so long
    HttpClient http(s);
    const HttpResult r = http.send("GET", QString::fromLatin1(m_server->rootUrl()) + "/SELECT", {});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body, body);
}

TEST_F(HttpClientTest, AnInterruptEndsTheWaitAtOnceAndStopsTheNextRequest)
{
    // The stop comes once the laboratory holds the request, while the client waits for its answer.
    m_server->setHandler([this](const RecordedRequest&) {
        m_interrupt = true;
        return failing(Mode::Stall, {}, kStallForever);
    });
    HttpClient http(settings());
    const QString url = QString::fromLatin1(m_server->rootUrl()) + "/SELECT";
    QElapsedTimer clock;
    clock.start();
    HttpResult r = http.send("GET", url, {});
    EXPECT_EQ(r.failure, LinkFailure::Interrupted);
    EXPECT_LT(clock.elapsed(), 5000); // the callback looks at the flag about once a second
    EXPECT_EQ(m_server->requests().size(), 1);

    r = http.send("GET", url, {});
    EXPECT_EQ(r.failure, LinkFailure::Interrupted);
    EXPECT_EQ(m_server->requests().size(), 1);
}

TEST_F(HttpClientTest, RedirectsStayOnHttpsAndOnTheServersOfTheList)
{
    TestHttpsServer plain(TestServerOptions{});
    ASSERT_TRUE(plain.start());
    plain.setHandler([this](const RecordedRequest&) { return reply(200, gzipRowset(oneRow())); });
    const QByteArray root = m_server->rootUrl();
    const QByteArray otherName = "https://localhost:" + QByteArray::number(m_server->port());
    const QString listNamingOther = "BACK=" + QString::fromLatin1(otherName);
    const struct {
        const char* what;
        QByteArray location;
        QString extraListLine;
        bool followed;
        const char* refusal;
    } cases[] = {
        {"same server, absolute", root + kServicePath + "/ANSWER", "", true, ""},
        {"same server, relative", kServicePath + "/ANSWER", "", true, ""},
        {"through a second hop", kServicePath + "/HOP?to=" + kServicePath + "/ANSWER", "", true, ""},
        {"off HTTPS", plain.rootUrl() + kServicePath + "/ANSWER", "", false, "it leaves HTTPS"},
        {"off HTTPS at the second hop", kServicePath + "/HOP?to=" + plain.rootUrl() + kServicePath + "/ANSWER", "",
         false, "it leaves HTTPS"},
        {"off HTTPS to a host the list names", plain.rootUrl() + kServicePath + "/ANSWER",
         "BACK=" + QString::fromLatin1(plain.rootUrl()), false, "it leaves HTTPS"},
        {"to a host the list does not name", otherName + kServicePath + "/ANSWER", "", false,
         "the server list does not name localhost"},
        {"to a host the list names", otherName + kServicePath + "/ANSWER", listNamingOther, true, ""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        QStringList list = {"[INIT]", "MaxAddr=1", "[1]", "MAIN=" + QString::fromLatin1(root),
                            "WEB.SERVICE=" + QString::fromLatin1(kServicePath)};
        if (!tc.extraListLine.isEmpty())
            list.append(tc.extraListLine);
        writeList(list);
        m_server->clearRequests();
        m_server->setHandler([&](const RecordedRequest& rq) {
            if (rq.path.endsWith("/SELECT"))
                return reply(302, {}, {{"Location", tc.location}});
            if (rq.path.endsWith("/HOP"))
                return reply(302, {}, {{"Location", tc.location.mid(tc.location.indexOf("?to=") + 4)}});
            if (rq.path.endsWith("/ANSWER"))
                return reply(200, gzipRowset(oneRow()));
            return CannedReply{};
        });
        plain.clearRequests();
        m_notices.clear();
        RemoteClient& c = client();
        c.remoteQuery("SELECT LABID FROM V", true);
        EXPECT_EQ(c.gotData(), tc.followed);
        EXPECT_TRUE(plain.requests().isEmpty()) << "a request went out over plain HTTP";
        bool answered = false;
        for (const RecordedRequest& r : m_server->requests())
            answered = answered || r.path.endsWith("/ANSWER");
        EXPECT_EQ(answered, tc.followed);
        if (tc.followed) {
            EXPECT_EQ(c.vt().rows.size(), 1);
            continue;
        }
        EXPECT_EQ(c.lastFailure().kind, LinkFailure::RedirectRefused);
        EXPECT_TRUE(c.lastFailure().detail.contains(tc.refusal)) << c.lastFailure().detail.toStdString();
        EXPECT_EQ(m_notices, (Notices{{"Connection Fail", "Try later"}}));
    }
}

TEST_F(HttpClientTest, AnAnswerAboveTheLimitIsRefusedReceivedOrUnpacked)
{
    writeList({"[INIT]", "MaxAddr=1", "[1]", "MAIN=" + QString::fromLatin1(m_server->rootUrl()),
               "WEB.SERVICE=" + QString::fromLatin1(kServicePath)});
    const QByteArray zeros = gzipCompress(QByteArray(64 << 20, '\0'));
    QByteArray bomb; // about a megabyte that unpacks to a gigabyte
    for (int i = 0; i < 16; ++i)
        bomb += zeros;
    const struct {
        const char* what;
        QByteArray body;
        LinkFailure failure;
        const char* detail;
    } cases[] = {
        {"a gzip bomb", bomb, LinkFailure::TooLarge, "the answer unpacks to more than 8 MB"},
        {"a body larger than the limit", randomBytes(9 << 20), LinkFailure::TooLarge, "the answer is larger than 8 MB"},
        {"an answer within it", gzipRowset(oneRow()), LinkFailure::None, ""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        m_server->setHandler([&](const RecordedRequest& rq) {
            return rq.path.endsWith("/SELECT") ? reply(200, tc.body) : CannedReply{};
        });
        RemoteClient& c = client([](RemoteConfig& config) { config.http.maxAnswerBytes = 8 << 20; });
        c.remoteQuery("SELECT 1", true);
        EXPECT_EQ(c.gotData(), tc.failure == LinkFailure::None);
        EXPECT_EQ(c.lastFailure().kind, tc.failure);
        EXPECT_EQ(c.lastFailure().detail, tc.detail);
    }
}
