// init: creates or opens the installation, runs the start-up and prints what it did and what is
// left to do before the first download.
#include "cli/CliSession.h"
#include "store/LocalDatabase.h"

#include <QDir>
#include <QFileInfo>

namespace tv::cli {

namespace {

struct InitOptions {
    std::optional<app::AccountSetup> account;
    QString error;
};

InitOptions parseInitOptions(const QStringList& args)
{
    InitOptions options;
    QString account, customer, days;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& name = args[i];
        if (i + 1 >= args.size()) {
            options.error = QStringLiteral("%1 needs a value").arg(name);
            return options;
        }
        QString* target = name == QLatin1String("--account")    ? &account
                          : name == QLatin1String("--customer") ? &customer
                          : name == QLatin1String("--days")     ? &days
                                                                : nullptr;
        if (!target) {
            options.error = QStringLiteral("unknown option %1").arg(name);
            return options;
        }
        *target = args[i + 1];
    }
    if (account.isNull() && customer.isNull() && days.isNull()) return options;
    bool accountOk = false, daysOk = false;
    const qlonglong number = account.toLongLong(&accountOk);
    const int kept = days.toInt(&daysOk);
    if (!accountOk || number <= 0 || number > 2147483647 || account != QString::number(number))
        options.error = QStringLiteral("--account must be a whole number above 0");
    else if (customer.trimmed().isEmpty())
        options.error = QStringLiteral("--customer must name the customer");
    else if (!daysOk || kept <= 0)
        options.error = QStringLiteral("--days must be a whole number above 0");
    else
        options.account = app::AccountSetup{account, customer, kept};
    return options;
}

/// The start-up log as the command line tells it: the steps other programs run (the server list
/// and proxy of the windowed program) are the commands' own business here.
void printStartupLog(CommandContext& context, const app::Tdm& tdm)
{
    for (const QString& line : tdm.startupLog()) {
        if (line.endsWith(QLatin1String(": not part of this build"))) continue;
        context.out << line << Qt::endl;
    }
    const QString list = QDir(context.appFolder).filePath(QStringLiteral("SERVERS_DNS_EMP.INI"));
    context.out << "server list: "
                << (QFileInfo::exists(list) ? QDir::toNativeSeparators(list) : QStringLiteral("none yet")) << Qt::endl;
}

void printNextSteps(CommandContext& context, app::Tdm& tdm)
{
    const QString folder = QStringLiteral(" --app-folder ") + QDir::toNativeSeparators(context.appFolder);
    QStringList steps;
    // Read again: a set-up during the start-up does not change the data module's Account.
    if (tdm.config.getConfig(QStringLiteral("USER.ACCOUNT")).text.toInt() <= 0)
        steps << QStringLiteral("tallyvane%1 init --account N --customer NAME --days D").arg(folder);
    if (!QFileInfo::exists(QDir(context.appFolder).filePath(QStringLiteral("SERVERS_DNS_EMP.INI"))))
        steps << QStringLiteral("tallyvane%1 server set URL --ca-file FILE").arg(folder);
    steps << QStringLiteral("tallyvane%1 sync").arg(folder) << QStringLiteral("tallyvane%1 download").arg(folder);
    context.out << "next:" << Qt::endl;
    for (const QString& step : steps)
        context.out << "  " << step << Qt::endl;
}

int runInit(CommandContext& context)
{
    const InitOptions options = parseInitOptions(context.args);
    if (!options.error.isEmpty()) return usageError(context, QStringLiteral("init"), options.error);
    if (!QDir().mkpath(context.appFolder)) {
        context.err << "tallyvane init: the folder " << QDir::toNativeSeparators(context.appFolder)
                    << " cannot be created" << Qt::endl;
        return kExitFailed;
    }
    // A store another program holds alone: wait for it first when asked (--wait).
    if (context.waitSeconds > 0 && QFileInfo::exists(store::databaseLocation(context.appFolder))) {
        store::Connection probe;
        if (!openExistingStore(context, probe)) return kExitFailed;
    }
    PrintedNotices notices(context.out);
    app::UserStore users;
    app::Tdm tdm(context.appFolder, notices, users);
    installHooks(tdm.hooks);
    bool asked = false;
    tdm.askAccount = [&] {
        asked = true;
        return options.account;
    };
    const bool started = tdm.DataModuleCreate();
    printStartupLog(context, tdm);
    if (options.account && !asked && started)
        context.out << "account options ignored: the installation already has account " << tdm.Account << Qt::endl;
    if (!started) {
        context.err << "tallyvane init: start-up stopped: " << notices.lastInstruction() << Qt::endl;
        return kExitFailed;
    }
    printNextSteps(context, tdm);
    return kExitDone;
}

const CommandRegistration registration(
    {QStringLiteral("init"), QStringLiteral("init [--account N --customer NAME --days D]"), runInit,
     QStringLiteral("Creates the installation, or opens it and runs the program's start-up"),
     QStringLiteral("  --account N          the laboratory's account number (a whole number above 0)\n"
                    "  --customer NAME      the customer's name\n"
                    "  --days D             how many days downloaded reports are kept\n\n"
                    "The three go together and are used only when the installation has no account yet.\n"
                    "The installation folder is --app-folder DIR, else TALLYVANE_HOME, else\n"
                    "$XDG_DATA_HOME/tallyvane (~/.local/share/tallyvane). init prints each start-up step and\n"
                    "what is left to do (server set, sync, download).\n")});

} // namespace

} // namespace tv::cli
