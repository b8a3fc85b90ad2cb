#include "app/AppFolder.h"

#include <QDir>

namespace tv::app {

QString defaultAppFolder()
{
    // A relative XDG_DATA_HOME is invalid by the base directory rules and is ignored.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/tallyvane");
}

} // namespace tv::app
