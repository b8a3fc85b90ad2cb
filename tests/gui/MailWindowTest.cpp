// The mailbox and compose windows against tallyvane-lab --demo: the Mail button fetches the
// account's messages and opens the mailbox whatever the fetch did, the grid colours rows by type,
// the page shows and prints the chosen message, closing marks the mail as read, and a message
// written in the compose window arrives in the laboratory's table.
#include "ui/MailWindow.h"

#include "LabDesktopFixture.h"
#include "intake/LabLink.h"
#include "page/PagePlayer.h"
#include "page/PagePrinter.h"
#include "page/widgets/PagePreview.h"
#include "store/ConfigStore.h"
#include "ui/NewMailWindow.h"
#include "ui/RowsetModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSlider>
#include <QTableView>

namespace tv::ui::testing {
namespace {

const QColor kLime(0x00, 0xff, 0x00);
const QColor kBlue(0x00, 0x00, 0xff);
const QColor kYellow(0xff, 0xff, 0x00);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kOlive(0x80, 0x80, 0x00);

class MailboxTest : public LabDesktopFixture {
protected:
    TfMail* mailbox() const { return m_window->mailbox(); }
    template <typename T = QWidget> T* inMailbox(const char* name) const
    {
        T* widget = mailbox()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    /// Presses Mail and waits until the mailbox shows (the fetch ran on the worker meanwhile).
    void openMailbox()
    {
        QSignalSpy shown(m_window.get(), &TfMain::mailboxShown);
        button("btMail")->click();
        ASSERT_TRUE(shown.count() > 0 || shown.wait(120000));
        ASSERT_TRUE(mailbox()->isVisible());
    }

    QStringList titles() const
    {
        QStringList out;
        for (int row = 0; row < mailbox()->model()->rowCount(); ++row)
            out << mailbox()->model()->index(row, 1).data().toString();
        return out;
    }

    QStringList pageTexts()
    {
        QStringList texts;
        for (const page::Page& p : mailbox()->pages().document().pages)
            for (const page::PageOp& op : p.ops)
                if (op.kind == page::OpKind::Text) texts << op.text;
        return texts;
    }

    QString flag() { return m_tdm->GetConfig("MAIL.MESSAGES"); }

    /// Rows of the laboratory's own table, asked of the laboratory as the client asks it.
    remote::Rowset labRows(const QString& sql)
    {
        const store::ConfigStore config(m_tdm->ibDB);
        QStringList told;
        auto client = intake::makeRemoteClient(
            folder(), [&config](const QString& key) { return config.getConfig(key).text; },
            [&told](const QString& i, const QString& c) { told << i + " | " + c; });
        client->remoteQuery(sql, true);
        EXPECT_TRUE(client->gotData()) << told.join('\n').toStdString();
        return client->vt();
    }
};

TEST_F(MailboxTest, FetchesColoursPreviewsPrintsAndMarksTheMailRead)
{
    makeInstallation(1001);
    m_window->show();
    button("btMail")->click();
    // While the laboratory answers, the busy indicator holds the button's place.
    EXPECT_TRUE(find("wii2")->isVisible());
    EXPECT_TRUE(button("btMail")->isHidden());
    QSignalSpy shown(m_window.get(), &TfMain::mailboxShown);
    ASSERT_TRUE(shown.count() > 0 || shown.wait(120000));
    EXPECT_TRUE(find("wii2")->isHidden());
    EXPECT_TRUE(button("btMail")->isVisible());
    ASSERT_TRUE(mailbox()->isVisible());
    EXPECT_TRUE(mailbox()->isModal());
    EXPECT_EQ(m_notices.notices, QStringList());

    // The account's and everyone's released messages, newest first; the flag says they are new.
    EXPECT_EQ(titles(), (QStringList{"Pickup time change", "New reference ranges for vitamin D", "Specimen rejected",
                                     "Holiday schedule"}));
    EXPECT_EQ(flag(), "T");

    // The newest is shown: its day of receipt, its subject, then the sender's lines and the body.
    EXPECT_EQ(inMailbox<QLabel>("DBText1")->text(), "12/11/2026");
    EXPECT_EQ(inMailbox<QLabel>("DBText2")->text(), "Pickup time change");
    QStringList texts = pageTexts();
    for (const char* line : {"MESSAGE FROM REFERENCE LABORATORY", "Date : Fri, Dec/11/2026",
                             "Subject : Pickup time change", "FROM :Courier Desk"})
        EXPECT_TRUE(texts.contains(line)) << line << "\n" << texts.join('\n').toStdString();

    // Down in the grid shows the next message.
    QTest::keyClick(inMailbox("DBGrid1"), Qt::Key_Down);
    EXPECT_EQ(inMailbox<QLabel>("DBText2")->text(), "New reference ranges for vitamin D");
    EXPECT_TRUE(pageTexts().contains("Subject : New reference ranges for vitamin D"));

    // The zoom slider: 70 % at first, a step of ten per page key, the page drawn larger.
    auto* zoom = inMailbox<QSlider>("zoom");
    auto* preview = inMailbox<page::PagePreview>("mPage");
    EXPECT_EQ(zoom->value(), 70);
    EXPECT_EQ(preview->zoom(), 70);
    const int narrow = preview->width();
    QTest::keyClick(zoom, Qt::Key_PageUp);
    EXPECT_EQ(preview->zoom(), 80);
    EXPECT_GT(preview->width(), narrow);

    // Print sends the page shown; here it becomes a real PDF file.
    const QString pdf = folder() + "message.pdf";
    mailbox()->prompts.print = [pdf](const page::PageDocument& document) {
        return page::saveDocumentPdf(document, pdf);
    };
    inMailbox<QPushButton>("AdvGlowButton1")->click();
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Subject : New reference ranges for vitamin D"));

    QSignalSpy closed(m_window.get(), &TfMain::mailboxClosed);
    inMailbox<QPushButton>("AdvGlowButton3")->click();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_FALSE(mailbox()->isVisible());
    EXPECT_EQ(flag(), "F");
    EXPECT_FALSE(button("btMail")->property("newMail").toBool());
}

TEST_F(MailboxTest, ColoursEachTypeAndHeadsMessagesToTheLaboratory)
{
    makeInstallation(1001);
    m_window->show();
    openMailbox();
    inMailbox<QPushButton>("AdvGlowButton3")->click();

    // Older messages of other types, stored above the bookmark so no fetch passes them.
    struct TypeCase {
        const char* type;
        const char* title;
        QColor background; ///< invalid: the grid's own
        QColor text;       ///< of the Date column
    };
    const TypeCase cases[] = {
        {"$X", "Dollar type", kLime, kBlue},      {"L", "To the laboratory", kYellow, kGreen},
        {"LB", "Begins with L", kYellow, kGreen}, {"", "No type", QColor(), kOlive},
        {"I", "Information", QColor(), kOlive},
    };
    int idx = 900;
    for (const TypeCase& c : cases)
        ASSERT_TRUE(m_tdm->ibDB
                        .executeProcedure("ADD_MESS", {kLabDay, QString::fromLatin1(c.title), "body",
                                                       QString::fromLatin1(c.type), idx++})
                        .ok);
    // No new message arrives, yet a raised flag is lowered by reading the mailbox.
    ASSERT_TRUE(m_tdm->config.addConfig("MAIL.MESSAGES", "T").ok);
    m_window->setMailLook();
    EXPECT_TRUE(button("btMail")->property("newMail").toBool());

    openMailbox();
    const RowsetModel* model = mailbox()->model();
    ASSERT_EQ(model->rowCount(), 9);
    for (int i = 0; i < 5; ++i) {
        const TypeCase& c = cases[4 - i]; // newest first
        SCOPED_TRACE(c.title);
        ASSERT_EQ(model->index(i, 1).data().toString(), c.title);
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(model->index(i, column).data(Qt::BackgroundRole).value<QColor>(), c.background);
        EXPECT_EQ(model->index(i, 0).data(Qt::ForegroundRole).value<QColor>(), c.text);
        mailbox()->grid()->setCurrentIndex(model->index(i, 0));
        // The current row keeps its type's colour on the screen too.
        if (c.background.isValid()) {
            QTableView* grid = mailbox()->grid();
            const QRect cell = grid->visualRect(model->index(i, 1));
            const QImage shown = grid->viewport()->grab().toImage();
            const qreal ratio = shown.devicePixelRatio();
            EXPECT_EQ(shown.pixelColor(QPoint(cell.right() - 8, cell.center().y()) * ratio), c.background);
        }
        const QString heading = pageTexts().value(0);
        EXPECT_EQ(heading, QString::fromLatin1(c.type) == "L" ? "MESSAGE TO REFERENCE LABORATORY"
                                                              : "MESSAGE FROM REFERENCE LABORATORY");
    }

    QSignalSpy closed(m_window.get(), &TfMain::mailboxClosed);
    QTest::keyClick(inMailbox("DBGrid1"), Qt::Key_Escape);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(flag(), "F");
    EXPECT_FALSE(button("btMail")->property("newMail").toBool());
    EXPECT_EQ(m_notices.notices, QStringList());
}

TEST_F(MailboxTest, ComposeSendsOneLineTheLaboratoryStoresAndKeepsTheTextWhenNotTaken)
{
    makeInstallation(1001);
    m_window->show();
    openMailbox();
    inMailbox<QPushButton>("AdvGlowButton4")->click();
    TfNewMail* compose = mailbox()->composeWindow();
    ASSERT_TRUE(compose->isVisible());
    auto* name = compose->findChild<QLineEdit*>("Edit2");
    auto* subject = compose->findChild<QLineEdit*>("Edit1");
    auto* memo = compose->findChild<QPlainTextEdit*>("Memo1");
    ASSERT_TRUE(name && subject && memo);
    EXPECT_EQ(compose->focusWidget(), name);
    // The message holds 1023 characters at most.
    memo->setPlainText(QString(1100, QLatin1Char('x')));
    EXPECT_EQ(memo->toPlainText().size(), TfNewMail::kMaxMessage);
    memo->clear();
    QTest::keyClicks(name, "Ana Rivera");
    QTest::keyClicks(subject, "Dr's results");
    QTest::keyClicks(memo, "line one");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "line two");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "line three");

