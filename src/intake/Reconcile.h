// The completeness check: the laboratory is asked for the keys and release times of the account's
// reports over a period (no programs), the store is compared with them, and exactly the missing
// or newer releases are fetched by key and stored as one batch in one transaction per channel.
// A since-last download can never see a report released late with a release time before the
// newest one stored, nor one deleted here; this finds both, cheaply enough to run every day.
#pragma once

#include "intake/ResultDownload.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tv::intake {

/// The checked release times: the last `days` calendar days (today included) from 00:00 up to
/// now plus the 15 minutes a "now" window reaches ahead.
struct ReconcilePeriod {
    QDateTime start;
    QDateTime end;
};
ReconcilePeriod reconcilePeriod(const QDateTime& now, int days);

/// One report as the laboratory lists it or the store holds it (wall-clock release time).
struct ReleaseKey {
    int labId = 0;
    QString code; ///< without trailing blanks
    QDateTime process;
};

/// One calendar day of release times: released = stored + fetched + missing.
struct LedgerDay {
    QDate day;
    int released = 0; ///< listed by the laboratory
    int stored = 0;   ///< held here, current, before this check
    int fetched = 0;  ///< brought by this check
    int missing = 0;  ///< neither: the fetch did not bring it
};

struct ChannelReconcile {
    bool answered = false; ///< the laboratory answered the key query
    QList<LedgerDay> days; ///< every day of the period, oldest first
    QList<ReleaseKey> stillMissing;
    /// Reports held here, released within the period, that the laboratory does not list (kept).
    QList<ReleaseKey> notListed;
    int fetched = 0;
    QDateTime batch;               ///< of the fetched reports, when any were
    QString error;                 ///< an unfit answer or a failed store: nothing of the channel was kept
    remote::RemoteFailure failure; ///< why the laboratory did not answer, when it did not

    /// The ledger is whole: the laboratory answered every question and the store took the fetch.
    bool checked() const { return answered && error.isEmpty() && !failure.failed(); }
};

/// Most keys one fetch statement names; more make more statements, stored together.
constexpr int kKeysPerFetch = 100;

/// The key query: LABID, GENERICCODE and PROCESS of the account's releases in the period.
QString releaseKeysStatement(store::Channel channel, const ReconcilePeriod& period, int account);

/// The fetch statements for `keys`, at most `perStatement` keys each, a sample's codes together.
QStringList fetchStatements(store::Channel channel, const QList<ReleaseKey>& keys, int account,
                            int perStatement = kKeysPerFetch);

/// Compares one channel with the laboratory over `period` and fetches what is missing or newer
/// there. A release older at the laboratory than the one stored is never fetched over it.
ChannelReconcile reconcileChannel(IntakeContext& context, store::Channel channel, const ReconcilePeriod& period);

} // namespace tv::intake
