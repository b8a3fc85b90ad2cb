// The local mailbox: what a stored message's page says, in which order the messages are read, and
// the page laid out by the page printer as the preview and the printer get it.
#include "messages/Mailbox.h"

#include "../page/PageTestSupport.h"
#include "../store/StoreFixture.h"
#include "page/PagePrinter.h"

using namespace tv;
using namespace tv::messages;

namespace {

QStringList drawnTexts(const page::PagePrinter& pages)
{
    QStringList texts;
    for (const page::Page& p : pages.document().pages)
        for (const page::PageOp& op : p.ops)
            if (op.kind == page::OpKind::Text) texts << op.text;
    return texts;
}

struct HeadingCase {
    const char* type;
    const char* heading;
};

TEST(MailboxPage, HeadingFollowsTheTypeAndTheTextKeepsItsLines)
{
    const HeadingCase cases[] = {
        {"L", "MESSAGE TO REFERENCE LABORATORY"},
        {"LA", "MESSAGE FROM REFERENCE LABORATORY"},
        {"$", "MESSAGE FROM REFERENCE LABORATORY"},
        {"", "MESSAGE FROM REFERENCE LABORATORY"},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.type);
        const StoredMessage message{7, QDate(2013, 8, 6), "Dr's results",
                                    "FROM :Customer Service\r\nDATE :Tue, Aug/06/2013 03:17 pm\r\n\r\nline 1\nline 2",
                                    c.type};
        EXPECT_EQ(messagePageLines(message),
                  (QStringList{c.heading, " ", "Date : Tue, Aug/06/2013", "Subject : Dr's results", " ", " ",
                               "FROM :Customer Service", "DATE :Tue, Aug/06/2013 03:17 pm", "", "line 1", "line 2"}));
    }
    const StoredMessage empty{1, QDate(2026, 12, 11), "", "", ""};
    EXPECT_EQ(messagePageLines(empty).size(), 6) << "an empty text adds no line";
}

TEST(MailboxPage, DrawsTheLinesInTimesOnOnePage)
{
    page::test::ensureGuiApp();
    page::PagePrinter pages;
    setUpMessagePage(pages);
    const StoredMessage message{3, QDate(2026, 12, 11), "Pickup time change", "FROM :Courier Desk\r\nbody", "I"};
    drawMessagePage(pages, &message);
    EXPECT_FALSE(pages.isPrinting());
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList texts = drawnTexts(pages);
    EXPECT_TRUE(texts.contains("MESSAGE FROM REFERENCE LABORATORY")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Subject : Pickup time change"));
    EXPECT_TRUE(texts.contains("body"));
    EXPECT_EQ(pages.font().name, "Times New Roman");
    EXPECT_EQ(pages.margin(page::MarginSide::Left), 0.75);

    // No message: an empty page, not the last message's.
    drawMessagePage(pages, nullptr);
    EXPECT_EQ(pages.pageCount(), 1);
    EXPECT_TRUE(drawnTexts(pages).isEmpty());
}

using MailboxStoreTest = store::testing::StoreFixture;

TEST_F(MailboxStoreTest, ReadsNewestFirstAndClearsTheFlag)
{
    for (const int idx : {4, 9, 6})
        exec("EXECUTE PROCEDURE ADD_MESS(?, ?, ?, ?, ?)",
             {QDate(2026, 12, idx), QStringLiteral("Title %1").arg(idx), "text", "$X", idx});
    const MailboxRead read = readMailbox(m_db);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.messages.size(), 3);
    EXPECT_EQ(read.messages[0].idx, 9);
    EXPECT_EQ(read.messages[0].title, "Title 9");
    EXPECT_EQ(read.messages[0].received, QDate(2026, 12, 9));
    EXPECT_EQ(read.messages[2].idx, 4);

    store::ConfigStore config(m_db);
    ASSERT_TRUE(config.addConfig("MAIL.MESSAGES", "T").ok);
    ASSERT_TRUE(clearNewMail(config).ok);
    EXPECT_EQ(config.getConfig("MAIL.MESSAGES").text, "F");

    m_db.close();
    EXPECT_FALSE(readMailbox(m_db).error.isEmpty()) << "a store that cannot be read says so";
}

} // namespace
