// download [--since-last|--stat|--day DATE]: one press of a download button without the window:
// the normal channel, the messages, the reference channel, then the batches it stored listed.
#include "cli/LabCommandSession.h"
#include "cli/OutputFormat.h"
#include "cli/ProgressLine.h"
#include "intake/ResultDownload.h"
#include "intake/TextTable.h"
#include "messages/MessageSync.h"
#include "store/ReportList.h"

namespace tv::cli {

namespace {

int runDownload(CommandContext& context)
{
    const QStringList& args = context.args;
    intake::DownloadMode mode = intake::DownloadMode::SinceLast;
    QDate picked;
    if (args == QStringList{QStringLiteral("--stat")}) {
        mode = intake::DownloadMode::Stat;
    } else if (args.size() == 2 && args[0] == QLatin1String("--day")) {
        mode = intake::DownloadMode::Daily;
        picked = intake::readDate(args[1]).value_or(QDate());
        if (!picked.isValid())
            return usageError(context, QStringLiteral("download"),
                              QStringLiteral("--day needs a date (yyyy-mm-dd or mm/dd/yyyy), not \"%1\"").arg(args[1]));
    } else if (!args.isEmpty() && args != QStringList{QStringLiteral("--since-last")}) {
        return usageError(context, QStringLiteral("download"),
                          QStringLiteral("use --since-last, --stat or --day DATE"));
    }
    LabCommandSession session(context, QStringLiteral("download"));
    if (!session.ok()) return session.failureStatus();
    intake::IntakeContext intake{session.remote(), session.db, session.lab.account, session.notice, intake::sessionNow};
    messages::MessageContext mail{session.remote(), session.db, session.lab.account, intake::sessionNow};
    int newMessages = 0;
    intake::DownloadRun run;
    {
        ProgressLine progress(context);
        session.notices.setBeforeNotice([&] { progress.clear(); });
        const auto starting = [&](intake::DownloadStep step) {
            progress.show(step == intake::DownloadStep::Results    ? QStringLiteral("downloading results...")
                          : step == intake::DownloadStep::Messages ? QStringLiteral("fetching messages...")
                                                                   : QStringLiteral("downloading reference results..."));
        };
        run = intake::runDownload(
            intake, mode, picked, [&] { newMessages = messages::syncMessages(mail, false).stored; }, starting);
        session.notices.setBeforeNotice({});
    }
    context.out << "laboratory: " << session.remote().lastServer() << Qt::endl;
    const auto outcome = [](const intake::ChannelDownload& channel) {
        if (channel.answered && channel.foreign > 0)
            return QStringLiteral("%1 stored of %2 received (%3 of another account refused)")
                .arg(channel.stored)
                .arg(channel.received)
                .arg(channel.foreign);
        if (channel.answered)
            return QStringLiteral("%1 stored of %2 received").arg(channel.stored).arg(channel.received);
        const QString why = channel.failure.describe();
        return why.isEmpty() ? QStringLiteral("none received") : QStringLiteral("none received (%1)").arg(why);
    };
    context.out << "results: " << outcome(run.normal) << Qt::endl;
    context.out << "reference results: " << outcome(run.reference) << Qt::endl;
    context.out << "new messages: " << newMessages << Qt::endl;

    // What this run stored, not the whole day: each channel's new batch.
    for (const intake::ChannelDownload* channel : {&run.normal, &run.reference}) {
        if (channel->stored == 0 || !channel->batch.isValid()) continue;
        store::ReportList list(session.db);
        const bool reference = channel == &run.reference;
        if (reference && !list.switchReferenceMode(channel->batch.date())) continue;
        list.setPickerDate(channel->batch.date());
        // A report received again unchanged keeps its first batch: only what is new is listed.
        if (!list.ListByBatch(channel->batch) || list.rows().rows.isEmpty()) continue;
        context.out << (reference ? "stored reference results, batch " : "stored results, batch ")
                    << channel->batch.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP")) << ":" << Qt::endl
                    << formattedTable(intake::reportTable(list.rows()), OutputFormat::Table);
    }
    for (const intake::ChannelDownload* channel : {&run.normal, &run.reference}) {
        if (!channel->error.isEmpty()) {
            context.err << "tallyvane download: nothing of a channel was stored: " << channel->error << Qt::endl;
            return 1;
        }
    }
    if (session.reportLinkFailure()) return kExitFailed;
    return run.normal.answered && run.reference.answered ? 0 : 1;
}

const CommandRegistration registration(
    {QStringLiteral("download"), QStringLiteral("download [--since-last|--stat|--day DATE]"), runDownload,
     QStringLiteral("Downloads the laboratory's newly released reports and messages"),
     QStringLiteral("  --since-last         what was released since the newest stored report (the default)\n"
                    "  --stat               today's urgent (STAT) releases\n"
                    "  --day DATE           the releases of one day\n\n"
                    "Each channel (results, reference results) is stored as one batch in one transaction;\n"
                    "the command lists what it stored, batch by batch (list --batch takes the batch as shown).\n"
                    "Dates: yyyy-mm-dd or mm/dd/yyyy.\n") + QLatin1String(kDisabledAccountHelp)});

} // namespace

} // namespace tv::cli
