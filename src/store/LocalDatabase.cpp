#include "store/LocalDatabase.h"

#include "store/FirebirdFile.h"
#include "store/SqlScript.h"
#include "store/StoreHealth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace tv::store {

QString databaseLocation(const QString& appFolder)
{
    const QDir folder(appFolder);
    QFile file(folder.filePath(kServerFileName));
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0 || QStringView(line).first(eq).compare(QLatin1String("server"), Qt::CaseInsensitive) != 0)
                continue;
            const QString value = line.mid(eq + 1);
            if (!value.isEmpty())
                return value;
            break;
        }
    }
    return folder.filePath(kDefaultDatabaseName);
}

bool isServerLocation(const QString& location)
{
    const qsizetype colon = location.indexOf(QLatin1Char(':'));
    if (colon <= 1)  // no host, or a drive letter
        return false;
    const QStringView host = QStringView(location).first(colon);
    return !host.startsWith(u'/') && !host.startsWith(u'.') && !host.contains(u'\\');
}

namespace {

// Builds a new installation's store under a name nobody opens, and gives it the store's name only
// when it is whole: a creation killed part-way left a file no start could open and none would
// replace. A leftover of such a creation holds nothing yet and is built again.
StoreResult createStore(Connection& connection, const QString& location, bool* created)
{
    QLockFile lock(location + QLatin1String(".lock"));
    if (!lock.tryLock(60000))
        return lock.error() == QLockFile::LockFailedError
                   ? StoreResult::fail(QStringLiteral("Another program is creating the store %1.").arg(location),
                                       StoreFailure::InUse)
                   : StoreResult::fail(QStringLiteral("The store %1 cannot be created here.").arg(location),
                                       StoreFailure::NoAccess);
    if (QFileInfo::exists(location)) return connection.open(location);
    const QString building = location + QLatin1String(".new");
    if (QFileInfo::exists(building) && !QFile::remove(building))
        return StoreResult::fail(QStringLiteral("The unfinished store %1 cannot be removed.").arg(building),
                                 StoreFailure::NoAccess);
    QString error;
    if (!createFirebirdDatabase(building, kStoreUser, kStorePassword, &error))
        return StoreResult::fail(error, StoreFailure::NoAccess);
    // Each DDL statement commits; synchronous writes would make a first start take seconds.
    setForcedWrites(building, kStoreUser, kStorePassword, false, nullptr);
    StoreResult built = connection.open(building);
    if (built.ok) built = runSqlScript(connection, schemaScript(QStringLiteral("CreateSchema")));
    connection.close();
    if (built.ok && !setForcedWrites(building, kStoreUser, kStorePassword, true, &error))
        built = StoreResult::fail(error);
    if (built.ok && !QFile::rename(building, location))
        built = StoreResult::fail(QStringLiteral("The new store cannot be named %1.").arg(location),
                                  StoreFailure::NoAccess);
    if (!built.ok) {
        QFile::remove(building);
        return built;
    }
    *created = true;
    return connection.open(location);
}

} // namespace

OpenOutcome openDatabase(Connection& connection, const QString& appFolder)
{
    connection.close();
    OpenOutcome outcome;
    outcome.location = databaseLocation(appFolder);
    const bool isDefault = outcome.location == QDir(appFolder).filePath(kDefaultDatabaseName);
    if (!isServerLocation(outcome.location) && !QFileInfo::exists(outcome.location)) {
        if (!isDefault) {
            static_cast<StoreResult&>(outcome) =
                StoreResult::fail(QStringLiteral("The database file %1 does not exist.").arg(outcome.location),
                                  StoreFailure::Missing);
            return outcome;
        }
        static_cast<StoreResult&>(outcome) = createStore(connection, outcome.location, &outcome.created);
        return outcome;
    }
    // The engine writes into whatever it opens: a damaged file is not handed to it at all.
    if (!isServerLocation(outcome.location)) {
        const StoreHealth health = checkStoreFile(outcome.location);
        if (!health.sound) {
            static_cast<StoreResult&>(outcome) = StoreResult::fail(
                QStringLiteral("The database file is damaged: %1.").arg(health.problem), StoreFailure::Damaged);
            return outcome;
        }
    }
    static_cast<StoreResult&>(outcome) = connection.open(outcome.location);
    return outcome;
}

QString schemaScript(const QString& name)
{
    QFile file(QStringLiteral(":/store/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace tv::store
