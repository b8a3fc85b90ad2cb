#include "intake/Reconcile.h"

#include "intake/ChannelStore.h"
#include "intake/ReportValues.h"
#include "store/InTransaction.h"
#include "store/SqlLiteral.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <tuple>

namespace tv::intake {

namespace {

using Key = std::pair<int, QString>;

QString withoutTrailingBlanks(QString code)
{
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    return code;
}

// Moments are compared as wall-clock readings, whatever zone a reader gave them.
QDateTime wallClock(const QDateTime& moment)
{
    return moment.isValid() ? QDateTime(moment.date(), moment.time(), Qt::UTC) : QDateTime();
}

// The laboratory's list, newest release per key; false with `error` for a row without a key or
// a release time, since nothing sound can be compared with it.
bool readListedKeys(const remote::Rowset& rows, QHash<Key, QDateTime>* listed, QString* error)
{
    for (const char* column : {"LABID", "GENERICCODE", "PROCESS"}) {
        if (rows.fieldIndex(QLatin1String(column)) < 0) {
            *error = QStringLiteral("the laboratory's answer has no column %1").arg(QLatin1String(column));
            return false;
        }
    }
    for (int row = 0; row < rows.rows.size(); ++row) {
        const QVariant labId = rows.value(row, QStringLiteral("LABID"));
        const std::optional<int> number = store::readWholeNumber(labId.toString());
        const QString code = withoutTrailingBlanks(textValue(rows, row, QStringLiteral("GENERICCODE")).trimmed());
        const QVariant process = rows.value(row, QStringLiteral("PROCESS"));
        const QDateTime moment = wallClock(process.toDateTime());
        if (!number || *number == 0 || code.isEmpty() || !moment.isValid()) {
            *error = QStringLiteral("the laboratory's answer, row %1, has no LABID, GENERICCODE or PROCESS "
                                    "that reads as one")
                         .arg(row + 1);
            return false;
        }
        QDateTime& newest = (*listed)[{*number, code}];
        if (!newest.isValid() || newest < moment) newest = moment;
    }
    return true;
}

bool readStoredKeys(store::Connection& db, store::Channel channel, QHash<Key, QDateTime>* stored, QString* error)
{
    const store::QueryResult answer =
        db.select(QStringLiteral("SELECT LABID, GENERICCODE, PROCESS FROM %1").arg(store::channelNames(channel).table));
    if (!store::succeeded(answer, error)) return false;
    for (const QVariantList& row : answer.rows.rows)
        stored->insert({row.value(0).toInt(), withoutTrailingBlanks(row.value(1).toString())},
                       wallClock(row.value(2).toDateTime()));
    return true;
}

// Current here: stored with the listed release or a later one.
bool isCurrent(const QHash<Key, QDateTime>& stored, const Key& key, const QDateTime& listed)
{
    const auto found = stored.constFind(key);
    return found != stored.constEnd() && found->isValid() && *found >= listed;
}

// Appends `part` to `all`; false when the columns differ, which no two answers of one view should.
bool appendRows(remote::Rowset* all, const remote::Rowset& part, QString* error)
{
    if (all->fields.isEmpty() && all->rows.isEmpty()) {
        *all = part;
        return true;
    }
    bool same = all->fields.size() == part.fields.size();
    for (qsizetype i = 0; same && i < part.fields.size(); ++i)
        same = all->fields[i].name.compare(part.fields[i].name, Qt::CaseInsensitive) == 0;
    if (!same) {
        *error = QStringLiteral("the laboratory answered the fetches with different columns");
        return false;
    }
    all->rows += part.rows;
    return true;
}

} // namespace

ReconcilePeriod reconcilePeriod(const QDateTime& now, int days)
{
    return {QDateTime(now.date().addDays(1 - days), QTime(0, 0)), now.addSecs(kAheadSeconds)};
}

QString releaseKeysStatement(store::Channel channel, const ReconcilePeriod& period, int account)
{
    return QStringLiteral(
               "SELECT LABID, GENERICCODE, PROCESS FROM %1 WHERE (PROCESS BETWEEN %2 AND %3) AND (ACCOUNT=%4)")
        .arg(store::channelNames(channel).remoteView, store::sqlDateTime(period.start), store::sqlDateTime(period.end),
             QString::number(account));
}

QStringList fetchStatements(store::Channel channel, const QList<ReleaseKey>& keys, int account, int perStatement)
{
    // A sample's codes go together: "(R.LABID=5001 AND R.GENERICCODE IN ('CBCD','CMP14'))".
    QMap<int, QStringList> codes;
    for (const ReleaseKey& key : keys)
        codes[key.labId].append(store::quoteSql(key.code));
    QStringList statements;
    QStringList terms;
    int counted = 0;
    const auto flush = [&] {
        if (terms.isEmpty()) return;
        statements << QStringLiteral("SELECT * FROM %1 R WHERE (R.ACCOUNT=%2) AND (%3)")
                          .arg(store::channelNames(channel).remoteView, QString::number(account),
                               terms.join(QLatin1String(" OR ")));
        terms.clear();
        counted = 0;
    };
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        for (qsizetype from = 0; from < it.value().size();) {
            if (counted >= perStatement) flush();
            const qsizetype take = qMin<qsizetype>(it.value().size() - from, perStatement - counted);
            terms << QStringLiteral("(R.LABID=%1 AND R.GENERICCODE IN (%2))")
                         .arg(QString::number(it.key()), it.value().mid(from, take).join(QLatin1Char(',')));
            counted += int(take);
            from += take;
        }
    }
    flush();
    return statements;
}

