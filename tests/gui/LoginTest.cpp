// The login before the main window: which pair is accepted (the laboratory's, else the user
// store's), upper-case fields, and which way of leaving retries, closes or ends the program.
#include "DesktopFixture.h"
#include "ui/LoginDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tv::ui::testing {
namespace {

using LoginTest = DesktopFixture;

enum class Leave { EnterKey, Button, F4, Escape };

struct LoginCase {
    const char* what;
    const char* remoteUser; ///< nullptr: not stored
    const char* remotePass;
    const char* typedUser;
    const char* typedKey;
    Leave leave;
    bool confirmed;
    bool stillOpen; ///< the dialog waits for another try
    bool notice;    ///< "User confirmation error"
};

const LoginCase kCases[] = {
    {"fresh installation: the built-in user", nullptr, nullptr, "DUNLOW", "DUNLOW", Leave::EnterKey, true, false,
     false},
    {"lower case typed becomes upper case", nullptr, nullptr, "dunlow", "dunlow", Leave::EnterKey, true, false, false},
    {"wrong password, Enter key: notice, try again", nullptr, nullptr, "DUNLOW", "WRONG", Leave::EnterKey, false, true,
     true},
    {"wrong password, Enter button: the program ends", nullptr, nullptr, "DUNLOW", "WRONG", Leave::Button, false, false,
     false},
    {"right pair, Enter button", nullptr, nullptr, "DUNLOW", "DUNLOW", Leave::Button, true, false, false},
    {"laboratory pair accepted", "FRONTDESK", "RIVER1001", "frontdesk", "river1001", Leave::EnterKey, true, false,
     false},
    {"laboratory pair set: the user store is not asked", "FRONTDESK", "RIVER1001", "DUNLOW", "DUNLOW", Leave::EnterKey,
     false, true, true},
    {"only the user half set: the user store decides", "FRONTDESK", nullptr, "DUNLOW", "DUNLOW", Leave::EnterKey, true,
     false, false},
    {"lower-case laboratory password can never be typed", "FRONTDESK", "river1001", "FRONTDESK", "river1001",
     Leave::EnterKey, false, true, true},
    {"NO-VALUE counts as set", "NO-VALUE", "NO-VALUE", "NO-VALUE", "NO-VALUE", Leave::EnterKey, true, false, false},
    {"empty pair refused", nullptr, nullptr, "", "", Leave::EnterKey, false, true, true},
    {"F4 ends the program even after a right pair", nullptr, nullptr, "DUNLOW", "DUNLOW", Leave::F4, false, false,
     false},
    {"Escape closes: a wrong pair ends the program", nullptr, nullptr, "DUNLOW", "X", Leave::Escape, false, false,
     false},
};

TEST_F(LoginTest, AcceptsRefusesOrEndsAsTheCaseSays)
{
    for (const LoginCase& c : kCases) {
        SCOPED_TRACE(c.what);
        m_tdm->ibDB.execute("DELETE FROM CONFIG WHERE VNAME IN ('USER.REMOTE_USER', 'USER.REMOTE_PASS')");
        if (c.remoteUser) ASSERT_TRUE(m_tdm->config.addConfig("USER.REMOTE_USER", c.remoteUser).ok);
        if (c.remotePass) ASSERT_TRUE(m_tdm->config.addConfig("USER.REMOTE_PASS", c.remotePass).ok);
        m_notices.notices.clear();

        TfPass login(*m_tdm);
        login.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
        auto* user = login.findChild<QLineEdit*>("eUser");
        auto* key = login.findChild<QLineEdit*>("eKey");
        QTest::keyClicks(user, c.typedUser);
        QTest::keyClicks(key, c.typedKey);
        EXPECT_EQ(user->text(), QString::fromLatin1(c.typedUser).toUpper());
        switch (c.leave) {
        case Leave::EnterKey:
            QTest::keyClick(key, Qt::Key_Return);
            break;
        case Leave::Button:
            login.findChild<QPushButton*>("btClose")->click();
            break;
        case Leave::F4:
            QTest::keyRelease(user, Qt::Key_F4);
            break;
        case Leave::Escape:
            QTest::keyClick(key, Qt::Key_Escape);
            break;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(login.confirmed(), c.confirmed);
        EXPECT_EQ(login.isVisible(), c.stillOpen);
        EXPECT_EQ(m_notices.notices,
                  c.notice ? QStringList{"User confirmation error | Program will close"} : QStringList());
        EXPECT_EQ(login.findChild<QLineEdit*>("eKey")->echoMode(), QLineEdit::Password);
    }
}

TEST_F(LoginTest, FadesInToAlmostOpaqueAndShowsTheRelease)
{
    TfPass login(*m_tdm);
    login.show();
    EXPECT_EQ(login.findChild<QLabel*>("lbVersion")->text(), "10.0");
    QTRY_COMPARE_WITH_TIMEOUT(login.opacityLevel(), 240, 5000);
    QTest::qWait(300);
    EXPECT_EQ(login.opacityLevel(), 240);
}

} // namespace
} // namespace tv::ui::testing
