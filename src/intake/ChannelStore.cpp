#include "intake/ChannelStore.h"

#include "remote/Interrupt.h"
#include "store/InTransaction.h"

namespace tv::intake {

namespace {

// Where ACCOUNT stands among the header values.
constexpr int kAccountValue = 6;

// One report through the channel's header and report procedures, once the row was found fit;
// a failure names the report it stopped at.
bool storeReport(store::Connection& db, const store::ChannelNames& names, const ReportRow& row, QString* error)
{
    *error = row.problem;
    if (!error->isEmpty())
        return false;
    if (store::succeeded(db.executeProcedure(names.addPatient, row.header), error) &&
        store::succeeded(db.executeProcedure(names.addReport, row.report), error))
        return true;
    *error = QStringLiteral("report %1 %2: %3").arg(row.header.at(0).toString(), row.header.at(13).toString(), *error);
    return false;
}

} // namespace

StoreOutcome storeChannelRows(store::Connection& db, store::Channel channel, const remote::Rowset& rows,
                              const QDateTime& batch, int account)
{
    const store::ChannelNames& names = store::channelNames(channel);
    StoreOutcome outcome;
    int stored = 0;
    int foreign = 0;
    const ReportColumns columns(rows, names.carriesHl7);
    const bool ok = store::inTransaction(db, &outcome.error, [&](QString* error) {
        for (int row = 0; row < rows.rows.size(); ++row) {
            // A stop asked for while a large answer is stored takes the whole channel back.
            if (remote::processInterrupt().load()) {
                *error = QStringLiteral("interrupted");
                return false;
            }
            const ReportRow report = columns.read(row, batch);
            // Another account's report is another office's patient: its program must not land
            // on one of ours under the same key, nor count as stored.
            if (report.problem.isEmpty() && report.header.at(kAccountValue).toInt() != account) {
                ++foreign;
                continue;
            }
            if (!storeReport(db, names, report, error))
                return false;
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
    ReportRow copy = ReportColumns(rows, names.carriesHl7).read(row, batch, AbsentPrinted::Null);
    if (copy.problem.isEmpty())
        copy.problem = foreignRowProblem(rows, row, account);
    if (!names.carriesHl7)
        copy.report[2] = copy.report.at(2).toString() + QLatin1String("\r\n");
    StoreOutcome outcome;
    const bool ok = store::inTransaction(db, &outcome.error, [&](QString* error) {
        if (!storeReport(db, names, copy, error))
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
    if (!store::succeeded(answer, error))
        return false;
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
