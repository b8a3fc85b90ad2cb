// The desktop program as it starts on an installation with the demo laboratory's reports: a copy
// of an up-to-date store, the data module started, demo reports of both channels stored for
// 12/01/2026 (each report its own download batch), the demo page script, and a main window that
// prints to PDF files. Notices are recorded instead of shown.
#pragma once

#include "../app/RecordedNotices.h"
#include "../export/DemoReportList.h"
#include "../store/StoreFixture.h"
#include "app/Tdm.h"
#include "app/UserStore.h"
#include "export/PdfFileOutlet.h"
#include "render/StoredScript.h"
#include "ui/DesktopApplication.h"
#include "ui/MainWindow.h"
#include "ui/ReportSession.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>

namespace tv::ui::testing {

inline void ensureWidgetApplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "gui_test";
    static char* argv[] = {name, nullptr};
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The program's own application object, so an error escaping a handler meets its error report.
    // Never destroyed: windows and the browser engine tear down their own parts at exit first.
    new DesktopApplication(argc, argv);
}

inline const QDate kDemoDay(2026, 12, 1);

class DesktopFixture : public ::testing::Test {
protected:
    static constexpr int kNormalReports = 7;
    static constexpr int kReferenceReports = 3;

    static void SetUpTestSuite() { ensureWidgetApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(store::testing::copyTemplateStore(m_dir.path()));
        QDir().mkpath(pdfDir());
        m_users = std::make_unique<app::UserStore>(folder() + "users.ini");
        m_tdm = std::make_unique<app::Tdm>(folder(), m_notices, *m_users);
        m_tdm->today = [] { return kDemoDay; };
        ASSERT_TRUE(m_tdm->DataModuleCreate()) << m_notices.notices.join('\n').toStdString();
        ASSERT_EQ(exports::testing::storeDemoReports(m_tdm->ibDB, kNormalReports, false), QString());
        ASSERT_EQ(exports::testing::storeDemoReports(m_tdm->ibDB, kReferenceReports, true), QString());
        // Stored encoded, as the account synchronisation stores it.
        ASSERT_TRUE(m_tdm->config
                        .addConfig("SYSTEM.PAGE", "",
                                   QString::fromLatin1(render::encodeStoredScript(lab::demoPageScript().toLatin1())))
                        .ok);
        m_tdm->Account = "1001";
        m_outlet = std::make_unique<exports::PdfFileOutlet>(pdfDir());
        m_window = std::make_unique<TfMain>(*m_tdm, *m_outlet);
        m_window->prompts.password = [](const QString&, const QString&) { return std::optional<QString>(); };
        m_window->prompts.folder = [](const QString&) { return QString(); };
    }

    void TearDown() override
    {
        m_window.reset();
        m_tdm.reset();
    }

    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString pdfDir() const { return folder() + "pdf/"; }

    template <typename T = QWidget> T* find(const char* name) const
    {
        T* widget = m_window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    /// Shows the window and makes it active, so focus and keys behave as on a desk.
    void showWindow()
    {
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    store::ReportList& list() { return m_window->session().list(); }

    QTemporaryDir m_dir;
    app::testing::RecordedNotices m_notices;
    std::unique_ptr<app::UserStore> m_users;
    std::unique_ptr<app::Tdm> m_tdm;
    std::unique_ptr<exports::PdfFileOutlet> m_outlet;
    std::unique_ptr<TfMain> m_window;
};

} // namespace tv::ui::testing
