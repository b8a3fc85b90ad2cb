// The desktop program against our laboratory on loopback: one tallyvane-lab --demo per suite with
// its clock fixed, the client's clock fixed to the same moment (TALLYVANE_NOW), and per test a
// fresh installation of a demo account (empty store, server list and CA naming the laboratory)
// with its main window, which prints each report to a PDF file. Notices are recorded; opening a
// browser and ending the program are too.
#pragma once

#include "../app/RecordedNotices.h"
#include "../store/StoreFixture.h"
#include "DesktopFixture.h"
#include "app/Tdm.h"
#include "app/UserStore.h"
#include "export/PdfFileOutlet.h"
#include "lab/DemoReports.h"
#include "render/StoredScript.h"
#include "ui/MainWindow.h"

#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace tv::ui::testing {

inline const char* const kLabNow = "2026-12-11T10:00:00";
inline const QDate kLabDay(2026, 12, 11);

/// A TCP relay in front of the laboratory that hands its answers on slowly (bytes per 100 ms),
/// so a transfer is still under way when a test presses Cancel. It runs on the window thread:
/// a frozen window would stall it too.
class SlowRelay : public QObject {
public:
    SlowRelay(quint16 target, int bytesPerTick) : m_target(target), m_rate(bytesPerTick)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                auto* lab = new QTcpSocket(client);
                auto pending = std::make_shared<QByteArray>();
                auto* tick = new QTimer(client);
                tick->start(100);
                lab->connectToHost(QHostAddress::LocalHost, m_target);
                QObject::connect(client, &QTcpSocket::readyRead, lab, [client, lab] { lab->write(client->readAll()); });
                QObject::connect(lab, &QTcpSocket::connected, lab, [client, lab] { lab->write(client->readAll()); });
                QObject::connect(lab, &QTcpSocket::readyRead, lab, [lab, pending] { pending->append(lab->readAll()); });
                QObject::connect(tick, &QTimer::timeout, client, [this, client, pending] {
                    client->write(pending->left(m_rate));
                    pending->remove(0, std::min<qsizetype>(m_rate, pending->size()));
                });
                QObject::connect(client, &QTcpSocket::disconnected, client, [client] { client->deleteLater(); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    quint16 m_target;
    int m_rate;
};

class LabDesktopFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureWidgetApplication();
        qputenv("TALLYVANE_NOW", kLabNow);
        s_dir = new QTemporaryDir;
        s_lab = new QProcess;
        s_lab->setProgram(QStringLiteral(TV_LAB_BINARY));
        s_lab->setArguments({"--port", "0", "--data", s_dir->filePath("lab"), "--demo", "--demo-reports", "200",
                             "--now", QLatin1String(kLabNow)});
        s_lab->setStandardErrorFile(s_dir->filePath("lab.log"), QIODevice::Append);
        s_lab->start();
        QByteArray out;
        while (s_lab->waitForStarted(10000) && !out.contains('\n') && s_lab->waitForReadyRead(120000))
            out += s_lab->readLine();
        s_root = out.startsWith("listening on https://127.0.0.1:") ? QString::fromLatin1(out.trimmed().mid(13)) : "";
        ASSERT_FALSE(s_root.isEmpty()) << "tallyvane-lab did not start: " << out.toStdString();
    }

    static void TearDownTestSuite()
    {
        if (s_lab) {
            s_lab->terminate();
            if (!s_lab->waitForFinished(10000)) s_lab->kill();
        }
        delete s_lab;
        s_lab = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }

    static quint16 labPort() { return quint16(s_root.section(QLatin1Char(':'), -1).toUInt()); }

    /// A new installation of `account` whose server list names `root` (the laboratory by default).
    void makeInstallation(int account, const QString& root = QString())
    {
        makeStore(account, root);
        makeWindow();
    }

    /// The installation's store and data module, started as the program starts them.
    void makeStore(int account, const QString& root = QString())
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(store::testing::copyTemplateStore(m_dir.path()));
        pointAt(root.isEmpty() ? s_root : root);
        m_users = std::make_unique<app::UserStore>(folder() + "users.ini");
        m_tdm = std::make_unique<app::Tdm>(folder(), m_notices, *m_users);
        m_tdm->today = [] { return kLabDay; };
        m_tdm->askAccount = [account] { return app::AccountSetup{QString::number(account), "Demo", 30}; };
        ASSERT_TRUE(m_tdm->DataModuleCreate()) << m_notices.notices.join('\n').toStdString();
        m_tdm->Account = QString::number(account);
        ASSERT_TRUE(m_tdm->config.addConfig("TLS.CAFILE", s_dir->filePath("lab/lab-cert.pem")).ok);
        // The page script as the account synchronisation stores it, so reports render at once.
        ASSERT_TRUE(m_tdm->config
                        .addConfig("SYSTEM.PAGE", "",
                                   QString::fromLatin1(render::encodeStoredScript(lab::demoPageScript().toLatin1())))
                        .ok);
    }

    /// The main window, printing each report to a PDF file in pdf/.
    void makeWindow()
    {
        ASSERT_TRUE(QDir().mkpath(folder() + "pdf"));
        m_outlet = std::make_unique<exports::PdfFileOutlet>(folder() + "pdf");
        m_window = std::make_unique<TfMain>(*m_tdm, *m_outlet);
        m_window->prompts.openUrl = [this](const QString& address) {
            m_opened << address;
            return true;
        };
        m_window->prompts.endProgram = [this] { ++m_ended; };
    }

    /// Writes the server list naming one laboratory root.
    void pointAt(const QString& root)
    {
        QFile list(folder() + "SERVERS_DNS_EMP.INI");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(QStringLiteral("[INIT]\r\nMaxAddr=1\r\n\r\n[1]\r\nMAIN=%1\r\nWEB.SERVICE=/orvalis/qtx80z.dll\r\n")
                       .arg(root)
                       .toLatin1());
        if (m_tdm) m_tdm->LastServer.clear();
    }

    void TearDown() override
    {
        m_window.reset();
        m_outlet.reset();
        m_tdm.reset();
    }

    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

    template <typename T = QWidget> T* find(const char* name) const
    {
        T* widget = m_window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }

    QStringList local(const QString& sql) { return store::testing::rowTexts(m_tdm->ibDB, sql); }

    /// Waits for `signal` of the window (laboratory operations take their time on a loaded machine).
    template <typename Signal> bool waitFor(Signal signal, int ms = 120000)
    {
        QSignalSpy spy(m_window.get(), signal);
        return spy.wait(ms);
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QProcess* s_lab = nullptr;
    static inline QString s_root;

    QTemporaryDir m_dir;
    app::testing::RecordedNotices m_notices;
    std::unique_ptr<app::UserStore> m_users;
    std::unique_ptr<app::Tdm> m_tdm;
    std::unique_ptr<exports::PdfFileOutlet> m_outlet;
    std::unique_ptr<TfMain> m_window;
    QStringList m_opened;
    int m_ended = 0;
};

} // namespace tv::ui::testing
