// Notices and errors as dialogs: a notice is a message box with the instruction above the
// content, and an error that escapes a handler reaches the default error report, a dialog, after
// which the program goes on with its next event.
#include "DesktopFixture.h"
#include "ui/DialogNotices.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

namespace tv::ui::testing {
namespace {

using ErrorReportTest = DesktopFixture;

/// Answers the first message box named `name` that shows, keeping its texts.
struct BoxAnswer {
    QString text;
    QString informative;
    bool seen = false;
};

void answerBox(const char* name, BoxAnswer& answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, &answer] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible() || box->objectName() != QLatin1String(name)) continue;
            answer = {box->text(), box->informativeText(), true};
            box->button(QMessageBox::Ok)->click();
            poll->deleteLater();
            return;
        }
    });
    poll->start(20);
}

TEST_F(ErrorReportTest, NoticeShowsTheInstructionAboveTheContent)
{
    showWindow();
    DialogNotices notices;
    notices.setParentWindow(m_window.get());
    BoxAnswer answer;
    answerBox("noticeBox", answer);
    notices.showNotice("The report was not printed", "There is no printer installed on this computer.");
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(answer.text, "The report was not printed");
    EXPECT_EQ(answer.informative, "There is no printer installed on this computer.");
}

TEST_F(ErrorReportTest, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn)
{
    showWindow();
    ASSERT_NE(dynamic_cast<DesktopApplication*>(QCoreApplication::instance()), nullptr);
    BoxAnswer answer;
    answerBox("errorReport", answer);
    // A button whose handler fails in a way no layer below caught.
    QPushButton failing("fails", m_window.get());
    QObject::connect(&failing, &QPushButton::clicked, [] { throw std::runtime_error("the disk is full"); });
    bool later = false;
    QTimer::singleShot(0, [&later] { later = true; });
    failing.show();
    failing.raise();
    QTest::mouseClick(&failing, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.seen && later; }, 10000));
    EXPECT_EQ(answer.text, "the disk is full");
    EXPECT_EQ(answer.informative, "The action was stopped; the program goes on.");

    // The window still does its work: a search lists the reports of that name.
    EXPECT_TRUE(m_window->isVisible());
    const QString name = list().rows().value(2, u"NAME").toString();
    auto* field = find<QLineEdit>("Edit1");
    field->setFocus();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_GE(list().rows().rows.size(), 1);
    EXPECT_EQ(list().rows().value(0, u"NAME").toString(), name);
}

} // namespace
} // namespace tv::ui::testing
