#include "store/ReportHistory.h"

namespace tv::store {

namespace {

QString channelMark(Channel channel)
{
    return channel == Channel::Reference ? QStringLiteral("'R'") : QStringLiteral("'N'");
}

} // namespace

bool historyKept(Connection& db, bool* kept, QString* error)
{
    const QueryResult found = db.select(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'REPORT_HISTORY' AND RDB$VIEW_BLR IS NULL"));
    if (!found.ok) {
        *error = found.message;
        return false;
    }
    *kept = !found.rows.rows.isEmpty() && found.rows.rows.first().value(0).toInt() > 0;
    return true;
}

StoreResult keepPreviousVersion(Connection& db, Channel channel, const QString& where, const QVariantList& params,
                                const QDateTime& replaced)
{
    const ChannelNames& names = channelNames(channel);
    static const QString columns = QStringLiteral(
        "LABID, GENERICCODE, NAME, SS, SEX, BDATE, AGE, AGEU, ACCOUNT, WDATE, PHYSICIAN, LOCATION, ROOM, EXLABID, "
        "DESCRIPTION, REP_CODE, PROCESS, PRINTED, DBATCH");
    return db.execute(
        QStringLiteral(
            "INSERT INTO REPORT_HISTORY (CHANNEL, %1, HL7, REPLACED) SELECT %2, %1, %3, CAST(? AS TIMESTAMP) "
            "FROM %4 WHERE %5")
            .arg(columns, channelMark(channel), names.carriesHl7 ? QStringLiteral("HL7") : QStringLiteral("NULL"),
                 names.table, where),
        QVariantList{replaced} + params);
}

QueryResult reportVersions(Connection& db, Channel channel, int labId, const QString& genericCode)
{
    bool kept = false;
    QString error;
    if (!historyKept(db, &kept, &error)) return QueryResult{StoreResult::fail(error), {}};
    const QString current =
        QStringLiteral("SELECT PROCESS, PRINTED, CAST(NULL AS TIMESTAMP) AS REPLACED, DBATCH, NAME, DESCRIPTION "
                       "FROM %1 WHERE LABID = ? AND GENERICCODE = ?")
            .arg(channelNames(channel).table);
    if (!kept) return db.select(current, {labId, genericCode});
    return db.select(current + QStringLiteral(" UNION ALL SELECT PROCESS, PRINTED, REPLACED, DBATCH, NAME, "
                                              "DESCRIPTION FROM REPORT_HISTORY WHERE CHANNEL = %1 AND LABID = ? AND "
                                              "GENERICCODE = ? ORDER BY 3 DESC NULLS FIRST, 1 DESC")
                                   .arg(channelMark(channel)),
                     {labId, genericCode, labId, genericCode});
}

QueryResult earlierPrograms(Connection& db, Channel channel, int labId, const QString& genericCode)
{
    bool kept = false;
    QString error;
    if (!historyKept(db, &kept, &error)) return QueryResult{StoreResult::fail(error), {}};
    if (!kept) return QueryResult{};
    return db.select(QStringLiteral("SELECT PROCESS, PRINTED, REPLACED, REP_CODE FROM REPORT_HISTORY WHERE CHANNEL = "
                                    "%1 AND LABID = ? AND GENERICCODE = ? ORDER BY REPLACED DESC, PROCESS DESC")
                         .arg(channelMark(channel)),
                     {labId, genericCode});
}

} // namespace tv::store
