// TextStream: text files written as single-byte Windows-1252 (or UTF-16LE when Unicode is asked
// for), every byte charged against the engine's output limit; reading works on the decoded text.
// A file written anew appears under its name only on a clean Close (or release): until then it is
// a temporary beside it, and a failed write, or a failed host call that left it open, discards it.
// Appending writes in place. Every write is checked; one the script chose to ignore still fails
// the host call (ScriptEngine asks takeWriteFailure), so no lost file passes for a written one.

#include "script/FileAccess.h"
#include "script/library/Args.h"
#include "script/library/FileSystem.h"
#include "text/Cp1252.h"
#include "text/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <exception>

namespace tv::script::lib {

namespace {

enum { kWrite, kWriteLine, kWriteBlankLines, kRead, kReadLine, kReadAll, kSkip, kSkipLine, kAtEndOfStream,
       kAtEndOfLine, kLine, kColumn, kClose };

const ClassInfo kInfo("TextStream", {{"Write", kWrite, 1, 1},
                                     {"WriteLine", kWriteLine, 0, 1},
                                     {"WriteBlankLines", kWriteBlankLines, 1, 1},
                                     {"Read", kRead, 1, 1},
                                     {"ReadLine", kReadLine, 0, 0},
                                     {"ReadAll", kReadAll, 0, 0},
                                     {"Skip", kSkip, 1, 1},
                                     {"SkipLine", kSkipLine, 0, 0},
                                     {"AtEndOfStream", kAtEndOfStream, 0, 0},
                                     {"AtEndOfLine", kAtEndOfLine, 0, 0},
                                     {"Line", kLine, 0, 0},
                                     {"Column", kColumn, 0, 0},
                                     {"Close", kClose, 0, 0}});

constexpr qint64 kMaxReadBytes = qint64(256) << 20;

class TextStream;

// The engine's text files open for writing, the first write failure not yet reported to the host and
// the files put in place since the host last asked. Shared with the streams, which may outlive the
// engine's state.
struct WriteLog {
    QSet<TextStream*> open;
    std::optional<ScriptError> failure;
    QStringList written;
};

struct OpenWrites {
    std::shared_ptr<WriteLog> log = std::make_shared<WriteLog>();
};

class TextStream : public NativeObject {
public:
    TextStream(bool writing, bool unicode) : NativeObject(kInfo), m_writing(writing), m_unicode(unicode) {}
    ~TextStream() override
    {
        // Released without Close: a clean implicit close, unless a script error is unwinding.
        if (!m_closed && m_writing) finish(std::uncaught_exceptions() == 0);
    }

    bool openWrite(Context& cx, const QString& path, bool append, bool mark)
    {
        m_log = cx.state<OpenWrites>().log;
        if (append) {
            m_file.setFileName(path);
            if (!m_file.open(QIODevice::Append | QIODevice::Unbuffered)) return false;
        } else {
            m_whole = std::make_unique<text::WholeFile>(path);
            if (!m_whole->open()) return false;
        }
        m_log->open.insert(this);
        if (mark) put("\xFF\xFE");
        return true;
    }

    /// The host call that wrote this file failed: it is not put in place.
    void abandon() { m_abandoned = true; }

    void setText(QString text) { m_text = std::move(text); }

    Variant invoke(Context& cx, int id, Invoke kind, std::span<Variant> args) override;

private:
    void write(Context& cx, const QString& s);
    void put(const QByteArray& bytes);
    [[noreturn]] void failed(int number, const QString& description);
    /// Closes the file; false when it could not be put in place (already reported when it failed before).
    bool finish(bool keep);
    QString read(qsizetype count);
    QString readLine();
    bool atEnd() const { return m_pos >= m_text.size(); }

