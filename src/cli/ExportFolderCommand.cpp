// export-folder PATH: the folder the HL7 files of a run go to. The command line stands for the
// installation's administrator, so it asks no password. A relative path is taken from the current
// folder and stored absolute, so the installation does not depend on where a command later runs.
#include "cli/CliSession.h"
#include "export/ReportFiles.h"
#include "store/ConfigStore.h"

#include <QDir>
#include <QFileInfo>

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("export-folder");

int runExportFolder(CommandContext& context)
{
    if (context.args.size() != 1 || context.args[0].isEmpty())
        return usageError(context, kName, QStringLiteral("name one folder"));
    const QString folder = absoluteFromHere(context.args[0]);
    if (!QFileInfo(folder).isDir())
        return usageError(
            context, kName,
            QStringLiteral("there is no folder %1 (create it first)").arg(QDir::toNativeSeparators(folder)));
    store::Connection connection;
    if (!openExistingStore(context, connection)) return kExitFailed;
    const QString path = exports::includeTrailingSeparator(folder);
    const store::StoreResult written = store::ConfigStore(connection).addConfig(QStringLiteral("EXPORT.PATH"), path);
    if (!written.ok) {
        context.err << "tallyvane export-folder: " << written.message << Qt::endl;
        return kExitFailed;
    }
    context.out << path << Qt::endl;
    return kExitDone;
}

const CommandRegistration registration(
    {kName, QStringLiteral("export-folder PATH"), runExportFolder,
     QStringLiteral("Sets the folder the HL7 files of print --export go to"),
     QStringLiteral("PATH must be an existing folder; a relative one is taken from the current folder. The\n"
                    "command prints the folder as stored (absolute, ending in a separator).\n")});

} // namespace

} // namespace tv::cli
