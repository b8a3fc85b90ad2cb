// tallyvane: the program's operations without a window. The installation folder is the one named
// by --app-folder DIR, else the TALLYVANE_HOME variable, else the per-user data folder
// ($XDG_DATA_HOME/tallyvane, ~/.local/share/tallyvane when that variable is unset).
#include "app/AppFolder.h"
#include "cli/CommandTable.h"
#include "cli/SystemPrinters.h"
#include "remote/Interrupt.h"
#include "store/SharedEngine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <csignal>
#include <optional>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace tv::cli;

namespace {

std::atomic<int> stopSignal{0};

// SIGINT and SIGTERM are blocked in every thread (the database engine's too, whose own handlers
// would otherwise swallow them) and taken by one waiting thread. The first ends every transfer
// under way, so the command unwinds with nothing half-stored; a command that has not ended a few
// seconds later, or a second signal, ends the process at once: the store then rolls back the
// transaction that was open, as after any crash.
void catchStopSignals()
{
    static sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread([] {
        int signal = 0;
        if (sigwait(&stopSignals, &signal) != 0) return;
        stopSignal = signal;
        tv::remote::processInterrupt() = true;
        const timespec grace{3, 0};
        sigtimedwait(&stopSignals, nullptr, &grace);
        _exit(128 + signal);
    }).detach();
}

/// Where --quiet sends what would go to standard output.
class DiscardDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override { return length; }
};

void printGeneralHelp(QTextStream& stream)
{
    stream << "usage: tallyvane [--app-folder DIR] [--quiet] COMMAND [ARGS]\n"
              "       tallyvane help [COMMAND] | COMMAND --help | --help | --version\n\n"
              "commands:\n";
    for (const Command& command : allCommands())
        stream << "  " << command.name.leftJustified(14) << command.summary << '\n';
    stream << "  " << QStringLiteral("help").leftJustified(14) << "Shows these lines, or a command's options\n\n"
           << "global options (before the command):\n"
              "  --app-folder DIR, --app-folder=DIR, -a DIR\n"
              "                the installation folder; without it TALLYVANE_HOME, else\n"
              "                $XDG_DATA_HOME/tallyvane (~/.local/share/tallyvane)\n"
              "  --quiet, -q   print errors only (standard output stays empty)\n"
              "  --wait SECONDS  when another program holds the store alone (the windowed program),\n"
              "                wait up to SECONDS for it instead of failing at once\n"
              "  --help, -h    this text\n"
              "  --version     the program's version\n\n"
           << "First use: tallyvane init --account N --customer NAME --days D, then\n"
              "tallyvane server set URL --ca-file FILE, tallyvane sync and tallyvane download.\n"
           << kExitStatusHelp << "3 the laboratory has disabled the account; 130 stopped by Ctrl-C (143 by SIGTERM).\n";
    stream.flush();
}

void printCommandHelp(QTextStream& stream, const Command& command)
{
    stream << "usage: tallyvane [--app-folder DIR] " << command.usage << "\n\n"
           << command.summary << ".\n\n"
           << command.help;
    if (!command.help.isEmpty() && !command.help.endsWith(QLatin1Char('\n'))) stream << '\n';
    stream << kExitStatusHelp;
    stream.flush();
}

/// The options before the command's name. Returns an exit status when the run ends here.
struct GlobalOptions {
    QString folder;
    bool quiet = false;
    int waitSeconds = 0;
    QStringList rest; ///< the command's name and its words
};

