#include "store/ReportList.h"

#include <utility>

namespace tv::store {

ReportProgram readReportProgram(Connection& db, Channel channel, int labId, const QString& genericCode)
{
    ReportProgram program;
    const QueryResult found = db.select(reportProgramSql(channel), {labId, genericCode});
    if (!found.ok) {
        static_cast<StoreResult&>(program) = found;
        return program;
    }
    if (found.rows.rows.size() != 1) {
        // No guess between two stored programs of one key: either could be the wrong patient's.
        const QString what = found.rows.rows.isEmpty() ? QStringLiteral("is no longer stored")
                                                       : QStringLiteral("is stored more than once");
        static_cast<StoreResult&>(program) =
            StoreResult::fail(QStringLiteral("The report %1 %2 %3.").arg(labId).arg(genericCode, what));
        return program;
    }
    program.code = found.rows.value(0, u"REP_CODE").toString();
    program.hl7 = found.rows.value(0, u"HL7").toString();
    return program;
}

ReportList::State ReportList::choice() const
{
    State state;
    state.referenceMode = m_referenceMode;
    state.filter = m_filter;
    state.pickerDate = m_pickerDate;
    return state;
}

ReportList::State ReportList::takeState()
{
    State state = choice();
    state.rows = std::exchange(m_rows, Rows());
    state.tabs = std::exchange(m_tabs, QStringList());
    state.open = std::exchange(m_open, false);
    state.error = std::exchange(m_error, QString());
    return state;
}

void ReportList::setState(State state)
{
    m_referenceMode = state.referenceMode;
    m_filter = state.filter;
    m_pickerDate = state.pickerDate;
    m_rows = std::move(state.rows);
    m_tabs = std::move(state.tabs);
    m_open = state.open;
    m_error = std::move(state.error);
}

const QString ReportList::kLabIdNotice = QStringLiteral("Search LabID needs a whole number");

bool ReportList::open(const QString& sql, const QList<QVariant>& values)
{
    m_rows = Rows();
    m_open = false;
    m_error.clear();
    QueryResult answer = m_db.select(sql, values, 2); // AGEY and bdate2 follow
    if (!answer.ok) {
        m_error = answer.message;
        return false;
    }
    m_rows = std::move(answer.rows);
    const int age = m_rows.columnIndex(u"AGE");
    const int ageUnit = m_rows.columnIndex(u"AGEU");
    const int birth = m_rows.columnIndex(u"BDATE");
    m_rows.columns << QStringLiteral("AGEY") << QStringLiteral("bdate2");
    for (QVariantList& row : m_rows.rows) {
        const QVariant none;
        row << ageYears(age < 0 ? none : row.at(age), ageUnit < 0 ? none : row.at(ageUnit))
            << birthDateText(birth < 0 ? none : row.at(birth));
    }
    m_open = true;
    return rebuildTabs();
}

bool ReportList::rebuildTabs()
{
    m_tabs = QStringList{kAllRecordsTab};
    const QueryResult batches = m_db.select(todayBatchesSql(channel()), {m_pickerDate});
    if (!batches.ok) {
        m_error = batches.message;
        return false;
    }
    for (const QVariantList& batch : batches.rows.rows)
        m_tabs << batchTabText(batch.value(0).toDateTime(), batch.value(1).toInt());
    return true;
}

bool ReportList::ListByWorkDate(const QDate& date)
{
    return open(listByWorkDateSql(channel(), m_filter), {date});
}

bool ReportList::ListByBatchDate(const QDate& date)
{
    return open(listByBatchDateSql(channel(), m_filter), {date});
}

bool ReportList::ListByBatch(const QDateTime& moment)
{
    return open(listByBatchSql(channel(), m_filter), {moment, moment.addSecs(1)});
}

bool ReportList::searchByLabId(const QString& typed)
{
    m_filter = PrintedFilter::All;
    const std::optional<QString> sql = searchByLabIdSql(channel(), typed);
    if (!sql) {
        m_rows = Rows();
        m_open = false;
        m_error = kLabIdNotice;
        return false;
    }
    return open(*sql, {});
}

bool ReportList::listCorrected()
{
    m_filter = PrintedFilter::NonPrinted;
    return open(listCorrectedSql(channel()), {});
}

bool ReportList::searchByName(const QString& typed)
{
    m_filter = PrintedFilter::All;
    return open(searchByNameSql(channel(), typed), {});
}

bool ReportList::chooseTab(int index)
{
    if (index < 0 || index >= m_tabs.size()) return false;
    const std::optional<QDateTime> moment = batchMomentFromTab(m_pickerDate, m_tabs.at(index));
    return moment ? ListByBatch(*moment) : ListByBatchDate(m_pickerDate);
}

bool ReportList::closeSearchPanel(bool byDownloadDate)
{
    return byDownloadDate ? ListByBatchDate(m_pickerDate) : ListByWorkDate(m_pickerDate);
}

bool ReportList::switchReferenceMode(const QDate& today)
{
    m_referenceMode = !m_referenceMode;
    return ListByBatchDate(today);
}

} // namespace tv::store
