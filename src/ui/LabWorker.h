// Runs one laboratory operation at a time on a worker thread, so the window keeps painting while
// the laboratory answers. The operation gets its own store connection and remote client (made as
// the command line makes them); its notices are shown on the window thread and the operation
// waits for them, so they come in the order the operation raises them. Cancel raises the
// process's interrupt flag, which every transfer and channel store watches.
#pragma once

#include "remote/Notice.h"

#include <QObject>
#include <atomic>
#include <functional>

class QThread;

namespace tv::app {
class Tdm;
}
namespace tv::remote {
class RemoteClient;
}
namespace tv::store {
class Connection;
}

namespace tv::ui {

/// What an operation works with, all owned by the worker thread.
struct LabCall {
    store::Connection& db;
    remote::RemoteClient& remote;
    int account = 0;
    remote::NoticeFn notice;
};

class LabWorker : public QObject {
    Q_OBJECT
public:
    explicit LabWorker(app::Tdm& tdm, QObject* parent = nullptr);
    /// Stops a running operation (as Cancel does) and waits for it.
    ~LabWorker() override;

    /// Starts `job` unless one is running (false then). `done` runs on the window thread after
    /// the job, with `cancelled` telling whether Cancel was pressed meanwhile.
    bool start(std::function<void(LabCall&)> job, std::function<void(bool cancelled)> done);
    bool busy() const { return m_thread != nullptr; }
    void cancel();

signals:
    void finished();

private:
    void runJob(const std::function<void(LabCall&)>& job);
    void notice(const QString& instruction, const QString& content);

    app::Tdm& m_tdm;
    QThread* m_thread = nullptr;
    std::function<void(bool)> m_done;
    QString m_appFolder;
    QString m_lastServer; ///< handed to the job's client and taken back from it
    int m_account = 0;
    std::atomic<bool> m_closing{false};
    bool m_cancelled = false;
};

} // namespace tv::ui
