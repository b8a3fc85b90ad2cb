// A file that appears whole or not at all. It is written under a temporary name beside its final
// one and renamed into place only when every byte went to the disk; a failed or abandoned file
// leaves nothing under the final name. Temporaries carry this machine's name and the writer's
// process id, so a later run can remove those of a writer that died (kill -9, power loss) without
// touching another live writer's. Files are created with the user's normal mode (the umask).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tv::text {

class WholeFile {
public:
    explicit WholeFile(QString path);
    ~WholeFile(); ///< discards a file not committed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    /// Creates the temporary file; false (errorString) when the folder refuses it.
    bool open();
    /// Every byte or false; after a failure the file can only be discarded.
    bool write(const QByteArray& bytes);
    /// Flushes to the disk and renames into place; false (and nothing left) when any of it failed.
    bool commit();
    /// Removes the temporary file.
    void discard();

    bool isOpen() const { return m_file.isOpen(); }
    bool failed() const { return m_failed; }
    /// The last failure was a full disk (or quota).
    bool diskFull() const { return m_diskFull; }
    /// "<final path>: <reason>" of the last failure.
    QString errorString() const { return m_error; }
    const QString& path() const { return m_path; }
    QString temporaryPath() const { return m_file.fileName(); }

private:
    void fail(const QString& reason, int error);

    QString m_path;
    QFile m_file;
    bool m_failed = false;
    bool m_diskFull = false;
    QString m_error;
};

/// Writes `bytes` whole to `path`, replacing a file there; an error ("<path>: <reason>") or empty.
QString writeWhole(const QString& path, const QByteArray& bytes);

/// Whether `fileName` is a temporary name of WholeFile.
bool isWholeFileTemporary(const QString& fileName);

/// Removes from `folder` the temporaries of writers that are gone: those of this machine whose
/// process has ended, and any a day old. Returns how many were removed.
int removeStaleTemporaries(const QString& folder);

} // namespace tv::text
