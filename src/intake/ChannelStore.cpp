#include "intake/ChannelStore.h"

#include "remote/Interrupt.h"
#include "store/InTransaction.h"
#include "store/ReportHistory.h"

#include <QSet>
#include <QStringList>

namespace tv::intake {

namespace {

// Where ACCOUNT stands among the header values.
constexpr int kAccountValue = 6;

// False, naming the key, when an earlier row of the answer had the same one. The store compares
// codes without their trailing blanks.
bool firstOfItsKey(const ReportRow& row, QSet<std::pair<int, QString>>* keys, QString* error)
{
    QString code = row.header.at(13).toString();
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    const std::pair<int, QString> key{row.header.at(0).toInt(), code};
    if (keys->contains(key)) {
        *error = QStringLiteral("the answer holds report %1 %2 twice").arg(key.first).arg(key.second);
        return false;
    }
    keys->insert(key);
    return true;
}

// Header columns a report may change at the laboratory, with their places among the header values.
struct HeaderColumn {
    const char* name;
    int value;
};
const HeaderColumn kChangeableHeader[] = {
    {"NAME", 1},      {"SEX", 2},       {"BDATE", 3}, {"AGE", 4},      {"AGEU", 5},         {"WDATE", 7},
    {"PHYSICIAN", 9}, {"LOCATION", 10}, {"ROOM", 11}, {"EXLABID", 12}, {"DESCRIPTION", 14}, {"SS", 15},
};
constexpr int kProcessValue = 8;
constexpr int kBatchValue = 17;

// Where one channel's reports go, and whether the store keeps the versions a re-release replaces.
struct StoreTarget {
    store::Channel channel;
    const store::ChannelNames& names;
    bool keepHistory = false;
};

// Keeps the stored rows `where` selects as earlier versions, before a re-release replaces them.
bool keepReplaced(store::Connection& db, const StoreTarget& target, const QString& where, const QVariantList& params,
                  const QVariant& replaced, QString* error)
{
    return !target.keepHistory ||
           store::succeeded(store::keepPreviousVersion(db, target.channel, where, params, replaced.toDateTime()), error);
}

// The header procedure keeps a report whose release time did not change, and the report procedure
// then replaced its program anyway: a corrected report stayed "printed" with its old header. A
// report stored under the same release but with another header or program becomes a re-release
// here, header and program together, before the procedures see it.
bool storeChangedAsReRelease(store::Connection& db, const StoreTarget& target, const ReportRow& row, QString* error)
{
    const store::ChannelNames& names = target.names;
    QStringList sets, differs;
    QVariantList setValues, differValues;
    for (const HeaderColumn& column : kChangeableHeader) {
        sets << QStringLiteral("%1=?").arg(QLatin1String(column.name));
        differs << QStringLiteral("%1 IS DISTINCT FROM ?").arg(QLatin1String(column.name));
        setValues << row.header.at(column.value);
        differValues << row.header.at(column.value);
    }
    // A requested copy's program carries one more line end than the download's: no change.
    QString program = row.report.at(2).toString();
    if (program.endsWith(QLatin1String("\r\n"))) program.chop(2);
    sets << QStringLiteral("REP_CODE=?");
    setValues << row.report.at(2);
    differs << QStringLiteral("(REP_CODE IS DISTINCT FROM ? AND REP_CODE IS DISTINCT FROM ?)");
    differValues << program << program + QLatin1String("\r\n");
    if (names.carriesHl7) {
        sets << QStringLiteral("HL7=?");
        setValues << row.report.at(3);
        differs << QStringLiteral("HL7 IS DISTINCT FROM ?");
        differValues << row.report.at(3);
    }
    const QString where = QStringLiteral("LABID=? AND GENERICCODE=? AND PROCESS=? AND (%1)")
                              .arg(differs.join(QLatin1String(" OR ")));
    const QVariantList whereValues =
        QVariantList{row.header.at(0), row.header.at(13), row.header.at(kProcessValue)} + differValues;
    if (!keepReplaced(db, target, where, whereValues, row.header.at(kBatchValue), error)) return false;
    const QString sql = QStringLiteral("UPDATE %1 SET %2, DBATCH=?, DSTATUS='U', PRINTED=NULL WHERE %3")
                            .arg(names.table, sets.join(QLatin1String(", ")), where);
    return store::succeeded(db.execute(sql, setValues + QVariantList{row.header.at(kBatchValue)} + whereValues),
                            error);
}

// One report through the channel's header and report procedures. A report stored under the same
// release that now holds this header and program is not written again: the procedures would only
// repeat it, and every write holds the row against a print run on another workstation.
bool storeCurrentReport(store::Connection& db, const StoreTarget& target, const ReportRow& row, QString* error)
{
    const store::ChannelNames& names = target.names;
    if (!storeChangedAsReRelease(db, target, row, error))
        return false;
    const store::QueryResult current =
        db.select(QStringLiteral("SELECT COUNT(*), COUNT(CASE WHEN PROCESS=? THEN 1 END) FROM %1 "
                                 "WHERE LABID=? AND GENERICCODE=?")
                      .arg(names.table),
                  {row.header.at(kProcessValue), row.header.at(0), row.header.at(13)});
    if (!store::succeeded(current, error))
        return false;
    const QVariantList counts = current.rows.rows.value(0);
    if (counts.value(1).toInt() > 0)
        return true;
    // The header procedure replaces a stored report whose release time differs.
    if (counts.value(0).toInt() > 0 &&
        !keepReplaced(db, target, QStringLiteral("LABID=? AND GENERICCODE=? AND PROCESS IS DISTINCT FROM ?"),
                      {row.header.at(0), row.header.at(13), row.header.at(kProcessValue)}, row.header.at(kBatchValue),
                      error))
        return false;
    return store::succeeded(db.executeProcedure(names.addPatient, row.header), error) &&
           store::succeeded(db.executeProcedure(names.addReport, row.report), error);
}

// A report once the row was found fit; a failure names the report it stopped at.
bool storeReport(store::Connection& db, const StoreTarget& target, const ReportRow& row, QString* error)
{
    *error = row.problem;
    if (!error->isEmpty())
        return false;
    if (storeCurrentReport(db, target, row, error))
        return true;
    *error = QStringLiteral("report %1 %2: %3").arg(row.header.at(0).toString(), row.header.at(13).toString(), *error);
    return false;
}

} // namespace

StoreOutcome storeChannelRows(store::Connection& db, store::Channel channel, const remote::Rowset& rows,
                              const QDateTime& batch, int account)
{
    StoreOutcome outcome;
    StoreTarget target{channel, store::channelNames(channel)};
    if (!store::historyKept(db, &target.keepHistory, &outcome.error)) return outcome;
    int stored = 0;
    int foreign = 0;
    QSet<std::pair<int, QString>> keys;
    const ReportColumns columns(rows, target.names.carriesHl7);
    const bool ok = store::inTransaction(db, &outcome.error, [&](QString* error) {
        for (int row = 0; row < rows.rows.size(); ++row) {
            // A stop asked for while a large answer is stored takes the whole channel back.
            if (remote::processInterrupt().load()) {
                *error = QStringLiteral("interrupted");
                return false;
            }
            const ReportRow report = columns.read(row, batch);
            // Two rows under one key would store one patient's header with the other's program.
            if (report.problem.isEmpty() && !firstOfItsKey(report, &keys, error)) return false;
            // Another account's report is another office's patient: its program must not land
            // on one of ours under the same key, nor count as stored.
            if (report.problem.isEmpty() && report.header.at(kAccountValue).toInt() != account) {
                ++foreign;
                continue;
            }
            if (!storeReport(db, target, report, error)) return false;
            ++stored;
        }
        return true;
    });
    outcome.stored = ok ? stored : 0;
    outcome.foreign = foreign;
    return outcome;
}

QString foreignRowProblem(const remote::Rowset& rows, int row, int account)
{
    const int owner = integerValue(rows, row, QStringLiteral("ACCOUNT"));
    return owner == account ? QString()
                            : QStringLiteral("report %1 %2 belongs to account %3, not to %4")
                                  .arg(textValue(rows, row, QStringLiteral("LABID")),
                                       textValue(rows, row, QStringLiteral("GENERICCODE")))
                                  .arg(owner)
                                  .arg(account);
}

StoreOutcome storeRequestedCopy(store::Connection& db, store::Channel channel, const remote::Rowset& rows, int row,
                                const QDateTime& batch, int account)
{
    const store::ChannelNames& names = store::channelNames(channel);
    StoreOutcome outcome;
    StoreTarget target{channel, names};
    if (!store::historyKept(db, &target.keepHistory, &outcome.error)) return outcome;
    ReportRow copy = ReportColumns(rows, names.carriesHl7).read(row, batch, AbsentPrinted::Null);
    if (copy.problem.isEmpty()) copy.problem = foreignRowProblem(rows, row, account);
    if (!names.carriesHl7)
        copy.report[2] = copy.report.at(2).toString() + QLatin1String("\r\n");
    const bool ok = store::inTransaction(db, &outcome.error, [&](QString* error) {
        if (!storeReport(db, target, copy, error))
            return false;
        // The reference channel sets no printed time.
        return names.carriesHl7 ||
               store::succeeded(db.execute(QStringLiteral("UPDATE %1 SET PRINTED=? WHERE LABID=? and GENERICCODE=?")
                                               .arg(names.table),
                                           {copy.header.at(16), copy.header.at(0), copy.header.at(13)}),
                                error);
    });
    outcome.stored = ok ? 1 : 0;
    return outcome;
}

bool newestStoredProcess(store::Connection& db, store::Channel channel, const QDateTime& notAfter, QDateTime* newest,
                         QString* error)
{
    const store::QueryResult answer =
        db.select(QStringLiteral("select max(process) as aMaxDate from %1 where process <= ?")
                      .arg(store::channelNames(channel).table),
                  {notAfter});
    if (!store::succeeded(answer, error))
        return false;
    const QVariant value = answer.rows.rows.isEmpty() ? QVariant() : answer.rows.rows.first().value(0);
    *newest = value.isNull() ? QDateTime() : value.toDateTime();
    return true;
}

bool futureStoredRelease(store::Connection& db, store::Channel channel, const QDateTime& after, QString* report,
                         QString* error)
{
    const store::QueryResult answer =
        db.select(QStringLiteral("select first 1 LABID, GENERICCODE, PROCESS from %1 where process > ? "
                                 "order by process desc")
                      .arg(store::channelNames(channel).table),
                  {after});
    if (!store::succeeded(answer, error)) return false;
    report->clear();
    if (!answer.rows.rows.isEmpty()) {
        const QVariantList& row = answer.rows.rows.first();
        *report = QStringLiteral("report %1 %2, released %3")
                      .arg(row.value(0).toString(), row.value(1).toString(),
                           row.value(2).toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
    }
    return true;
}

} // namespace tv::intake
