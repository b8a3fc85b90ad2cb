// Print claims: before a program prints an unprinted report it claims it in the store, and only
// the claim's holder prints it. The claim takes the report's row lock, so it is decided against the
// newest committed printed mark: a report another program marked meanwhile is never claimed again.
// Marking the report printed drops its claim in the same transaction; a failed print drops it so
// the report waits for the next run. A claim whose process is gone (same host) or that is older
// than kClaimMinutes (another host, whose processes cannot be asked) counts as left over.
#pragma once

#include "store/Connection.h"
#include "store/ReportChannel.h"

namespace tv::store {

inline constexpr int kClaimMinutes = 30;

enum class ClaimOutcome {
    Claimed, ///< this process holds the report's claim
    Taken,   ///< printed meanwhile, claimed by another program, or the row is busy: leave it
    Gone,    ///< the report is no longer stored
};

struct ClaimResult : StoreResult {
    ClaimOutcome outcome = ClaimOutcome::Taken;
};

/// "host:pid" of this process.
QString claimOwner();

/// Claims the report when it is still unprinted and not claimed by a live holder. Runs in a
/// transaction of its own (the connection must not be in one).
ClaimResult claimReport(Connection& db, Channel channel, int labId, const QString& genericCode);
/// Drops this process's claim on the report; inside the caller's transaction when there is one.
StoreResult releaseClaim(Connection& db, Channel channel, int labId, const QString& genericCode);

} // namespace tv::store
