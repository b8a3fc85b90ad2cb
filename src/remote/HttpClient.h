// The laboratory link's HTTP client on libcurl: one form request per call, a fresh connection
// each time, cookies kept for the client's life, HTTP authentication answered on a challenge.
// The transfer runs on a worker thread while the caller waits in a local event loop that keeps
// windows painting (user input excluded); without a Qt application it simply runs in place.
// A laboratory that stops answering costs seconds, not minutes: connecting and silence have
// their own short limits, while a slow transfer that still moves may use the whole request's.
// Redirects are followed by hand so that each target is checked before anything goes to it.
#pragma once

#include "remote/FormEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

namespace tv::remote {

struct ProxyConfig {
    QString server; ///< empty: no proxy
    QString user;
    QString password;
    int port = 8080;
};

/// The largest answer taken, as received and once unpacked: ten times a heavy week's answer
/// (10,000 reports make 42 MB of table), still far below what a desktop can hold as rows.
inline constexpr qint64 kDefaultMaxAnswerBytes = qint64(512) << 20;

struct HttpSettings {
    QString password = QStringLiteral("portal!quinceleaf361"); ///< of the user "WebDAV", sent when challenged
    QString caFile;               ///< an extra trusted CA (PEM), added to the system's bundle
    bool verifyTls = true;        ///< false only on an explicit request of the installation
    int connectTimeoutMs = 15000; ///< name lookup, TCP and TLS handshakes
    int stallTimeoutMs = 30000;   ///< longest silence once connected (checked in whole seconds)
    int timeoutMs = 600000;       ///< whole request, from connecting to the last byte
    qint64 maxAnswerBytes = kDefaultMaxAnswerBytes;
    QStringList redirectHosts;                    ///< hosts a redirect may lead to besides the request's own
    const std::atomic<bool>* interrupt = nullptr; ///< when set, the transfer ends; null: the process's flag
    ProxyConfig proxy;
};

/// Why a request failed, in the terms the user can act on.
enum class LinkFailure {
    None,
    Network,         ///< no connection, a dropped one, a TLS handshake that failed
    TimedOut,        ///< no connection in time, a silent laboratory, a request over its whole limit
    Certificate,     ///< the laboratory's certificate was not trusted
    HttpStatus,      ///< an answer with status 400 or above
    RedirectRefused, ///< a redirect off HTTPS or to a host the server list does not name
    TooLarge,        ///< an answer above the limit
    BadAnswer,       ///< not gzip, or no readable table
    EmptyAnswer,     ///< a query answered with no bytes at all
    Interrupted,     ///< the user asked to stop
};

struct HttpResult {
    bool ok = false; ///< completed with a status below 400
    int status = 0;  ///< 0 when no HTTP answer arrived
    QByteArray body;
    QString error; ///< why it failed, one line for the user
    LinkFailure failure = LinkFailure::None;
};

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpSettings& settings() { return m_settings; }
    const HttpSettings& settings() const { return m_settings; }

    /// Sends `fields` as a form body with `method` ("GET" or "POST") to `url` and waits for the answer.
    HttpResult send(const QByteArray& method, const QString& url, const QList<FormField>& fields);

    struct Cookies;

private:
    HttpResult perform(QByteArray method, QString url, QByteArray body) const;
    HttpResult performOnce(const QByteArray& method, const QString& url, const QByteArray& body,
                           QString* redirect) const;
    bool interrupted() const;

    HttpSettings m_settings;
    std::unique_ptr<Cookies> m_cookies;
};

} // namespace tv::remote
