#include "remote/HttpClient.h"

#include "remote/Interrupt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QUrl>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <thread>

namespace tv::remote {

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; Clever Internet Suite 6.2)";
constexpr char kUser[] = "WebDAV";
constexpr int kMaxRedirects = 15;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Receiver {
    QByteArray body;
    qint64 limit = 0;
    bool overLimit = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto* receiver = static_cast<Receiver*>(target);
    const size_t n = size * count;
    if (qint64(receiver->body.size()) + qint64(n) > receiver->limit) {
        receiver->overLimit = true;
        return 0; // ends the transfer as a write error
    }
    receiver->body.append(data, qsizetype(n));
    return n;
}

/// Watches a transfer between its bytes: an interrupt ends it, and so does silence once connected.
/// libcurl's own low-speed check averages over several seconds, so a burst followed by silence
/// would hold on for that long; this one counts from the last byte in either direction.
struct Watch {
    CURL* curl = nullptr;
    const std::atomic<bool>* interrupt = nullptr;
    std::chrono::milliseconds stall{0};
    CURLINFO connectedInfo = CURLINFO_APPCONNECT_TIME_T;
    bool connected = false;
    bool stalled = false;
    curl_off_t down = 0;
    curl_off_t up = 0;
    std::chrono::steady_clock::time_point lastMove;
};

int watchTransfer(void* target, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* watch = static_cast<Watch*>(target);
    if (watch->interrupt->load())
        return 1;
    const auto now = std::chrono::steady_clock::now();
    if (!watch->connected) {
        curl_off_t connectedAt = 0;
        curl_easy_getinfo(watch->curl, watch->connectedInfo, &connectedAt);
        watch->connected = connectedAt > 0;
    } else if (down == watch->down && up == watch->up) {
        watch->stalled = now - watch->lastMove >= watch->stall;
        return watch->stalled ? 1 : 0;
    }
    watch->down = down;
    watch->up = up;
    watch->lastMove = now;
    return 0;
}

QString secondsText(qint64 ms)
{
    return QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'g', 4);
}

QString megabytesText(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / double(1 << 20), 0, 'g', 4);
}

bool isCertificateError(CURLcode rc)
{
    return rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE || rc == CURLE_SSL_ISSUER_ERROR ||
           rc == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

/// Why a redirect to `target` is refused; empty when it stays on HTTPS and on `origin` or a
/// host the server list names.
QString refusedRedirect(const QString& origin, const QString& target, const QStringList& allowedHosts)
{
    const QUrl url(target);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("a redirect to %1 was refused: it leaves HTTPS").arg(target);
    const QString host = url.host();
    if (host.compare(origin, Qt::CaseInsensitive) == 0)
        return {};
    for (const QString& allowed : allowedHosts) {
        if (host.compare(allowed, Qt::CaseInsensitive) == 0)
            return {};
    }
    return QStringLiteral("a redirect to %1 was refused: the server list does not name %2").arg(target, host);
}

struct EasyHandle {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    ~EasyHandle()
    {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
};

/// The system's CA bundle followed by the extra CA: setting a CA file alone would replace the system's.
bool trustedCaBlob(CURL* curl, const QString& extraCaFile, QByteArray* blob, QString* error)
{
    char* defaultBundle = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CAINFO, &defaultBundle);
    if (defaultBundle) {
        QFile system(QString::fromLocal8Bit(defaultBundle));
        if (system.open(QIODevice::ReadOnly))
            *blob = system.readAll() + '\n';
    }
    QFile extra(extraCaFile);
    if (!extra.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the trusted CA file %1: %2").arg(extraCaFile, extra.errorString());
        return false;
    }
    blob->append(extra.readAll());
    return true;
}

} // namespace

/// The cookie store shared by every request of one client; locked because a nested wait may start
/// a second transfer while the first is still running.
struct HttpClient::Cookies {
    CURLSH* share = curl_share_init();
    std::mutex mutex;

    Cookies()
    {
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data, curl_lock_access, void* self) {
            static_cast<Cookies*>(self)->mutex.lock();
        });
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data, void* self) {
            static_cast<Cookies*>(self)->mutex.unlock();
        });
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    }
    ~Cookies() { curl_share_cleanup(share); }
};

HttpClient::HttpClient(HttpSettings settings) : m_settings(std::move(settings))
{
    initCurlOnce();
    m_cookies = std::make_unique<Cookies>();
}

HttpClient::~HttpClient() = default;

