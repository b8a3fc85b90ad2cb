#include "remote/RemoteClient.h"

#include "remote/Gzip.h"
#include "remote/PackScript.h"
#include "text/Cp1252.h"

namespace tv::remote {

namespace {

/// Blanks and control characters at both ends go, as the laboratory expects a bare statement.
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.sliced(begin, end - begin);
}

QString megabytesText(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / double(1 << 20), 0, 'g', 4);
}

} // namespace

bool RemoteFailure::unreachable() const
{
    return kind == LinkFailure::Network || kind == LinkFailure::TimedOut || kind == LinkFailure::Certificate ||
           kind == LinkFailure::Interrupted;
}

QString RemoteFailure::describe() const
{
    switch (kind) {
    case LinkFailure::None:
        return {};
    case LinkFailure::Network:
        return QStringLiteral("the laboratory could not be reached over the network: ") + detail;
    case LinkFailure::TimedOut:
        return QStringLiteral("the laboratory could not be reached in time: ") + detail;
    case LinkFailure::Certificate:
        return QStringLiteral("the laboratory's certificate was refused: ") + detail;
    case LinkFailure::HttpStatus:
        return QStringLiteral("the laboratory refused the request: ") + detail;
    case LinkFailure::RedirectRefused:
    case LinkFailure::TooLarge:
        return QStringLiteral("the laboratory's answer was refused: ") + detail;
    case LinkFailure::BadAnswer:
        return QStringLiteral("the laboratory's answer could not be read: ") + detail;
    case LinkFailure::EmptyAnswer:
        return QStringLiteral("the laboratory sent an empty answer");
    case LinkFailure::Interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}

RemoteClient::RemoteClient(RemoteConfig config, NoticeFn notice)
    : m_dbHost(config.dbHost), m_notice(std::move(notice)), m_http(std::move(config.http)),
      m_servers(std::move(config.servers), m_http, m_notice), m_stopAfterUnreachable(config.stopAfterUnreachable)
{
}

bool RemoteClient::beginCall()
{
    m_gotData = false;
    m_lastFailure = {};
    if (!m_stopAfterUnreachable || !m_firstFailure.unreachable())
        return true;
    failConnection(m_firstFailure.kind, m_firstFailure.detail);
    return false;
}

void RemoteClient::recordFailure(LinkFailure kind, const QString& detail)
{
    m_gotData = false;
    m_lastFailure = {kind, detail};
    if (!m_firstFailure.failed())
        m_firstFailure = m_lastFailure;
}

void RemoteClient::failConnection(LinkFailure kind, const QString& detail)
{
    recordFailure(kind, detail);
    if (kind != LinkFailure::Interrupted)
        m_notice(QStringLiteral("Connection Fail"), QStringLiteral("Try later"));
}

bool RemoteClient::ensureServer(bool forcePick)
{
    if (forcePick || m_lastServer.isEmpty())
        m_lastServer = m_servers.pickServer();
    if (!m_lastServer.isEmpty())
        return true;
    const LinkFailure kind = m_servers.probeFailure();
    if (kind == LinkFailure::None)
        recordFailure(LinkFailure::Network, QStringLiteral("the server list names no server"));
    else
        recordFailure(kind, m_servers.probeError());
    if (kind != LinkFailure::Interrupted)
        m_notice(QStringLiteral("Server unreachable"), QStringLiteral("Check Internet Connection"));
    return false;
}

QList<FormField> RemoteClient::form(const QByteArray& sql) const
{
    return {{"SQL", sql}, {"DB", text::toCp1252(m_dbHost) + ":ORVALIS"}, {"ZIP", "ZIP"}};
}

void RemoteClient::remoteQuery(const QString& sql, bool forcePick)
{
    if (!beginCall() || !ensureServer(forcePick))
        return;
    const HttpResult reply =
        m_http.send("GET", m_lastServer + QStringLiteral("/SELECT"), form(text::toCp1252(trimControls(sql))));
    m_vt.clear();
    if (!reply.ok)
        return failConnection(reply.failure, reply.error);
    if (reply.body.isEmpty())
        return recordFailure(LinkFailure::EmptyAnswer, {}); // no data, and no notice either
    const qint64 limit = m_http.settings().maxAnswerBytes;
    const GunzipResult table = gzipDecompress(reply.body, limit);
    if (table.tooLarge)
        return failConnection(LinkFailure::TooLarge,
                              QStringLiteral("the answer unpacks to more than %1").arg(megabytesText(limit)));
    if (!table.ok)
        return failConnection(LinkFailure::BadAnswer, table.message);
    RowsetReadResult read = readRowsetXml(table.data);
    if (read.status != RowsetStatus::Ok)
        return failConnection(LinkFailure::BadAnswer, read.message);
    m_vt = std::move(read.rowset);
    m_gotData = true;
}

void RemoteClient::remoteScript(const QString& statement, bool forcePick)
{
    if (!beginCall() || !ensureServer(forcePick))
        return;
    const HttpResult reply =
        m_http.send("POST", m_lastServer + QStringLiteral("/SCRIPT"), form(packScript(text::toCp1252(statement))));
    if (!reply.ok)
        return failConnection(reply.failure, reply.error);
    m_gotData = true;
}

} // namespace tv::remote
