#include "script/FileAccess.h"

#include "script/Builtins.h"

#include <QDir>
#include <QFileInfo>

namespace tv::script {

FileAccess FileAccess::none()
{
    FileAccess access;
    access.m_rule = QStringLiteral("this program is given no file access");
    return access;
}

FileAccess FileAccess::unconfined()
{
    FileAccess access;
    access.m_kind = Kind::Unconfined;
    return access;
}

FileAccess FileAccess::confined(const QStringList& readFolders, const QStringList& writeFolders, QString rule)
{
    FileAccess access;
    access.m_kind = Kind::Confined;
    access.m_rule = std::move(rule);
    // A folder that cannot be resolved (a broken link) lets nothing in.
    for (const QString& folder : readFolders)
        if (const QString r = folder.isEmpty() ? QString() : resolved(folder); !r.isEmpty()) access.m_read.append(r);
    for (const QString& folder : writeFolders)
        if (const QString r = folder.isEmpty() ? QString() : resolved(folder); !r.isEmpty()) access.m_write.append(r);
    return access;
}

QString FileAccess::resolved(const QString& path, bool keepLastEntry)
{
    QString p = path;
    p.replace(u'\\', u'/');
    // Drive letters and network shares name nothing on this system; refused rather than guessed at.
    if (p.isEmpty()) p = QStringLiteral("."); // what QDir makes of it
    if (p.startsWith(QLatin1String("//")) || (p.size() >= 2 && p[1] == u':' && p[0].isLetter())) return {};
    if (!QDir::isAbsolutePath(p)) p = QDir::currentPath() + u'/' + p;
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    // Walked name by name: ".." after a link leaves the link's target, not the folder holding the link.
    QString current; // empty: the root
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            current.truncate(std::max<qsizetype>(current.lastIndexOf(u'/'), 0));
            continue;
        }
        QString next = current + u'/' + part;
        if (!(keepLastEntry && i == parts.size() - 1)) {
            const QFileInfo info(next);
            if (info.isSymLink()) {
                next = info.canonicalFilePath();
                if (next.isEmpty()) return {}; // broken or looping
                if (next == QLatin1String("/")) next.clear();
            }
        }
        current = next;
    }
    return current.isEmpty() ? QStringLiteral("/") : current;
}

bool FileAccess::inside(const QString& path, const QStringList& folders) const
{
    for (const QString& folder : folders) {
        if (folder == QLatin1String("/") || path == folder || path.startsWith(folder + u'/')) return true;
    }
    return false;
}

std::optional<QString> FileAccess::permitted(const QString& path, Use use) const
{
    switch (m_kind) {
    case Kind::None:
        return std::nullopt;
    case Kind::Unconfined:
        return path;
    case Kind::Confined:
        break;
    }
    const QString r = resolved(path, use == Use::WriteEntry);
    if (r.isEmpty()) return std::nullopt;
    const bool allowed = use == Use::Read ? inside(r, m_read) || inside(r, m_write) : inside(r, m_write);
    if (!allowed) return std::nullopt;
    return r;
}

QString permittedPath(Context& cx, const QString& scriptPath, FileAccess::Use use)
{
    QString native = scriptPath;
    native.replace(u'\\', u'/');
    const FileAccess& access = cx.fileAccess();
    if (std::optional<QString> path = access.permitted(native, use)) return *std::move(path);
    QString where = QStringLiteral("\"%1\"").arg(scriptPath);
    const QString r = FileAccess::resolved(native, use == FileAccess::Use::WriteEntry);
    if (!r.isEmpty() && r != native) where += QStringLiteral(" (%1)").arg(r);
    ScriptError error(70,
                      QStringLiteral("Permission denied: %1 cannot be %2: %3")
                          .arg(where, use == FileAccess::Use::Read ? QStringLiteral("read") : QStringLiteral("written"),
                               access.rule()));
    error.fatal = true;
    throw error;
}

} // namespace tv::script
