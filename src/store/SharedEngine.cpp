#include "store/SharedEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tv::store {

namespace {

const QByteArray kSharedMode = "\n# tallyvane: several programs may open one store at once\nServerMode = Classic\n";

bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) return true;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QString shareEmbeddedEngine()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD")) return {};
#ifndef TV_FIREBIRD_ROOT
    return QStringLiteral("the engine's configuration folder was not found when the program was built");
#else
    const QDir system(QStringLiteral(TV_FIREBIRD_ROOT));
    QFile systemConf(system.filePath(QStringLiteral("firebird.conf")));
    if (!systemConf.open(QIODevice::ReadOnly)) return QStringLiteral("%1 cannot be read").arg(systemConf.fileName());
    const QByteArray conf = systemConf.readAll() + kSharedMode;
    // The per-user runtime folder: private to the user and emptied at logout, as such a folder should be.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty()) base = QDir::tempPath();
    const QDir root(base + QStringLiteral("/tallyvane-firebird"));
    if (!QDir().mkpath(root.path())) return QStringLiteral("%1 cannot be created").arg(root.path());
    // Messages, character sets and plugins stay the system's: linked, not copied.
    for (const QFileInfo& entry : system.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == QLatin1String("firebird.conf")) continue;
        const QString link = root.filePath(entry.fileName());
        if (QFileInfo(link).symLinkTarget() == entry.absoluteFilePath()) continue;
        QFile::remove(link);
        // Another command starting at the same moment may have made the same link.
        if (!QFile::link(entry.absoluteFilePath(), link) && QFileInfo(link).symLinkTarget() != entry.absoluteFilePath())
            return QStringLiteral("%1 cannot be linked").arg(link);
    }
    if (!writeIfChanged(root.filePath(QStringLiteral("firebird.conf")), conf))
        return QStringLiteral("%1 cannot be written").arg(root.filePath(QStringLiteral("firebird.conf")));
    qputenv("FIREBIRD", QFile::encodeName(root.path()));
    return {};
#endif
}

} // namespace tv::store
