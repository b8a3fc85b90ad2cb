// The earlier versions of re-released reports. Before a re-release replaces a stored report, the
// stored row (header, program, HL7, release and printed times) is copied to REPORT_HISTORY under
// its key and channel; the store's delete triggers remove a report's versions with it. A store
// that has not yet been through the update step that adds the table keeps no history, and says so.
#pragma once

#include "store/Connection.h"
#include "store/ReportChannel.h"

#include <QDateTime>

namespace tv::store {

/// Whether the store has REPORT_HISTORY; false with `error` set when the catalogue cannot be read.
bool historyKept(Connection& db, bool* kept, QString* error);

/// Copies the rows of the channel's table that `where` selects (with `params`) into the history,
/// stamped as replaced at `replaced`. `where` must name the report's LABID and GENERICCODE.
StoreResult keepPreviousVersion(Connection& db, Channel channel, const QString& where, const QVariantList& params,
                                const QDateTime& replaced);

/// The stored versions of one report, newest first: the current one (REPLACED null) and then its
/// earlier ones. Columns: PROCESS, PRINTED, REPLACED, DBATCH, NAME, DESCRIPTION.
QueryResult reportVersions(Connection& db, Channel channel, int labId, const QString& genericCode);

/// The report texts (REP_CODE) of one report's earlier versions, newest first. Columns: PROCESS,
/// PRINTED, REPLACED, REP_CODE. Empty when the store keeps no history yet.
QueryResult earlierPrograms(Connection& db, Channel channel, int labId, const QString& genericCode);

} // namespace tv::store
