#include "ui/LabWorker.h"

#include "app/StoreNotice.h"
#include "app/Tdm.h"
#include "intake/LabLink.h"
#include "remote/Interrupt.h"
#include "store/ConfigStore.h"
#include "store/LocalDatabase.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

namespace tv::ui {

LabWorker::LabWorker(app::Tdm& tdm, QObject* parent) : QObject(parent), m_tdm(tdm) {}

LabWorker::~LabWorker()
{
    if (!m_thread) return;
    m_closing = true;
    disconnect(m_thread, nullptr, this, nullptr);
    remote::processInterrupt() = true;
    // A job waiting for a notice is let go by the window thread's events (see notice()).
    while (!m_thread->wait(20))
        QCoreApplication::processEvents();
    remote::processInterrupt() = false;
    delete m_thread;
}

bool LabWorker::start(std::function<void(LabCall&)> job, std::function<void(bool)> done)
{
    if (m_thread) return false;
    bool ok = false;
    m_account = m_tdm.Account.trimmed().toInt(&ok);
    if (!ok || m_account <= 0) {
        m_tdm.ShowNotice(tr("The installation has no account"),
                         tr("Set the account number first; the laboratory cannot be asked without it."));
        return false;
    }
    m_appFolder = m_tdm.AppFolder;
    m_lastServer = m_tdm.LastServer;
    m_done = std::move(done);
    m_cancelled = false;
    remote::processInterrupt() = false;
    m_thread = QThread::create([this, job = std::move(job)] { runJob(job); });
    m_thread->setObjectName(QStringLiteral("laboratory"));
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        remote::processInterrupt() = false;
        m_tdm.LastServer = m_lastServer;
        const std::function<void(bool)> done = std::move(m_done);
        m_done = nullptr;
        if (done) done(m_cancelled);
        emit finished();
    });
    m_thread->start();
    return true;
}

void LabWorker::cancel()
{
    if (!m_thread) return;
    m_cancelled = true;
    remote::processInterrupt() = true;
}

void LabWorker::runJob(const std::function<void(LabCall&)>& job)
{
    const remote::NoticeFn notice = [this](const QString& i, const QString& c) { this->notice(i, c); };
    store::Connection db;
    const store::OpenOutcome opened = store::openDatabase(db, m_appFolder);
    if (!opened.ok) {
        const app::Notice told = app::storeFailureNotice(opened, QStringLiteral("opened"), opened.location);
        notice(told.instruction, told.content);
        return;
    }
    const store::ConfigStore config(db);
    const std::unique_ptr<remote::RemoteClient> client = intake::makeRemoteClient(
        m_appFolder, [&config](const QString& key) { return config.getConfig(key).text; }, notice);
    client->setLastServer(m_lastServer);
    LabCall call{db, *client, m_account, notice};
    // An error that escapes the operation is reported like any other, and the window goes on.
    try {
        job(call);
    } catch (const std::exception& error) {
        notice(QStringLiteral("The laboratory operation stopped on an error"), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        notice(QStringLiteral("The laboratory operation stopped on an error"), QStringLiteral("unknown error"));
    }
    m_lastServer = client->lastServer();
}

void LabWorker::notice(const QString& instruction, const QString& content)
{
    if (m_closing) return;
    // Modal, as everywhere: the job goes on when the notice was dismissed.
    QMetaObject::invokeMethod(
        this,
        [this, instruction, content] {
            if (!m_closing) m_tdm.ShowNotice(instruction, content);
        },
        Qt::BlockingQueuedConnection);
}

} // namespace tv::ui
