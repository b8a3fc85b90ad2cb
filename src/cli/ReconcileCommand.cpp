// reconcile [--days N]: the completeness check. The laboratory lists the keys and release times of
// both channels over the last N days; whatever is missing here or newer there is fetched by key,
// and a ledger per day says what was released, held, fetched now and is still missing.
#include "app/Tdm.h"
#include "cli/LabCommandSession.h"
#include "cli/OutputFormat.h"
#include "cli/ProgressLine.h"
#include "intake/Reconcile.h"
#include "intake/TextTable.h"
#include "store/SqlLiteral.h"

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("reconcile");
constexpr int kDefaultDays = 7;

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("MM/dd/yyyy"));
}

QString keyText(const intake::ReleaseKey& key)
{
    return QStringLiteral("%1 %2, released %3")
        .arg(QString::number(key.labId), key.code, key.process.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
}

// The installation's days kept, as the start-up's clean-up reads them.
int daysKept(store::Connection& db)
{
    const store::TextResult stored = store::ConfigStore(db).getConfig(QStringLiteral("DATA.ACTIVE"));
    return app::readDaysKept(stored.text).value_or(app::kDefaultDaysKept);
}

void printLedger(CommandContext& context, const char* title, const intake::ChannelReconcile& channel)
{
    if (!channel.checked()) {
        const QString why = !channel.error.isEmpty() ? channel.error : channel.failure.describe();
        context.out << title << ": not checked" << (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why))
                    << Qt::endl;
        return;
    }
    intake::TextTable table({QStringLiteral("DAY"), QStringLiteral("RELEASED"), QStringLiteral("STORED"),
                             QStringLiteral("FETCHED"), QStringLiteral("MISSING")});
    intake::LedgerDay total;
    for (const intake::LedgerDay& day : channel.days) {
        table.addRow({dayText(day.day), QString::number(day.released), QString::number(day.stored),
                      QString::number(day.fetched), QString::number(day.missing)});
        total.released += day.released;
        total.stored += day.stored;
        total.fetched += day.fetched;
        total.missing += day.missing;
    }
    table.addRow({QStringLiteral("total"), QString::number(total.released), QString::number(total.stored),
                  QString::number(total.fetched), QString::number(total.missing)});
    context.out << title << ":" << Qt::endl << formattedTable(table, OutputFormat::Table);
    if (channel.batch.isValid())
        context.out << "fetched now: " << channel.fetched << ", stored as batch "
                    << channel.batch.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP")) << Qt::endl;
    for (const intake::ReleaseKey& key : channel.stillMissing)
        context.out << "still missing: " << keyText(key) << Qt::endl;
    for (const intake::ReleaseKey& key : channel.notListed)
        context.out << "stored here, no longer listed by the laboratory: " << keyText(key) << Qt::endl;
}

int runReconcile(CommandContext& context)
{
    const QStringList& args = context.args;
    std::optional<int> days;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--days"))
            return usageError(context, kName, QStringLiteral("unknown option %1").arg(args[i]));
        if (days) return usageError(context, kName, QStringLiteral("--days is given twice"));
        if (i + 1 >= args.size()) return usageError(context, kName, QStringLiteral("--days needs a value"));
        days = store::readWholeNumber(args[++i]);
        if (!days || *days == 0)
            return usageError(context, kName,
                              QStringLiteral("--days needs a whole number of at least 1, not \"%1\"").arg(args[i]));
    }
    LabCommandSession session(context, kName);
    if (!session.ok()) return session.failureStatus();
    // Reports older than the installation keeps would be fetched only for the next start to remove them.
    const int kept = daysKept(session.db);
    if (days && *days > kept)
        return usageError(context, kName,
                          QStringLiteral("--days %1 reaches past the %2 days this installation keeps (DATA.ACTIVE)")
                              .arg(*days)
                              .arg(kept));
    const intake::ReconcilePeriod period =
        intake::reconcilePeriod(intake::sessionNow(), days.value_or(qMin(kDefaultDays, kept)));
    intake::IntakeContext intake{session.remote(), session.db, session.lab.account, session.notice, intake::sessionNow};
    intake::ChannelReconcile normal, reference;
    {
        ProgressLine progress(context);
        session.notices.setBeforeNotice([&] { progress.clear(); });
        progress.show(QStringLiteral("checking results..."));
        normal = intake::reconcileChannel(intake, store::Channel::Normal, period);
        progress.show(QStringLiteral("checking reference results..."));
        reference = intake::reconcileChannel(intake, store::Channel::Reference, period);
        session.notices.setBeforeNotice({});
    }
    context.out << "laboratory: " << session.remote().lastServer() << Qt::endl;
    context.out << "period: releases from " << period.start.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) << " to "
                << period.end.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) << Qt::endl;
    printLedger(context, "results", normal);
    printLedger(context, "reference results", reference);

    int status = kExitDone;
    for (const intake::ChannelReconcile* channel : {&normal, &reference}) {
        const char* title = channel == &normal ? "results" : "reference results";
        if (!channel->error.isEmpty()) {
            context.err << "tallyvane reconcile: nothing of the " << title << " was stored: " << channel->error
                        << Qt::endl;
            status = kExitFailed;
        } else if (channel->checked() && !channel->stillMissing.isEmpty()) {
            context.err << "tallyvane reconcile: " << channel->stillMissing.size() << " " << title
                        << " still missing after the fetch" << Qt::endl;
            status = kExitFailed;
        }
    }
    if (session.reportLinkFailure()) return kExitFailed;
    return normal.checked() && reference.checked() ? status : kExitFailed;
}

const CommandRegistration registration(
    {kName, QStringLiteral("reconcile [--days N]"), runReconcile,
     QStringLiteral("Checks that every report the laboratory released lately is stored, and fetches what is not"),
     QStringLiteral("  --days N             the last N days, today included (default 7, at most the days the\n"
                    "                       installation keeps reports: DATA.ACTIVE)\n\n"
                    "The laboratory lists the keys and release times of both channels over the period; a report\n"
                    "missing here, or released again there since it was stored, is fetched by its key, and each\n"
                    "channel's fetched reports are stored as one batch in one transaction. This finds what a\n"
                    "since-last download cannot see: a report released late with a release time before the newest\n"
                    "one stored, a report deleted here, a download that failed unnoticed.\n"
                    "A ledger per channel gives, per day of release: RELEASED (listed by the laboratory) = STORED\n"
                    "(held here before the check) + FETCHED (now) + MISSING (still not here). It then names each\n"
                    "report still missing and each report held here, released in the period, that the laboratory\n"
                    "no longer lists (it is kept). A release older at the laboratory than the one stored is never\n"
                    "fetched over it.\n"
                    "Exit status 1 also when a report is still missing after the fetch.\n") +
         QLatin1String(kDisabledAccountHelp)});

} // namespace

} // namespace tv::cli
