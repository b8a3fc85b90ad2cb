// The report list on a real store: listings, the printed filter, searches, batch tabs and the
// reference-laboratory switch.
#include "store/ReportList.h"

#include "intake/ChannelStore.h"
#include "support/IntakeFixture.h"

using namespace tv;
using namespace tv::intake;
using namespace tv::intake::test;
using store::Channel;
using store::PrintedFilter;

namespace {

const QDate kDay(2026, 12, 11);

class ReportListTest : public IntakeFixture {
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        ReportSpec perez{5001, "CBCD", QDateTime(kDay, QTime(8, 0))};
        ReportSpec lower{5002, "CMP14", QDateTime(kDay, QTime(8, 5))};
        lower.name = "perez rivera, ana";
        ReportSpec zeroBirth{5003, "LIPID", QDateTime(kDay, QTime(8, 10))};
        zeroBirth.name = "ADAMS, JOHN";
        zeroBirth.birthDate = QDate(1899, 12, 30);
        zeroBirth.workDate = QDate(2026, 12, 9);
        store({perez, lower}, Channel::Normal, QDateTime(kDay, QTime(9, 5, 3, 120)));
        store({zeroBirth}, Channel::Normal, QDateTime(kDay, QTime(14, 35, 10, 480)));
        store({{7001, "VITD", QDateTime(kDay, QTime(8, 0))}}, Channel::Reference, QDateTime(kDay, QTime(10, 0, 0)));
        ASSERT_TRUE(m_db.executeProcedure("SET_PRINTED", {5001, "CBCD"}).ok);
        ASSERT_TRUE(m_db.executeProcedure("SET_PRINTED_LC", {7001, "VITD"}).ok);
        m_list.setPickerDate(kDay);
    }

    void store(const QList<ReportSpec>& reports, Channel channel, const QDateTime& batch)
    {
        const StoreOutcome outcome =
            storeChannelRows(m_db, channel, reportRowset(reports, channel == Channel::Reference), batch, 1001);
        ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    }

    QStringList labIds()
    {
        QStringList ids;
        for (int row = 0; row < m_list.rows().rows.size(); ++row)
            ids << m_list.rows().value(row, u"LABID").toString();
        return ids;
    }

    store::ReportList m_list{m_db};
};

} // namespace

TEST_F(ReportListTest, ListingsAndTheirTabs)
{
    ASSERT_TRUE(m_list.ListByBatchDate(kDay)) << m_list.error().toStdString();
    EXPECT_EQ(labIds(), (QStringList{"5003", "5001", "5002"}));
    EXPECT_EQ(m_list.tabs(), (QStringList{"All Records", "02:35:10 pm - 1 Recs", "09:05:03 am - 2 Recs"}));

    ASSERT_TRUE(m_list.chooseTab(2));
    EXPECT_EQ(labIds(), (QStringList{"5001", "5002"}));
    ASSERT_TRUE(m_list.chooseTab(0));
    EXPECT_EQ(labIds().size(), 3);

    ASSERT_TRUE(m_list.ListByWorkDate(QDate(2026, 12, 9)));
    EXPECT_EQ(labIds(), QStringList{"5003"});
    EXPECT_EQ(m_list.rows().value(0, u"bdate2"), QStringLiteral("  /  /    "));
    EXPECT_EQ(m_list.rows().value(0, u"AGEY"), QStringLiteral("56 Y"));

    m_list.setPickerDate(kDay.addDays(1));
    ASSERT_TRUE(m_list.ListByBatchDate(kDay.addDays(1)));
    EXPECT_TRUE(labIds().isEmpty());
    EXPECT_EQ(m_list.tabs(), QStringList{"All Records"});
}

TEST_F(ReportListTest, PrintedFilterAndSearchesResetIt)
{
    m_list.setPrintedFilter(PrintedFilter::Printed);
    ASSERT_TRUE(m_list.closeSearchPanel(true));
    EXPECT_EQ(labIds(), QStringList{"5001"});
    m_list.setPrintedFilter(PrintedFilter::NonPrinted);
    ASSERT_TRUE(m_list.closeSearchPanel(true));
    EXPECT_EQ(labIds(), (QStringList{"5003", "5002"}));

    ASSERT_TRUE(m_list.searchByName("PEREZ"));
    EXPECT_EQ(m_list.printedFilter(), PrintedFilter::All);
    EXPECT_EQ(labIds(), QStringList{"5001"});
    EXPECT_EQ(m_list.rows().value(0, u"bdate2"), QStringLiteral("Mar/05/1970"));

    ASSERT_TRUE(m_list.searchByName("O'BRIEN"));
    EXPECT_TRUE(labIds().isEmpty());

    ASSERT_TRUE(m_list.searchByLabId(" 5002 "));
    EXPECT_EQ(labIds(), QStringList{"5002"});
}

TEST_F(ReportListTest, ANonNumericSampleNumberIsRefusedWithoutSql)
{
    ASSERT_TRUE(m_list.ListByBatchDate(kDay));
    EXPECT_FALSE(m_list.searchByLabId("5001 OR 1=1"));
    EXPECT_EQ(m_list.error(), store::ReportList::kLabIdNotice);
    EXPECT_FALSE(m_list.isOpen());
    EXPECT_EQ(count("EXTERNAL_REPORT"), 3);
}

