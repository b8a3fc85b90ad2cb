// The data module's side of the laboratory link: a SELECT comes back as the answer table `vt`,
// a script statement is delivered packed; `gotData` tells callers whether to go on. Failures are
// shown through the notice callback and leave `gotData` false; `lastServer` survives them. Each
// failure is also kept with its kind, so a command can say at the end why the laboratory failed.
#pragma once

#include "remote/HttpClient.h"
#include "remote/Notice.h"
#include "remote/Rowset.h"
#include "remote/ServerDirectory.h"

#include <QString>

namespace tv::remote {

struct RemoteConfig {
    QString dbHost = QStringLiteral("127.0.0.1"); ///< network address in the DB designation host:ORVALIS
    HttpSettings http;
    ServerListConfig servers;
    /// Once the laboratory was out of reach (no connection, silence, a refused certificate, an
    /// interrupt), every later call fails at once instead of waiting for it again: for a client
    /// that serves one operation, such as a command.
    bool stopAfterUnreachable = false;
};

struct RemoteFailure {
    LinkFailure kind = LinkFailure::None;
    QString detail;

    bool failed() const { return kind != LinkFailure::None; }
    /// True for the kinds that mean the laboratory could not be reached at all.
    bool unreachable() const;
    /// One line for the user, e.g. "the laboratory's certificate was refused: ...".
    QString describe() const;
};

class RemoteClient {
public:
    RemoteClient(RemoteConfig config, NoticeFn notice);

    /// Sends a SELECT (trimmed of blanks and control characters); `vt` receives the answer.
    void remoteQuery(const QString& sql, bool forcePick);
    /// Sends one statement, untrimmed and packed.
    void remoteScript(const QString& statement, bool forcePick);

    bool gotData() const { return m_gotData; }
    Rowset& vt() { return m_vt; }
    const Rowset& vt() const { return m_vt; }
    const QString& lastServer() const { return m_lastServer; }
    void setLastServer(const QString& url) { m_lastServer = url; }
    /// Why the last call failed (None after a call that got its data).
    const RemoteFailure& lastFailure() const { return m_lastFailure; }
    /// The first failure of the client's life: the one a command reports.
    const RemoteFailure& firstFailure() const { return m_firstFailure; }

    HttpClient& http() { return m_http; }
    ServerDirectory& servers() { return m_servers; }

private:
    /// Picks a server when asked to or when none is current; false (after the notice) when none answers.
    bool ensureServer(bool forcePick);
    QList<FormField> form(const QByteArray& sql) const;
    /// Records the failure and shows the "Connection Fail" notice (none for an interrupt).
    void failConnection(LinkFailure kind, const QString& detail);
    void recordFailure(LinkFailure kind, const QString& detail);
    /// Starts a call; false when it must fail at once (see `stopAfterUnreachable`).
    bool beginCall();

    QString m_dbHost;
    NoticeFn m_notice;
    HttpClient m_http;
    ServerDirectory m_servers;
    Rowset m_vt;
    QString m_lastServer;
    bool m_gotData = false;
    bool m_stopAfterUnreachable = false;
    RemoteFailure m_lastFailure;
    RemoteFailure m_firstFailure;
};

} // namespace tv::remote
