#include "store/PrintClaim.h"

#include "StoreFixture.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace tv::store;
using namespace tv::store::testing;

namespace {

class PrintClaimTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        exec("INSERT INTO EXTERNAL_REPORT (LABID, GENERICCODE) VALUES (7, 'CBC')");
        exec("INSERT INTO EXTERNAL_REPORT_LC (LABID, GENERICCODE) VALUES (7, 'CBC')");
        ASSERT_TRUE(m_other.open(m_db.location()).ok);
    }

    ClaimOutcome claim(Connection& db, Channel channel = Channel::Normal, int labId = 7)
    {
        const ClaimResult result = claimReport(db, channel, labId, "CBC");
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        return result.outcome;
    }

    Connection m_other; ///< a second program on the same store
};

TEST_F(PrintClaimTest, only_one_holder_at_a_time_and_each_channel_apart)
{
    EXPECT_EQ(claim(m_db), ClaimOutcome::Claimed);
    EXPECT_EQ(claim(m_other), ClaimOutcome::Taken);
    EXPECT_EQ(claim(m_other, Channel::Reference), ClaimOutcome::Claimed);
    EXPECT_EQ(claim(m_other, Channel::Normal, 8), ClaimOutcome::Gone);
    ASSERT_TRUE(releaseClaim(m_db, Channel::Normal, 7, "CBC").ok);
    EXPECT_EQ(claim(m_other), ClaimOutcome::Claimed);
}

TEST_F(PrintClaimTest, a_report_marked_printed_is_never_claimed_again)
{
    EXPECT_EQ(claim(m_db), ClaimOutcome::Claimed);
    // The mark and the claim's end commit together, as a print run does it.
    ASSERT_TRUE(m_db.beginTransaction().ok);
    ASSERT_TRUE(m_db.executeProcedure("SET_PRINTED", {7, "CBC"}).ok);
    ASSERT_TRUE(releaseClaim(m_db, Channel::Normal, 7, "CBC").ok);
    ASSERT_TRUE(m_db.commit().ok);
    EXPECT_EQ(claim(m_other), ClaimOutcome::Taken);
    EXPECT_EQ(claim(m_db), ClaimOutcome::Taken);
    EXPECT_EQ(rowTexts(m_db, "SELECT COUNT(*) FROM REPORT_CLAIM"), QStringList{"0"});
}

TEST_F(PrintClaimTest, a_claim_left_over_is_taken_over_and_a_live_or_recent_one_is_not)
{
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const QString host = claimOwner().section(':', 0, -2);
    struct Case {
        const char* what;
        QString owner;
        int minutesAgo;
        ClaimOutcome outcome;
    } cases[] = {
        {"a process of this host that has ended", host + ':' + QString::number(ended), 0, ClaimOutcome::Claimed},
        {"a live process of this host", host + ":1", 0, ClaimOutcome::Taken},
        {"another host, recently", "elsewhere:1234", 5, ClaimOutcome::Taken},
        {"another host, long ago", "elsewhere:1234", kClaimMinutes + 5, ClaimOutcome::Claimed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM REPORT_CLAIM");
        exec(QStringLiteral("INSERT INTO REPORT_CLAIM (CHANNEL, LABID, GENERICCODE, OWNER, CLAIMED) VALUES "
                            "('N', 7, 'CBC', ?, DATEADD(%1 MINUTE TO CURRENT_TIMESTAMP))")
                 .arg(-c.minutesAgo),
             {c.owner});
        EXPECT_EQ(claim(m_db), c.outcome);
        EXPECT_EQ(rowTexts(m_db, "SELECT OWNER FROM REPORT_CLAIM"),
                  QStringList{c.outcome == ClaimOutcome::Claimed ? claimOwner() : c.owner});
    }
}

} // namespace
