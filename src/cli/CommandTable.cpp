#include "cli/CommandTable.h"

#include "store/SqlLiteral.h"

#include <QDir>
#include <algorithm>

namespace tv::cli {

namespace {

// Function-local statics: registrations in other files may run before anything here.
QList<Command>& commandTable()
{
    static QList<Command> table;
    return table;
}

QList<std::function<void(app::TdmHooks&)>>& hookTable()
{
    static QList<std::function<void(app::TdmHooks&)>> table;
    return table;
}

} // namespace

CommandRegistration::CommandRegistration(Command command)
{
    commandTable().append(std::move(command));
}

HookRegistration::HookRegistration(std::function<void(app::TdmHooks&)> install)
{
    hookTable().append(std::move(install));
}

const Command* findCommand(const QString& name)
{
    for (const Command& command : commandTable())
        if (command.name == name) return &command;
    return nullptr;
}

QList<Command> allCommands()
{
    QList<Command> sorted = commandTable();
    std::sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return sorted;
}

void installHooks(app::TdmHooks& hooks)
{
    for (const auto& install : hookTable())
        install(hooks);
}

const char* const kDateFormatsHelp =
    "Dates: yyyy-mm-dd or mm/dd/yyyy (2026-12-11, 12/11/2026).\n"
    "Batch moments (--batch): as list prints them, in its BATCH column (12/11/2026 09:00:00 AM) or\n"
    "its batch tabs (09:00:00 am - 12 Recs, a batch of the picked day), or yyyy-mm-ddThh:mm:ss.\n";

const char* const kDisabledAccountHelp =
    "Exit status 3: the laboratory has disabled the account (as the last sync found); sync checks again.\n";

const char* const kExitStatusHelp =
    "Exit status: 0 done; 1 failed (the reason on standard error); 2 wrong use\n"
    "(an unknown option, a missing or unreadable value, options that exclude each other).\n";

int usageError(CommandContext& context, const QString& command, const QString& reason)
{
    context.err << "tallyvane " << command << ": " << reason << Qt::endl;
    if (const Command* known = findCommand(command))
        context.err << "usage: tallyvane " << known->usage << Qt::endl
                    << "(tallyvane help " << command << " says more)" << Qt::endl;
    return kExitUsage;
}

QString absoluteFromHere(const QString& path)
{
    return path.isEmpty() ? path : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

std::optional<int> readReportKeyArgs(CommandContext& context, const QString& command, ReportKeyArgs* key)
{
    QStringList words;
    for (const QString& a : context.args) {
        if (a == QLatin1String("--reference"))
            key->reference = true;
        else if (a.startsWith(QLatin1String("--")))
            return usageError(context, command, QStringLiteral("unknown option %1").arg(a));
        else
            words << a;
    }
    if (words.size() != 2) return usageError(context, command, QStringLiteral("name one report: LABID CODE"));
    const std::optional<int> labId = store::readWholeNumber(words[0]);
    if (!labId)
        return usageError(context, command,
                          QStringLiteral("LABID needs a whole number (a sample's LABID), not \"%1\"").arg(words[0]));
    key->labId = *labId;
    key->code = words[1];
    return std::nullopt;
}

} // namespace tv::cli
