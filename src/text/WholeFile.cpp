#include "text/WholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace tv::text {

namespace {

// "<final name>.tvpart-<host>-<pid>-<random>.part"
const QRegularExpression& temporaryName()
{
    static const QRegularExpression name(QStringLiteral("\\.tvpart-([A-Za-z0-9.-]*)-(\\d+)-[A-Za-z0-9]{6}\\.part$"));
    return name;
}

QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("-"));
    return host.left(40);
}

QString randomPart()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < 6; ++i)
        out += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return out;
}

bool processGone(qint64 pid)
{
#ifdef Q_OS_UNIX
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

bool syncToDisk(QFile& file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

} // namespace

WholeFile::WholeFile(QString path) : m_path(std::move(path)) {}

WholeFile::~WholeFile()
{
    discard();
}

void WholeFile::fail(const QString& reason, int error)
{
    m_failed = true;
    m_diskFull = error == ENOSPC || m_file.error() == QFileDevice::ResourceError;
#ifdef EDQUOT
    m_diskFull = m_diskFull || error == EDQUOT;
#endif
    m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), reason);
}

bool WholeFile::open()
{
    const QString prefix =
        QStringLiteral("%1.tvpart-%2-%3-").arg(m_path, hostPart()).arg(QCoreApplication::applicationPid());
    // NewOnly creates with 0666 less the umask, the mode any other file of the user gets.
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_file.setFileName(prefix + randomPart() + QStringLiteral(".part"));
        errno = 0;
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) return true;
        if (m_file.error() != QFileDevice::OpenError || !m_file.exists()) break;
    }
    fail(m_file.errorString(), errno);
    return false;
}

bool WholeFile::write(const QByteArray& bytes)
{
    if (m_failed || !m_file.isOpen()) return false;
    // A short write (the disk filled up) goes on until the system says why it stops.
    for (qint64 done = 0; done < bytes.size();) {
        errno = 0;
        const qint64 written = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            fail(m_file.errorString(), errno);
            return false;
        }
        done += written;
    }
    return true;
}

bool WholeFile::commit()
{
    if (m_failed || !m_file.isOpen()) {
        discard();
        return false;
    }
    errno = 0;
    if (!syncToDisk(m_file)) {
        fail(QString::fromLocal8Bit(std::strerror(errno)), errno);
        discard();
        return false;
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        fail(m_file.errorString(), errno);
        discard();
        return false;
    }
    std::error_code failure;
    std::filesystem::rename(QFileInfo(m_file.fileName()).filesystemFilePath(), QFileInfo(m_path).filesystemFilePath(),
                            failure);
    if (failure) {
        fail(QString::fromStdString(failure.message()), failure.value());
        discard();
        return false;
    }
    m_file.setFileName(QString());
    return true;
}

void WholeFile::discard()
{
    if (m_file.fileName().isEmpty()) return;
    m_file.close();
    QFile::remove(m_file.fileName());
    m_file.setFileName(QString());
}

QString writeWhole(const QString& path, const QByteArray& bytes)
{
    WholeFile file(path);
    if (!file.open() || !file.write(bytes) || !file.commit()) return file.errorString();
    return {};
}

bool isWholeFileTemporary(const QString& fileName)
{
    return temporaryName().match(fileName).hasMatch();
}

int removeStaleTemporaries(const QString& folder)
{
    const QString host = hostPart();
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.tvpart-*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = temporaryName().match(entry.fileName());
        if (!match.hasMatch()) continue;
        const bool gone = match.captured(1) == host && processGone(match.captured(2).toLongLong());
        if ((gone || entry.lastModified().toUTC() < dayAgo) && QFile::remove(entry.filePath())) ++removed;
    }
    return removed;
}

} // namespace tv::text
