// The help documents of HELP.URL: which lines become entries and where each one leads, and the
// window that shows a local document in its browser pane.
#include "ui/HelpWindow.h"

#include "ui/HelpEntries.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

using namespace tv::ui;

namespace {

// The application ends before the program does, as the desktop program's own does: a browser
// engine still running when static objects are destroyed at exit crashes the test that passed.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "gui_help_test";
        static char* argv[] = {name, nullptr};
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const application =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

QStringList entryTexts(const QString& helpUrl)
{
    QStringList out;
    for (const HelpEntry& e : parseHelpEntries(helpUrl))
        out << e.caption + " -> " + e.address;
    return out;
}

TEST(help_entries, lines_become_entries_in_key_order)
{
    const struct {
        const char* helpUrl;
        QStringList expected;
    } cases[] = {
        {"1=A|x\r\n2=B|y", {"A -> x", "B -> y"}},
        {"2=B|y\n1=A|x", {"A -> x", "B -> y"}},
        {"1=Manual|http://h/a|b.pdf", {"Manual -> http://h/a|b.pdf"}}, // the address keeps a second "|"
        {"1=A|x\n2=\n3=C|z", {"A -> x", "C -> z"}},                    // an empty value makes no entry
        {"", {}},
        {"no equals sign\n1=A|x", {"A -> x"}},
        {"1=A|x\n5=E|e", {"A -> x"}}, // 5 is beyond the number of lines
        {"1=Only caption", {"Only caption -> Only caption"}},
        {"1=A|x\n3=C|z\n4=D|w", {"A -> x", "C -> z"}}, // with a gap each entry keeps its own address
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryTexts(QString::fromUtf8(c.helpUrl)), c.expected) << c.helpUrl;
}

TEST(help_window, shows_entries_in_a_column_and_loads_a_local_document_in_the_pane)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath("manual.html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Front desk manual</title></head><body><h1>Manual</h1></body></html>");
    file.close();
    const QString url = QUrl::fromLocalFile(page).toString();

    HelpWindow window(parseHelpEntries("1=A|about:blank\n2=B|" + url), nullptr);
    window.show();
    auto* first = window.findChild<QPushButton*>("lb1");
    auto* second = window.findChild<QPushButton*>("lb2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text(), "A");
    EXPECT_EQ(second->text(), "B");
    EXPECT_NE(window.findChild<QToolButton*>("i2"), nullptr);
    EXPECT_EQ(second->parentWidget()->y() - first->parentWidget()->y(), 40);

    QSignalSpy loaded(window.browser(), &QWebEngineView::loadFinished);
    window.findChild<QToolButton*>("i2")->click();
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(loaded.last().at(0).toBool());
    EXPECT_EQ(window.browser()->url().toString(), url);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.browser()->title() == "Front desk manual"; }, 10000));
}

} // namespace
