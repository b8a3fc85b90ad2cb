// Which laboratory server to talk to: the candidates of the server list file beside the program
// are probed in order and the first that answers wins. The built-in default list is written only
// when no list exists, so a customer's own list survives any number of failed passes, and a
// second pass is made only when it reads another list than the first.
#pragma once

#include "remote/HttpClient.h"
#include "remote/Notice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tv::remote {

/// Sections of the list read at most, whatever MaxAddr says: a list names two servers.
inline constexpr qint64 kMaxServerSections = 99;

struct ServerListConfig {
    QString path;       ///< the list file: AppFolder + "/SERVERS_DNS_EMP.INI"
    QString primary = QStringLiteral("https://reports1.orvalis.example");  ///< root URLs of the default list
    QString backup = QStringLiteral("https://reports2.orvalis.example");
    QString makerHost = QStringLiteral("http://www.tallyvane.example");
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

class ServerDirectory {
public:
    ServerDirectory(ServerListConfig config, HttpClient& http, NoticeFn notice);

    /// The first answering base URL (root + service path), or empty after the notice.
    QString pickServer();
    void loadServerCandidates(const QString& key);
    QString probeServerCandidates();
    /// True when the probe request to `baseUrl` + "/ack" completed with a status below 400.
    bool ackServer(const QString& baseUrl);
    /// Writes the default list when the file does not exist; false when that write failed.
    bool writeDefaultServerList();

    const QStringList& serverCandidates() const { return m_candidates; }
    const QString& servicePath() const { return m_servicePath; }
    /// The hosts of every address the list read last names (MAIN, BACK, NODE...).
    const QStringList& namedHosts() const { return m_namedHosts; }
    const ServerListConfig& config() const { return m_config; }
    /// Why the last probe that failed failed (None when the list named no server).
    LinkFailure probeFailure() const { return m_probeFailure; }
    const QString& probeError() const { return m_probeError; }

private:
    ServerListConfig m_config;
    HttpClient& m_http;
    NoticeFn m_notice;
    QStringList m_candidates;
    QString m_servicePath;
    QStringList m_namedHosts;
    LinkFailure m_probeFailure = LinkFailure::None;
    QString m_probeError;
};

} // namespace tv::remote
