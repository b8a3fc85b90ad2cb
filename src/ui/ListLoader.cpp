#include "ui/ListLoader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace tv::ui {

struct ListLoader::Worker {
    QString location;
    QThread thread;
    QObject* context = nullptr; ///< lives on `thread`; jobs run in its name
    // Used on `thread` only.
    std::unique_ptr<store::Connection> db;
    std::unique_ptr<store::ReportList> list;
    bool failedToOpen = false;

    bool ready()
    {
        if (list) return true;
        if (failedToOpen) return false;
        db = std::make_unique<store::Connection>();
        if (!db->open(location).ok) {
            failedToOpen = true;
            db.reset();
            return false;
        }
        list = std::make_unique<store::ReportList>(*db);
        return true;
    }
};

ListLoader::ListLoader(const QString& location) : m_worker(std::make_unique<Worker>())
{
    m_worker->location = location;
    m_worker->thread.setObjectName(QStringLiteral("list loader"));
    m_worker->context = new QObject;
    m_worker->context->moveToThread(&m_worker->thread);
    m_worker->thread.start();
}

ListLoader::~ListLoader()
{
    Worker* w = m_worker.get();
    // The connection closes on the thread that used it; the context comes home to be deleted.
    QThread* home = QThread::currentThread();
    QMetaObject::invokeMethod(
        w->context,
        [w, home] {
            w->list.reset();
            w->db.reset();
            w->context->moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    w->thread.quit();
    w->thread.wait();
    delete w->context;
}

bool ListLoader::run(store::ReportList& target, const Listing& listing)
{
    struct Outcome {
        bool ran = false;
        bool ok = false;
        store::ReportList::State state;
    };
    const unsigned serial = ++m_serial;
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    Worker* w = m_worker.get();
    QMetaObject::invokeMethod(w->context, [w, outcome, listing, choice = target.choice(), &loop]() mutable {
        if (w->ready()) {
            w->list->setState(std::move(choice));
            outcome->ok = listing(*w->list);
            outcome->state = w->list->takeState();
            outcome->ran = true;
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome->ran) return listing(target);
    if (serial != m_serial) return target.isOpen(); // a later listing has shown its own outcome
    target.setState(std::move(outcome->state));
    return outcome->ok;
}

} // namespace tv::ui
