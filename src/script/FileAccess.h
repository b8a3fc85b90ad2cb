// What a host lets the scripts it runs do with files. The host gives its engine one of these; the
// file system object and host objects that open files ask it before they touch a path. A path is
// judged after it is made absolute and resolved (".", "..", symbolic links), never as written.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tv::script {

class Context;

class FileAccess {
public:
    /// Reading a file or folder (also looking whether it exists); writing creates, changes,
    /// renames or deletes. An entry write acts on a folder entry itself (a link is not followed).
    enum class Use { Read, Write, WriteEntry };

    /// No file at all: the file system object cannot even be made (the default of an engine).
    static FileAccess none();
    /// Every path the process itself may use.
    static FileAccess unconfined();
    /// Reads inside `readFolders` and `writeFolders`, writes inside `writeFolders` only. `rule`
    /// says this in words for the error a refused path raises. Empty folder names count for nothing.
    static FileAccess confined(const QStringList& readFolders, const QStringList& writeFolders, QString rule);

    bool fileSystemObject() const { return m_kind != Kind::None; }
    bool isConfined() const { return m_kind == Kind::Confined; }
    const QString& rule() const { return m_rule; }

    /// The path to work on for `use`: the path as given when unconfined, else the resolved one;
    /// nothing when this access refuses it.
    std::optional<QString> permitted(const QString& path, Use use) const;

    /// `path` absolute with ".", ".." and every symbolic link resolved, also below the part that
    /// exists; with `keepLastEntry` the last name is not resolved. Empty when a link is broken
    /// or loops, or the path has a drive letter or names a network share.
    static QString resolved(const QString& path, bool keepLastEntry = false);

private:
    enum class Kind { None, Unconfined, Confined };
    bool inside(const QString& resolvedPath, const QStringList& folders) const;

    Kind m_kind = Kind::None;
    QStringList m_read;  ///< resolved
    QStringList m_write; ///< resolved
    QString m_rule;
};

/// The path a script may use for `use` under its engine's file access (a script writes "\" or "/").
/// Refused: run-time error 70 "Permission denied" naming the path and the rule; On Error Resume
/// Next does not pass over it, so a refused access always stops the script.
QString permittedPath(Context& cx, const QString& scriptPath, FileAccess::Use use);

} // namespace tv::script
