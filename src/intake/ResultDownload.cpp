#include "intake/ResultDownload.h"

#include "intake/ChannelStore.h"

namespace tv::intake {

bool lastProcessDate(IntakeContext& c, store::Channel channel, QDateTime* start, QString* error)
{
    const QDateTime now = c.now();
    QDateTime newest;
    if (!newestStoredProcess(c.db, channel, now, &newest, error)) return false;
    *start = lastProcessFloor(newest, now.date());
    // Past the window's own reach ahead, a release time is wrong, not a clock a little fast.
    QString future;
    if (!futureStoredRelease(c.db, channel, now.addSecs(kAheadSeconds), &future, error)) return false;
    if (!future.isEmpty())
        c.notice(QStringLiteral("A stored release time lies in the future"),
                 QStringLiteral("The laboratory gave %1. Since-last downloads start at the newest release up to "
                                "now instead: %2.")
                     .arg(future, start->toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"))));
    return true;
}

ChannelDownload downloadChannel(IntakeContext& c, store::Channel channel, DownloadMode mode, const QDate& baseDate)
{
    ChannelDownload result;
    QDateTime since;
    if (mode == DownloadMode::SinceLast && !lastProcessDate(c, channel, &since, &result.error))
        return result;
    const DownloadWindow window = downloadWindow(mode, baseDate, c.now(), since);
    c.remote.remoteQuery(downloadStatement(channel, window, c.account), true);
    if (!c.remote.gotData()) {
        result.failure = c.remote.lastFailure();
        return result;
    }
    result.answered = true;
    result.batch = c.now();
    const remote::Rowset& vt = c.remote.vt();
    result.received = int(vt.rows.size());
    if (vt.rows.isEmpty()) {
        c.notice(emptyAnswerInstruction(channel), searchDateContent(window.searchDate));
        return result;
    }
    const StoreOutcome outcome = storeChannelRows(c.db, channel, vt, result.batch, c.account);
    result.stored = outcome.stored;
    result.foreign = outcome.foreign;
    result.error = outcome.error;
    return result;
}

QDate downloadBaseDate(DownloadMode mode, const QDate& picked, const QDate& today)
{
    switch (mode) {
    case DownloadMode::Daily:
        return picked.addDays(-1);
    case DownloadMode::Stat:
        return today;
    case DownloadMode::SinceLast:
        break;
    }
    return QDate(1900, 1, 1);
}

DownloadRun runDownload(IntakeContext& c, DownloadMode mode, const QDate& picked,
                        const std::function<void()>& fetchMessages, const std::function<void(DownloadStep)>& starting)
{
    const auto step = [&](DownloadStep s) {
        if (starting)
            starting(s);
    };
    DownloadRun run;
    const QDate base = downloadBaseDate(mode, picked, c.now().date());
    step(DownloadStep::Results);
    run.normal = downloadResults(c, mode, base);
    if (fetchMessages) {
        step(DownloadStep::Messages);
        fetchMessages();
    }
    step(DownloadStep::ReferenceResults);
    run.reference = downloadReferenceResults(c, mode, base);
    run.newReferenceResults = run.reference.stored > 0;
    return run;
}

} // namespace tv::intake
