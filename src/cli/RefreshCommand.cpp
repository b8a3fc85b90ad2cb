// refresh LABID CODE [--reference] (or --labid N --code C): re-fetches one stored report and replaces it when the
// laboratory has released it again since (it then counts as unprinted).
#include "cli/CliSession.h"
#include "intake/CopyRequest.h"
#include "intake/LabLink.h"
#include "store/SqlLiteral.h"

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("refresh");

struct RefreshArgs {
    QString labId;
    QString code;
    bool reference = false;
};

/// The report's key, given as two words or as --labid N --code C; an error text when wrong.
QString parseArgs(const QStringList& args, RefreshArgs& parsed)
{
    QStringList words;
    bool byOption = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--reference")) {
            parsed.reference = true;
        } else if (a == QLatin1String("--labid") || a == QLatin1String("--code")) {
            if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value").arg(a);
            QString& target = a == QLatin1String("--labid") ? parsed.labId : parsed.code;
            if (!target.isNull()) return QStringLiteral("%1 is given twice").arg(a);
            target = args[++i];
            byOption = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            words.append(a);
        }
    }
    if (byOption && !words.isEmpty()) return QStringLiteral("give the report as LABID CODE or as --labid N --code C");
    if (!byOption) {
        if (words.size() != 2) return QStringLiteral("name one report: LABID CODE");
        parsed.labId = words[0];
        parsed.code = words[1];
    }
    if (parsed.labId.isEmpty() || parsed.code.isEmpty()) return QStringLiteral("name one report: --labid N --code C");
    if (!store::readWholeNumber(parsed.labId))
        return QStringLiteral("--labid needs a whole number (a sample's LABID), not \"%1\"").arg(parsed.labId);
    return {};
}

int runRefresh(CommandContext& context)
{
    RefreshArgs parsed;
    if (const QString error = parseArgs(context.args, parsed); !error.isEmpty())
        return usageError(context, kName, error);
    const QStringList args{parsed.labId, parsed.code};
    const bool reference = parsed.reference;
    const std::optional<int> labId = store::readWholeNumber(parsed.labId);
    const store::Channel channel = store::channelFor(reference);
    store::Connection db;
    if (!openExistingStore(context, db)) return kExitFailed;
    if (refuseDisabledAccount(context, db, kName)) return kExitAccountDisabled;
    const store::QueryResult stored = db.select(QStringLiteral("SELECT PROCESS FROM %1 WHERE LABID=? AND GENERICCODE=?")
                                                    .arg(store::channelNames(channel).table),
                                                {*labId, args[1]});
    if (!stored.ok || stored.rows.rows.isEmpty()) {
        context.err << "tallyvane refresh: no stored report " << *labId << " " << args[1] << Qt::endl;
        return kExitFailed;
    }
    PrintedNotices notices(context.out);
    const remote::NoticeFn notice = [&](const QString& i, const QString& c) { notices.showNotice(i, c); };
    intake::LabSession lab = intake::openLabSession(db, context.appFolder, notice);
    if (!lab.remote) {
        context.err << "tallyvane refresh: " << lab.error << Qt::endl;
        return kExitFailed;
    }
    intake::IntakeContext intake{*lab.remote, db, lab.account, notice, intake::sessionNow};
    QString error;
    const intake::RefreshOutcome outcome = intake::refreshReport(
        intake, channel, {*labId, args[1], stored.rows.value(0, u"PROCESS").toDateTime()}, &error);
    switch (outcome) {
    case intake::RefreshOutcome::Updated:
        context.out << "updated: released again, now unprinted" << Qt::endl;
        return kExitDone;
    case intake::RefreshOutcome::Unchanged:
        context.out << "unchanged: the stored report is current" << Qt::endl;
        return kExitDone;
    case intake::RefreshOutcome::NotAtLaboratory:
        context.out << "unchanged: the laboratory does not hold this report" << Qt::endl;
        return kExitDone;
    case intake::RefreshOutcome::Skipped:
    case intake::RefreshOutcome::NoAnswer:
        break;
    case intake::RefreshOutcome::StoreFailed:
        context.err << "tallyvane refresh: " << error << Qt::endl;
        return kExitFailed;
    }
    context.err << "tallyvane refresh: no answer from the laboratory" << Qt::endl;
    return kExitFailed;
}

const CommandRegistration registration(
    {kName, QStringLiteral("refresh (LABID CODE | --labid N --code C) [--reference]"), runRefresh,
     QStringLiteral("Fetches one stored report again and replaces it when the laboratory released it again"),
     QStringLiteral("  LABID CODE, --labid N --code C   the stored report: its sample number and procedure code\n"
                    "  --reference          a reference-laboratory report\n\n"
                    "A report released again since it was stored replaces the stored one and counts as\n"
                    "unprinted (\"updated\"); otherwise it stays as it is (\"unchanged\").\n") + QLatin1String(kDisabledAccountHelp)});

} // namespace

} // namespace tv::cli