TEST_F(ReportListTest, EveryListingFollowsTheChannelAndThePrintedFilter)
{
    ReportSpec other{7002, "B12", QDateTime(kDay, QTime(8, 30))};
    other.name = "ZAMORA, LUIS";
    store({other}, Channel::Reference, QDateTime(kDay, QTime(10, 0, 0)));
    enum Listing { ByWorkDate, ByBatchDate, ByBatch };
    const struct {
        bool reference;
        PrintedFilter filter;
        Listing listing;
        QStringList ids;
    } cases[] = {
        {false, PrintedFilter::All, ByBatchDate, {"5003", "5001", "5002"}},
        {false, PrintedFilter::Printed, ByBatchDate, {"5001"}},
        {false, PrintedFilter::NonPrinted, ByBatchDate, {"5003", "5002"}},
        {false, PrintedFilter::Printed, ByWorkDate, {"5001"}},
        {false, PrintedFilter::NonPrinted, ByWorkDate, {"5002"}},
        {false, PrintedFilter::NonPrinted, ByBatch, {"5002"}},
        {true, PrintedFilter::All, ByBatchDate, {"7001", "7002"}},
        {true, PrintedFilter::Printed, ByBatchDate, {"7001"}},
        {true, PrintedFilter::NonPrinted, ByWorkDate, {"7002"}},
        {true, PrintedFilter::All, ByBatch, {"7001", "7002"}},
        {true, PrintedFilter::Printed, ByBatch, {"7001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "reference " << c.reference << ", filter " << int(c.filter) << ", listing " << int(c.listing));
        if (m_list.referenceMode() != c.reference) ASSERT_TRUE(m_list.switchReferenceMode(kDay));
        m_list.setPrintedFilter(c.filter);
        const QDateTime batch(kDay, c.reference ? QTime(10, 0, 0) : QTime(9, 5, 3));
        const bool listed = c.listing == ByWorkDate    ? m_list.ListByWorkDate(QDate(2026, 12, 10))
                            : c.listing == ByBatchDate ? m_list.ListByBatchDate(kDay)
                                                       : m_list.ListByBatch(batch);
        ASSERT_TRUE(listed) << m_list.error().toStdString();
        EXPECT_EQ(labIds(), c.ids);
    }
}

TEST_F(ReportListTest, TheReferenceSwitchSwapsTablesAndBatches)
{
    ASSERT_TRUE(m_list.switchReferenceMode(kDay));
    EXPECT_TRUE(m_list.referenceMode());
    EXPECT_EQ(labIds(), QStringList{"7001"});
    EXPECT_EQ(m_list.tabs(), (QStringList{"All Records", "10:00:00 am - 1 Recs"}));
    ASSERT_TRUE(m_list.searchByLabId("5001"));
    EXPECT_TRUE(labIds().isEmpty());
    ASSERT_TRUE(m_list.switchReferenceMode(kDay));
    EXPECT_FALSE(m_list.referenceMode());
    EXPECT_EQ(labIds().size(), 3);
}

TEST_F(ReportListTest, ListedRowsCarryNoProgramWhichIsReadByItsKey)
{
    ASSERT_TRUE(m_list.ListByBatchDate(kDay)) << m_list.error().toStdString();
    for (const char* blob : {"REP_CODE", "HL7"})
        EXPECT_LT(m_list.rows().columnIndex(QString::fromLatin1(blob)), 0) << blob;
    // Everything the grid, the detail strip and a print run show or key on is still there.
    for (const char* column : {"LABID", "GENERICCODE", "NAME", "SS", "SEX", "BDATE", "AGE", "WDATE", "PHYSICIAN",
                               "LOCATION", "EXLABID", "DESCRIPTION", "PRINTED", "DSTATUS", "DBATCH", "AGEY", "bdate2"})
        EXPECT_GE(m_list.rows().columnIndex(QString::fromLatin1(column)), 0) << column;

    // Two reports of one patient: each key brings its own program, never the other's.
    const store::ReportProgram cbc = m_list.program(5001, "CBCD");
    const store::ReportProgram cmp = m_list.program(5002, "CMP14");
    ASSERT_TRUE(cbc.ok) << cbc.message.toStdString();
    ASSERT_TRUE(cmp.ok) << cmp.message.toStdString();
    EXPECT_EQ(cbc.code, "LABID = 5001\r\nGENERICCODE = \"CBCD\"");
    EXPECT_EQ(cmp.code, "LABID = 5002\r\nGENERICCODE = \"CMP14\"");
    EXPECT_TRUE(cbc.hl7.isEmpty());

    // A key that pairs one report's LABID with another's code, or a report of the other channel,
    // is no report at all.
    for (const auto& [labId, code] : {std::pair(5001, "CMP14"), std::pair(7001, "VITD")}) {
        const store::ReportProgram none = m_list.program(labId, code);
        EXPECT_FALSE(none.ok) << labId;
        EXPECT_EQ(none.message, QStringLiteral("The report %1 %2 is no longer stored.").arg(labId).arg(code));
        EXPECT_TRUE(none.code.isEmpty());
    }

    ASSERT_TRUE(m_list.switchReferenceMode(kDay));
    EXPECT_LT(m_list.rows().columnIndex(u"HL7"), 0);
    const store::ReportProgram vitd = m_list.program(7001, "VITD");
    ASSERT_TRUE(vitd.ok) << vitd.message.toStdString();
    EXPECT_EQ(vitd.code, "LABID = 7001\r\nGENERICCODE = \"VITD\"");
    EXPECT_EQ(vitd.hl7, "MSH|^~\\&|7001");
    EXPECT_FALSE(m_list.program(5001, "CBCD").ok);
}