std::optional<int> readGlobalOptions(QStringList args, GlobalOptions& options, QTextStream& out, QTextStream& err)
{
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--app-folder") || option == QLatin1String("-a") ||
            option.startsWith(QLatin1String("--app-folder="))) {
            const bool joined = option.contains(QLatin1Char('='));
            if (!joined && args.isEmpty()) {
                err << "tallyvane: --app-folder needs a folder" << Qt::endl;
                return kExitUsage;
            }
            options.folder = joined ? option.section(QLatin1Char('='), 1) : args.takeFirst();
            if (options.folder.isEmpty()) {
                err << "tallyvane: --app-folder needs a folder, not an empty text" << Qt::endl;
                return kExitUsage;
            }
        } else if (option == QLatin1String("--quiet") || option == QLatin1String("-q")) {
            options.quiet = true;
        } else if (option == QLatin1String("--wait") || option.startsWith(QLatin1String("--wait="))) {
            const bool joined = option.contains(QLatin1Char('='));
            const QString value = joined ? option.section(QLatin1Char('='), 1) : args.value(0);
            if (!joined && !args.isEmpty()) args.removeFirst();
            bool number = false;
            options.waitSeconds = value.toInt(&number);
            if (!number || options.waitSeconds < 0) {
                err << "tallyvane: --wait needs a number of seconds, not \"" << value << "\"" << Qt::endl;
                return kExitUsage;
            }
        } else if (option == QLatin1String("--version") || option == QLatin1String("-V")) {
            out << "tallyvane " << TV_VERSION << Qt::endl;
            return kExitDone;
        } else if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            printGeneralHelp(out);
            return kExitDone;
        } else {
            err << "tallyvane: unknown option " << option << Qt::endl;
            printGeneralHelp(err);
            return kExitUsage;
        }
    }
    options.rest = args;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    catchStopSignals(); // before any other thread starts, so that each inherits the blocked signals
    // Laying out pages needs fonts, which Qt gives only to a GUI application; nothing the commands
    // show (a print job's progress window at most) needs a screen, so the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns on standard error when there is no per-user runtime folder (cron, CI, ssh); the
    // commands promise a one-line reason there, so give it the folder it would pick itself.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/runtime-tallyvane-") + QString::number(getuid());
        if (QDir().mkpath(runtime) &&
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    // Before anything touches a store. Without it the engine keeps its default mode, in which one
    // program at a time opens a store: still safe, and said plainly when it happens.
    tv::store::shareEmbeddedEngine();
    const std::unique_ptr<QGuiApplication> app = makeApplication(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    GlobalOptions options;
    options.folder = qEnvironmentVariable("TALLYVANE_HOME");
    if (const std::optional<int> done = readGlobalOptions(app->arguments().mid(1), options, out, err)) return *done;
    QStringList args = options.rest;
    if (args.isEmpty()) {
        printGeneralHelp(err);
        return kExitUsage;
    }
    if (args.first() == QLatin1String("help")) {
        if (args.size() == 1) {
            printGeneralHelp(out);
            return kExitDone;
        }
        const Command* command = args.size() == 2 ? findCommand(args[1]) : nullptr;
        if (!command) {
            err << "tallyvane help: no command \"" << args.mid(1).join(QLatin1Char(' ')) << "\"" << Qt::endl;
            printGeneralHelp(err);
            return kExitUsage;
        }
        printCommandHelp(out, *command);
        return kExitDone;
    }
    const Command* command = findCommand(args.first());
    if (!command) {
        err << "tallyvane: unknown command \"" << args.first() << "\"" << Qt::endl;
        printGeneralHelp(err);
        return kExitUsage;
    }
    QStringList words = args.mid(1);
    if (words.contains(QLatin1String("--help")) || words.value(0) == QLatin1String("-h")) {
        printCommandHelp(out, *command);
        return kExitDone;
    }
    if (words.removeAll(QStringLiteral("--quiet")) > 0) options.quiet = true;
    DiscardDevice discard;
    if (options.quiet) {
        discard.open(QIODevice::WriteOnly);
        out.setDevice(&discard);
    }
    if (options.folder.isEmpty()) options.folder = tv::app::defaultAppFolder();
    CommandContext context{
        QDir(options.folder).absolutePath() + QLatin1Char('/'), words, out, err, options.quiet, options.waitSeconds};
    const int status = command->run(context);
    if (const int signal = stopSignal) {
        err << "tallyvane " << command->name << ": interrupted" << Qt::endl;
        return command->handlesStop && status != kExitInterrupted ? status : 128 + signal;
    }
    return status;
}