    QFile m_file;                             ///< appending
    std::unique_ptr<text::WholeFile> m_whole; ///< writing anew
    std::shared_ptr<WriteLog> m_log;
    QString m_text;
    qsizetype m_pos = 0;
    int32_t m_line = 1;
    int32_t m_column = 1;
    bool m_writing;
    bool m_unicode;
    bool m_closed = false;
    bool m_failed = false;
    bool m_abandoned = false;
};

void TextStream::failed(int number, const QString& description)
{
    m_failed = true;
    const ScriptError error(number, description);
    if (m_log && !m_log->failure) m_log->failure = error;
    throw error;
}

void TextStream::put(const QByteArray& bytes)
{
    if (m_whole) {
        if (!m_whole->write(bytes))
            failed(m_whole->diskFull() ? 61 : 57,
                   QStringLiteral("%1: %2").arg(m_whole->diskFull() ? QStringLiteral("Disk full")
                                                                    : QStringLiteral("Device I/O error"),
                                                m_whole->errorString()));
    } else {
        // A short write (the disk filled up) goes on until the system says why it stops.
        for (qint64 done = 0; done < bytes.size();) {
            const qint64 written = m_file.write(bytes.constData() + done, bytes.size() - done);
            if (written <= 0) {
                const bool full = m_file.error() == QFileDevice::ResourceError;
                failed(full ? 61 : 57, QStringLiteral("%1: %2: %3")
                                           .arg(full ? QStringLiteral("Disk full") : QStringLiteral("Device I/O error"),
                                                QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
            }
            done += written;
        }
    }
}

bool TextStream::finish(bool keep)
{
    m_closed = true;
    if (m_log) m_log->open.remove(this);
    const bool keepIt = keep && !m_failed && !m_abandoned;
    if (!m_whole) {
        m_file.close();
        if (m_log && keepIt) m_log->written.append(m_file.fileName());
        return true;
    }
    if (!keepIt) {
        m_whole->discard();
        return !keep || m_failed;
    }
    if (m_whole->commit()) {
        if (m_log) m_log->written.append(m_whole->path());
        return true;
    }
    m_failed = true;
    if (m_log && !m_log->failure) m_log->failure = ScriptError(m_whole->diskFull() ? 61 : 57, m_whole->errorString());
    return false;
}

void TextStream::write(Context& cx, const QString& s)
{
    QByteArray bytes;
    if (m_unicode) {
        bytes.resize(s.size() * 2);
        for (qsizetype i = 0; i < s.size(); ++i) {
            bytes[2 * i] = char(s[i].unicode() & 0xFF);
            bytes[2 * i + 1] = char(s[i].unicode() >> 8);
        }
    } else {
        bytes.resize(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            bool mapped;
            bytes[i] = text::cp1252Byte(s[i].unicode(), &mapped);
            if (!mapped) // refused before a byte is written: the file stays as it was
                raise(5, QStringLiteral("Invalid procedure call or argument: a character has no code in a "
                                        "Windows-1252 text file (open it as Unicode)"));
        }
    }
    cx.chargeOutput(bytes.size());
    put(bytes);
    for (QChar c : s) {
        if (c == u'\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
    }
}

QString TextStream::read(qsizetype count)
{
    const QString s = m_text.mid(m_pos, count);
    for (QChar c : s) {
        if (c == u'\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
    }
    m_pos += s.size();
    return s;
}

// A line ends at CR LF, LF or CR; the ending is consumed but not returned.
QString TextStream::readLine()
{
    qsizetype end = m_pos;
    while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r')
        ++end;
    const QString line = m_text.mid(m_pos, end - m_pos);
    if (end < m_text.size())
        end += (m_text[end] == u'\r' && end + 1 < m_text.size() && m_text[end + 1] == u'\n') ? 2 : 1;
    m_pos = end;
    ++m_line;
    m_column = 1;
    return line;
}

Variant TextStream::invoke(Context& cx, int id, Invoke kind, std::span<Variant> args)
{
    if (kind != Invoke::Get)
        raise(450);
    m_info.checkArgs(id, args.size());
    if (id == kClose) {
        if (m_closed)
            return {};
        if (m_writing && !finish(true) && !m_abandoned)
            raise(m_whole->diskFull() ? 61 : 57, m_whole->errorString());
        m_closed = true;
        return {};
    }
    if (id == kLine)
        return Variant::fromLong(m_line);
    if (id == kColumn)
        return Variant::fromLong(m_column);
    if (m_closed)
        raise(52);
    const bool writer = id <= kWriteBlankLines;
    if (writer != m_writing)
        raise(54);
    switch (id) {
    case kWrite:
        write(cx, args[0].toString());
        return {};
    case kWriteLine:
        write(cx, (args.empty() ? QString() : args[0].toString()) + QStringLiteral("\r\n"));
        return {};
    case kWriteBlankLines: {
        const int32_t n = args[0].toLong();
        if (n < 0)
            raise(5);
        checkLength(int64_t(n) * 2);
        write(cx, QStringLiteral("\r\n").repeated(n));
        return {};
    }
    case kAtEndOfStream:
        return Variant::fromBool(atEnd());
    case kAtEndOfLine:
        return Variant::fromBool(atEnd() || m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n');
    default:
        break;
    }
    if (atEnd())
        raise(62);
    switch (id) {
    case kRead: {
        const int32_t n = args[0].toLong();
        if (n < 1)
            raise(5);
        return Variant(read(n));
    }
    case kReadLine:
        return Variant(readLine());
    case kReadAll:
        return Variant(read(m_text.size()));
    case kSkip: {
        const int32_t n = args[0].toLong();
        if (n < 0)
            raise(5);
        read(n);
        return {};
    }
    default:
        readLine();
        return {};
    }
}

QString decode(const QByteArray& bytes, int format)
{
    const bool marked = bytes.startsWith("\xFF\xFE");
    if (format == -1 || (format == -2 && marked)) {
        const qsizetype from = marked ? 2 : 0;
        QString s((bytes.size() - from) / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < s.size(); ++i)
            s[i] = QChar(char16_t(uint8_t(bytes[from + 2 * i]) | uint8_t(bytes[from + 2 * i + 1]) << 8));
        return s;
    }
    QString s(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        s[i] = QChar(text::cp1252Char(uint8_t(bytes[i])));
    return s;
}

// Only regular files: devices and pipes would never end.
int openError(const QString& path)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        return 76;
    if (info.exists() && !info.isFile())
        return 70;
    return info.exists() ? 70 : 53;
}

} // namespace

Variant openTextStream(Context& cx, const QString& scriptPath, const TextOpen& how)
{
    using Use = FileAccess::Use;
    QString path = permittedPath(cx, scriptPath, how.mode == IoMode::Read ? Use::Read : Use::Write);
    // Opening for reading may create the file: that is a write.
    if (how.mode == IoMode::Read && how.create && !QFileInfo::exists(path))
        path = permittedPath(cx, scriptPath, Use::Write);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        raise(70);
    if (info.exists() && how.failIfExists)
        raise(58);
    if (!info.exists()) {
        if (!how.create)
            raise(info.dir().exists() ? 53 : 76);
        QFile empty(path);
        if (how.mode == IoMode::Read && !empty.open(QIODevice::WriteOnly))
            raise(openError(path));
    }
    if (how.mode == IoMode::Read) {
        if (info.size() > kMaxReadBytes)
            raise(7);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            raise(openError(path));
        Ref<TextStream> stream(new TextStream(false, how.format == -1));
        stream->setText(decode(file.readAll(), how.format));
        return Variant::fromObject(stream.get());
    }
    const bool unicode = how.format == -1;
    const bool append = how.mode == IoMode::Append;
    Ref<TextStream> stream(new TextStream(true, unicode));
    if (!stream->openWrite(cx, path, append, unicode && !(append && info.exists() && info.size() > 0)))
        raise(openError(path));
    return Variant::fromObject(stream.get());
}

void abandonOpenWrites(Context& cx)
{
    for (TextStream* stream : cx.state<OpenWrites>().log->open)
        stream->abandon();
}

std::optional<ScriptError> takeWriteFailure(Context& cx)
{
    return std::exchange(cx.state<OpenWrites>().log->failure, std::nullopt);
}

void noteWrittenFile(Context& cx, const QString& path)
{
    // A host that never takes the list (tvscript) must not grow it for every file a long script writes.
    constexpr qsizetype kMostKept = 65536;
    QStringList& written = cx.state<OpenWrites>().log->written;
    if (written.size() < kMostKept) written.append(path);
}

QStringList takeWrittenFiles(Context& cx)
{
    return std::exchange(cx.state<OpenWrites>().log->written, QStringList());
}

} // namespace tv::script::lib