HttpResult HttpClient::send(const QByteArray& method, const QString& url, const QList<FormField>& fields)
{
    const QByteArray body = formEncode(fields);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return perform(method, url, body);
    HttpResult result;
    QEventLoop loop;
    std::thread worker([&] {
        result = perform(method, url, body);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}

bool HttpClient::interrupted() const
{
    return (m_settings.interrupt ? *m_settings.interrupt : processInterrupt()).load();
}

HttpResult HttpClient::perform(QByteArray method, QString url, QByteArray body) const
{
    const QString origin = QUrl(url).host();
    for (int hop = 0;; ++hop) {
        QString redirect;
        HttpResult result = performOnce(method, url, body, &redirect);
        // A server may refuse a digest answer whose nonce it gave two clients at once or has
        // dropped; it did nothing with the request, so one fresh handshake is safe to ask for.
        if (result.status == 401 && !interrupted()) result = performOnce(method, url, body, &redirect);
        if (redirect.isEmpty())
            return result;
        result = HttpResult{};
        result.failure = LinkFailure::RedirectRefused;
        if (hop == kMaxRedirects) {
            result.error = QStringLiteral("more than %1 redirects").arg(kMaxRedirects);
            return result;
        }
        result.error = refusedRedirect(origin, redirect, m_settings.redirectHosts);
        if (!result.error.isEmpty())
            return result;
        // As browsers do: only 307 and 308 repeat the request as it was.
        if (result.status != 307 && result.status != 308) {
            method = "GET";
            body.clear();
        }
        url = redirect;
    }
}

HttpResult HttpClient::performOnce(const QByteArray& method, const QString& url, const QByteArray& body,
                                   QString* redirect) const
{
    HttpResult result;
    if (interrupted()) {
        result.failure = LinkFailure::Interrupted;
        result.error = QStringLiteral("interrupted");
        return result;
    }
    EasyHandle h;
    CURL* c = h.curl;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray proxyHost = m_settings.proxy.server.trimmed().toUtf8();
    const QByteArray proxyUser = m_settings.proxy.user.toUtf8();
    const QByteArray proxyPassword = m_settings.proxy.password.toUtf8();

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    h.headers = curl_slist_append(h.headers, "Accept: */*");
    h.headers = curl_slist_append(h.headers, "Content-Type: application/x-www-form-urlencoded");
    h.headers = curl_slist_append(h.headers, "Expect:"); // the body goes at once, no 100-continue round
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
    if (method == "GET" && body.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        if (method != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SHARE, m_cookies->share);
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, ""); // cookie engine on, nothing read from disk
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    curl_easy_setopt(c, CURLOPT_USERNAME, kUser);
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(m_settings.timeoutMs));
    const bool tls = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    Watch watch;
    watch.curl = c;
    watch.interrupt = m_settings.interrupt ? m_settings.interrupt : &processInterrupt();
    watch.stall = std::chrono::milliseconds(m_settings.stallTimeoutMs);
    watch.connectedInfo = tls ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T;
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watchTransfer);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);
    // Also wakes the transfer up every second while nothing arrives, for the watch above.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, qMax(1L, long((m_settings.stallTimeoutMs + 999) / 1000)));
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, m_settings.verifyTls ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, m_settings.verifyTls ? 2L : 0L);
    QByteArray caBlob;
    if (m_settings.verifyTls && !m_settings.caFile.isEmpty()) {
        if (!trustedCaBlob(c, m_settings.caFile, &caBlob, &result.error)) {
            result.failure = LinkFailure::Certificate;
            return result;
        }
        curl_blob blob{caBlob.data(), size_t(caBlob.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(c, CURLOPT_PROXY, proxyHost.constData()); // "" also ignores proxies of the environment
    if (!proxyHost.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXYPORT, long(m_settings.proxy.port));
        curl_easy_setopt(c, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
    }
    Receiver receiver;
    receiver.limit = m_settings.maxAnswerBytes;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiver);

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    if (rc == CURLE_OK && status >= 300 && status < 400 && status != 304) {
        char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (location) {
            *redirect = QString::fromUtf8(location);
            return result;
        }
    }
    if (rc == CURLE_OK) {
        result.ok = status > 0 && status < 400;
        if (result.ok) {
            result.body = std::move(receiver.body);
        } else {
            result.failure = LinkFailure::HttpStatus;
            result.error = QStringLiteral("HTTP status %1").arg(status);
        }
        return result;
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK && !watch.stalled) {
        result.failure = LinkFailure::Interrupted;
        result.error = QStringLiteral("interrupted");
    } else if (receiver.overLimit) {
        result.failure = LinkFailure::TooLarge;
        result.error = QStringLiteral("the answer is larger than %1").arg(megabytesText(m_settings.maxAnswerBytes));
    } else if (rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_ABORTED_BY_CALLBACK) {
        result.failure = LinkFailure::TimedOut;
        curl_off_t connected = 0;
        curl_off_t total = 0;
        curl_easy_getinfo(c, watch.connectedInfo, &connected);
        curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &total);
        if (connected == 0)
            result.error = QStringLiteral("no connection within %1").arg(secondsText(m_settings.connectTimeoutMs));
        else if (!watch.stalled && total / 1000 + 100 >= m_settings.timeoutMs)
            result.error = QStringLiteral("no complete answer within %1").arg(secondsText(m_settings.timeoutMs));
        else
            result.error = QStringLiteral("nothing arrived for %1").arg(secondsText(m_settings.stallTimeoutMs));
    } else {
        result.failure = isCertificateError(rc) ? LinkFailure::Certificate : LinkFailure::Network;
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
    }
    return result;
}

} // namespace tv::remote
