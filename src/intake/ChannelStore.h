// Storing one channel's answer in the local store: every row through the channel's header and
// report procedures under one batch stamp, all in one transaction. A failure part-way keeps
// nothing, so the newest stored release never moves past a report that was not stored.
#pragma once

#include "intake/ReportValues.h"
#include "store/Connection.h"
#include "store/ReportChannel.h"

#include <QDateTime>
#include <QString>

namespace tv::intake {

struct StoreOutcome {
    int stored = 0;
    int foreign = 0; ///< rows of another account, never stored
    QString error;   ///< empty on success
};

/// Stores every row of `rows` that belongs to `account`; one row unfit for the store
/// (`reportRowProblem`) fails them all.
StoreOutcome storeChannelRows(store::Connection& db, store::Channel channel, const remote::Rowset& rows,
                              const QDateTime& batch, int account);

/// Stores one requested copy of `account`; a copy's absent PRINTED stays null (unprinted).
StoreOutcome storeRequestedCopy(store::Connection& db, store::Channel channel, const remote::Rowset& rows, int row,
                                const QDateTime& batch, int account);

/// Why a row of another account than `account` is not stored; empty for one of ours.
QString foreignRowProblem(const remote::Rowset& rows, int row, int account);

/// The newest stored release of the channel not after `notAfter`, or an invalid date-time when
/// there is none: one release time the laboratory got wrong, years ahead, must not hold every
/// later since-last window.
bool newestStoredProcess(store::Connection& db, store::Channel channel, const QDateTime& notAfter, QDateTime* newest,
                         QString* error);

/// The newest stored report released after `after`, as "report 5001 CBCD, released 01/01/2030
/// 00:00:00"; empty when there is none.
bool futureStoredRelease(store::Connection& db, store::Channel channel, const QDateTime& after, QString* report,
                         QString* error);

} // namespace tv::intake
