#include "store/PrintClaim.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <cerrno>
#include <signal.h>
#include <sys/types.h>

namespace tv::store {

namespace {

QString channelCode(Channel channel)
{
    return channel == Channel::Reference ? QStringLiteral("R") : QStringLiteral("N");
}

/// A holder on this host whose process has ended cannot finish its print.
bool holderGone(const QString& owner)
{
    const QString host = owner.section(QLatin1Char(':'), 0, -2);
    bool number = false;
    const qint64 pid = owner.section(QLatin1Char(':'), -1).toLongLong(&number);
    if (host != QSysInfo::machineHostName() || !number || pid <= 0) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

QString claimOwner()
{
    return QSysInfo::machineHostName() + QLatin1Char(':') + QString::number(QCoreApplication::applicationPid());
}

ClaimResult claimReport(Connection& db, Channel channel, int labId, const QString& genericCode)
{
    ClaimResult result;
    if (const StoreResult started = db.beginTransaction(); !started.ok) {
        static_cast<StoreResult&>(result) = started;
        return result;
    }
    const auto leave = [&](ClaimOutcome outcome) {
        db.rollback();
        result.outcome = outcome;
        return result;
    };
    // The row lock orders this claim after any mark another program is committing; a lock it
    // cannot have now means that program is at the report, which is then its own to finish.
    const QueryResult row = db.select(QStringLiteral("SELECT PRINTED FROM %1 WHERE LABID = ? AND GENERICCODE = ? "
                                                     "WITH LOCK")
                                          .arg(channelNames(channel).table),
                                      {labId, genericCode});
    if (!row.ok) return leave(ClaimOutcome::Taken);
    if (row.rows.rows.isEmpty()) return leave(ClaimOutcome::Gone);
    if (!row.rows.rows.first().value(0).isNull()) return leave(ClaimOutcome::Taken);
    const QVariantList key{channelCode(channel), labId, genericCode};
    const QueryResult held = db.select(
        QStringLiteral("SELECT OWNER, CASE WHEN CLAIMED < DATEADD(%1 MINUTE TO CURRENT_TIMESTAMP) THEN 1 ELSE 0 END "
                       "FROM REPORT_CLAIM WHERE CHANNEL = ? AND LABID = ? AND GENERICCODE = ?")
            .arg(-kClaimMinutes),
        key);
    if (!held.ok) {
        db.rollback();
        static_cast<StoreResult&>(result) = held;
        return result;
    }
    if (!held.rows.rows.isEmpty()) {
        const QString owner = held.rows.rows.first().value(0).toString();
        const bool old = held.rows.rows.first().value(1).toInt() == 1;
        if (!old && !holderGone(owner)) return leave(ClaimOutcome::Taken);
        const StoreResult dropped = db.execute(
            QStringLiteral("DELETE FROM REPORT_CLAIM WHERE CHANNEL = ? AND LABID = ? AND GENERICCODE = ?"), key);
        if (!dropped.ok) return leave(ClaimOutcome::Taken);
    }
    const StoreResult inserted = db.execute(QStringLiteral("INSERT INTO REPORT_CLAIM (CHANNEL, LABID, GENERICCODE, "
                                                           "OWNER, CLAIMED) VALUES (?, ?, ?, ?, CURRENT_TIMESTAMP)"),
                                            key + QVariantList{claimOwner()});
    // A key another program inserted first: its claim.
    if (!inserted.ok) return leave(ClaimOutcome::Taken);
    if (const StoreResult committed = db.commit(); !committed.ok) {
        if (db.inTransaction()) db.rollback();
        return leave(ClaimOutcome::Taken);
    }
    result.outcome = ClaimOutcome::Claimed;
    return result;
}

StoreResult releaseClaim(Connection& db, Channel channel, int labId, const QString& genericCode)
{
    return db.execute(QStringLiteral("DELETE FROM REPORT_CLAIM WHERE CHANNEL = ? AND LABID = ? AND GENERICCODE = ? "
                                     "AND OWNER = ?"),
                      {channelCode(channel), labId, genericCode, claimOwner()});
}

} // namespace tv::store