    // The compose window is a window of its own: it stays when the mailbox closes.
    inMailbox<QPushButton>("AdvGlowButton3")->click();
    EXPECT_TRUE(compose->isVisible());

    QSignalSpy sent(m_window.get(), &TfMain::mailSent);
    compose->findChild<QPushButton*>("AdvGlowButton1")->click();
    EXPECT_TRUE(compose->findChild<QWidget*>("wiiBar")->isVisible());
    ASSERT_TRUE(sent.wait(120000));
    EXPECT_TRUE(sent.at(0).at(0).toBool());
    EXPECT_FALSE(compose->isVisible());
    EXPECT_EQ(m_notices.notices, QStringList());

    const remote::Rowset stored = labRows("SELECT ACCOUNT, FROM_USER, TITLE, MESS, MTYPE, RS, WDATE FROM "
                                          "CUSTOMER_MESSAGE WHERE TITLE = 'Dr''s results'");
    ASSERT_EQ(stored.rows.size(), 1);
    EXPECT_EQ(stored.value(0, "ACCOUNT").toInt(), 1001);
    EXPECT_EQ(stored.value(0, "FROM_USER").toString(), "Ana Rivera");
    EXPECT_EQ(stored.value(0, "MESS").toString(), "line one line two line three");
    EXPECT_EQ(stored.value(0, "MTYPE").toString(), "U");
    EXPECT_EQ(stored.value(0, "RS").toString(), "R"); // released by the laboratory, not by us
    EXPECT_EQ(stored.value(0, "WDATE").toDateTime().toString("yyyy-MM-ddThh:mm:ss"), kLabNow);