ChannelReconcile reconcileChannel(IntakeContext& c, store::Channel channel, const ReconcilePeriod& period)
{
    ChannelReconcile result;
    c.remote.remoteQuery(releaseKeysStatement(channel, period, c.account), true);
    // An empty body counts as no answer here: a list of nothing would claim every stored report withdrawn.
    if (!c.remote.gotData()) {
        result.failure = c.remote.lastFailure();
        return result;
    }
    result.answered = true;
    QHash<Key, QDateTime> listed, before;
    if (!readListedKeys(c.remote.vt(), &listed, &result.error)) return result;
    if (!readStoredKeys(c.db, channel, &before, &result.error)) return result;

    QList<ReleaseKey> wanted;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        if (!isCurrent(before, it.key(), it.value())) wanted.append({it.key().first, it.key().second, it.value()});

    std::sort(wanted.begin(), wanted.end(), [](const ReleaseKey& a, const ReleaseKey& b) {
        return std::tie(a.labId, a.code) < std::tie(b.labId, b.code);
    });
    QHash<Key, QDateTime> after = before;
    if (!wanted.isEmpty()) {
        remote::Rowset fetched;
        for (const QString& statement : fetchStatements(channel, wanted, c.account)) {
            c.remote.remoteQuery(statement, false);
            if (!c.remote.gotData()) {
                // Nothing of the channel is stored when a part of its answer is missing.
                result.failure = c.remote.lastFailure();
                return result;
            }
            if (!appendRows(&fetched, c.remote.vt(), &result.error)) return result;
        }
        result.batch = c.now();
        const StoreOutcome outcome = storeChannelRows(c.db, channel, fetched, result.batch, c.account);
        if (!outcome.error.isEmpty()) {
            result.error = outcome.error;
            return result;
        }
        after.clear();
        if (!readStoredKeys(c.db, channel, &after, &result.error)) return result;
    }

    QMap<QDate, LedgerDay> days;
    for (QDate day = period.start.date(); day <= period.end.date(); day = day.addDays(1))
        days[day].day = day;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        LedgerDay& day = days[it.value().date()];
        day.day = it.value().date();
        ++day.released;
        if (isCurrent(before, it.key(), it.value())) {
            ++day.stored;
        } else if (isCurrent(after, it.key(), it.value())) {
            ++day.fetched;
            ++result.fetched;
        } else {
            ++day.missing;
            result.stillMissing.append({it.key().first, it.key().second, it.value()});
        }
    }
    result.days = days.values();
    const QDateTime start = wallClock(period.start), end = wallClock(period.end);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() >= start && it.value() <= end && !listed.contains(it.key()))
            result.notListed.append({it.key().first, it.key().second, it.value()});
    const auto byRelease = [](const ReleaseKey& a, const ReleaseKey& b) {
        return std::tie(a.process, a.labId, a.code) < std::tie(b.process, b.labId, b.code);
    };
    std::sort(result.stillMissing.begin(), result.stillMissing.end(), byRelease);
    std::sort(result.notListed.begin(), result.notListed.end(), byRelease);
    if (result.fetched == 0) result.batch = QDateTime();
    return result;
}

} // namespace tv::intake
