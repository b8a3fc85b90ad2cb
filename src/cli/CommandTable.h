// The command line's table of commands. Each command lives in its own file and registers itself
// with a static CommandRegistration; the files are compiled straight into the executable, so
// every registration runs and a new command needs no edit anywhere else. Start-up hooks that a
// layer provides register the same way (HookRegistration).
#pragma once

#include "app/Tdm.h"

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace tv::cli {

/// One exit status scheme for every command, so a script can tell a mistake of its own from a
/// failure of the work.
enum ExitStatus : int {
    kExitDone = 0,
    kExitFailed = 1,          ///< the work failed; the reason is on standard error
    kExitUsage = 2,           ///< wrong use: an unknown option, a missing or unreadable value, a conflict
    kExitAccountDisabled = 3, ///< the laboratory has disabled the account
    kExitInterrupted = 130,   ///< stopped by Ctrl-C
};

struct CommandContext {
    QString appFolder; ///< ends with a separator
    QStringList args;  ///< the words after the command's name
    QTextStream& out;
    QTextStream& err;
    bool quiet = false;  ///< --quiet: `out` discards everything; only errors are shown
    int waitSeconds = 0; ///< --wait: how long to wait for a store another program holds alone
};

struct Command {
    QString name;
    QString usage;                           ///< one line, after "tallyvane --app-folder DIR "
    std::function<int(CommandContext&)> run; ///< an ExitStatus
    QString summary;                         ///< one line: what the command does
    QString help; ///< what `help COMMAND` adds after the usage and summary: options, formats, exit statuses
    /// The command ends on its own after a stop signal and its exit status stands (else 128+signal).
    bool handlesStop = false;
};

class CommandRegistration {
public:
    explicit CommandRegistration(Command command);
};

class HookRegistration {
public:
    explicit HookRegistration(std::function<void(app::TdmHooks&)> install);
};

const Command* findCommand(const QString& name);
QList<Command> allCommands();
/// Lets every registered layer fill its start-up hooks.
void installHooks(app::TdmHooks& hooks);

/// The help texts' shared paragraphs.
extern const char* const kDateFormatsHelp;
extern const char* const kExitStatusHelp;
/// For the commands that talk to the laboratory (all but sync).
extern const char* const kDisabledAccountHelp;

/// Prints "tallyvane COMMAND: reason" and the command's usage on standard error; kExitUsage.
int usageError(CommandContext& context, const QString& command, const QString& reason);

/// One stored report named as LABID CODE [--reference] (history, diff).
struct ReportKeyArgs {
    int labId = 0;
    QString code;
    bool reference = false;
};
/// Reads the command's arguments as one report's key; on a wrong use, says so as usageError does
/// and returns its exit status.
std::optional<int> readReportKeyArgs(CommandContext& context, const QString& command, ReportKeyArgs* key);

/// A path the user typed, made absolute from the current folder (not the installation folder).
QString absoluteFromHere(const QString& path);

} // namespace tv::cli