    // The laboratory out of reach: the mailbox still opens on what is stored, the message is not
    // taken, and the typed text waits in the window for another try.
    pointAt("https://127.0.0.1:1");
    openMailbox();
    EXPECT_EQ(titles().size(), 4);
    EXPECT_TRUE(m_notices.notices.contains("Server unreachable | Check Internet Connection"))
        << m_notices.notices.join('\n').toStdString();
    m_notices.notices.clear();
    inMailbox<QPushButton>("AdvGlowButton4")->click();
    EXPECT_EQ(name->text(), "") << "a new message starts empty";
    QTest::keyClicks(subject, "Not taken");
    QTest::keyClicks(memo, "keep me");
    compose->findChild<QPushButton*>("AdvGlowButton1")->click();
    ASSERT_TRUE(sent.wait(120000));
    EXPECT_FALSE(sent.last().at(0).toBool());
    EXPECT_TRUE(m_notices.notices.contains("Server unreachable | Check Internet Connection"))
        << m_notices.notices.join('\n').toStdString();
    EXPECT_TRUE(compose->isVisible());
    EXPECT_EQ(subject->text(), "Not taken");
    EXPECT_EQ(memo->toPlainText(), "keep me");
    EXPECT_TRUE(compose->findChild<QWidget*>("wiiBar")->isHidden());
    compose->findChild<QPushButton*>("AdvGlowButton3")->click();
    EXPECT_FALSE(compose->isVisible());
}

} // namespace
} // namespace tv::ui::testing
