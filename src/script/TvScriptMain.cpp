// tvscript FILE.vbs [ARGUMENT...]: runs a script file in a fresh engine with a WScript object (standard
// streams, arguments), as the script writers' command-line host and the test driver. Exit 0, 65 on a compile error, 70
// on a run-time error. Scripts here are the user's own: they reach every file the user may.
#include "script/Builtins.h"
#include "script/ScriptEngine.h"
#include "script/library/Args.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace tv::script;

namespace {

struct QuitRequest {
    int code;
};

/// Writes all of the text or fails with "Device I/O error": output cut short is never reported as done.
void writeTo(FILE* out, const QString& text)
{
    Context::current().chargeOutput(text.size());
    const QByteArray bytes = text.toUtf8();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) != size_t(bytes.size()) || std::ferror(out))
        raise(57);
}

enum StreamMember {
    kWrite,
    kWriteLine,
    kWriteBlankLines,
    kClose,
    kRead,
    kReadLine,
    kReadAll,
    kSkip,
    kSkipLine,
    kAtEndOfStream,
    kAtEndOfLine
};
const ClassInfo kStreamInfo("TextStream", {{"Write", kWrite, 1, 1},
                                           {"WriteLine", kWriteLine, 0, 1},
                                           {"WriteBlankLines", kWriteBlankLines, 1, 1},
                                           {"Close", kClose, 0, 0},
                                           {"Read", kRead, 1, 1},
                                           {"ReadLine", kReadLine, 0, 0},
                                           {"ReadAll", kReadAll, 0, 0},
                                           {"Skip", kSkip, 1, 1},
                                           {"SkipLine", kSkipLine, 0, 0},
                                           {"AtEndOfStream", kAtEndOfStream, 0, 0},
                                           {"AtEndOfLine", kAtEndOfLine, 0, 0}});

/// StdOut and StdErr (write only) and StdIn (read only), as the console host gives them.
class StdStream : public NativeObject {
public:
    explicit StdStream(FILE* file, bool input) : NativeObject(kStreamInfo), m_file(file), m_input(input) {}
    Variant invoke(Context&, int id, Invoke kind, std::span<Variant> args) override
    {
        if (kind != Invoke::Get) raise(438);
        m_info.checkArgs(id, args.size());
        const bool reading = id >= kRead;
        if (id != kClose && reading != m_input) raise(54); // Bad file mode
        switch (id) {
        case kWrite:
            writeTo(m_file, args[0].toString());
            return {};
        case kWriteLine:
            writeTo(m_file, (args.empty() ? QString() : args[0].toString()) + u'\n');
            return {};
        case kWriteBlankLines: {
            const int32_t lines = args[0].toLong();
            if (lines < 0) raise(5);
            writeTo(m_file, QString(lines, u'\n'));
            return {};
        }
        case kClose:
            return {};
        case kRead: {
            const int32_t count = args[0].toLong();
            if (count <= 0) raise(5);
            QByteArray bytes;
            for (int32_t i = 0; i < count && !atEnd(); ++i)
                bytes += char(std::fgetc(m_file));
            return Variant(QString::fromUtf8(bytes));
        }
        case kReadLine:
        case kSkipLine: {
            if (atEnd()) raise(62);
            QByteArray line;
            for (int c; (c = std::fgetc(m_file)) != EOF && c != '\n';)
                line += char(c);
            if (line.endsWith('\r')) line.chop(1);
            if (id == kSkipLine) return {};
            return Variant(QString::fromUtf8(line));
        }
        case kReadAll: {
            if (atEnd()) raise(62);
            QByteArray all;
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) {
                all.append(buffer, qsizetype(n));
                lib::checkLength(all.size());
            }
            return Variant(QString::fromUtf8(all));
        }
        case kSkip: {
            const int32_t count = args[0].toLong();
            if (count < 0) raise(5);
            for (int32_t i = 0; i < count && !atEnd(); ++i)
                std::fgetc(m_file);
            return {};
        }
        case kAtEndOfStream:
            return Variant::fromBool(atEnd());
        default: {
            const int c = peek();
            return Variant::fromBool(c == EOF || c == '\n' || c == '\r');
        }
        }
    }

private:
    int peek()
    {
        const int c = std::fgetc(m_file);
        if (c != EOF) std::ungetc(c, m_file);
        return c;
    }
    bool atEnd() { return peek() == EOF; }

    FILE* m_file;
    bool m_input;
};

enum ArgumentsMember { kItem, kCount, kLength, kNamed, kUnnamed, kExists };
const ClassInfo kArgumentsInfo("Object", {{"Item", kItem, 1, 1},
                                          {"Count", kCount, 0, 0},
                                          {"Length", kLength, 0, 0},
                                          {"Named", kNamed, 0, 1},
                                          {"Unnamed", kUnnamed, 0, 1}});
const ClassInfo
    kNamedInfo("Object",
               {{"Item", kItem, 1, 1}, {"Count", kCount, 0, 0}, {"Length", kLength, 0, 0}, {"Exists", kExists, 1, 1}});

/// WScript.Arguments and its Unnamed part: a list read by position.
class ArgumentList : public NativeObject {
public:
    ArgumentList(QStringList items, Ref<ScriptObject> named, Ref<ScriptObject> unnamed)
        : NativeObject(kArgumentsInfo), m_items(std::move(items)), m_named(std::move(named)),
          m_unnamed(std::move(unnamed))
    {
    }
    Variant invoke(Context& cx, int id, Invoke kind, std::span<Variant> args) override
    {
        if (kind != Invoke::Get) raise(438);
        m_info.checkArgs(id, args.size());
        switch (id) {
        case kItem: {
            const int32_t i = args[0].toLong();
            if (i < 0 || i >= m_items.size()) raise(9);
            return Variant(m_items[i]);
        }
        case kCount:
        case kLength:
            return lib::fromInt(int32_t(m_items.size()));
        case kNamed:
            return lib::indexed(cx, Variant::fromObject(m_named.get()), args);
        default:
            // The Unnamed list has no parts of its own.
            if (!m_unnamed) raise(438);
            return lib::indexed(cx, Variant::fromObject(m_unnamed.get()), args);
        }
    }
    bool enumerate(Context&, std::vector<Variant>& items) override
    {
        for (const QString& s : m_items)
            items.emplace_back(s);
        return true;
    }

private:
    QStringList m_items;
    Ref<ScriptObject> m_named, m_unnamed;
};

/// WScript.Arguments.Named: "/name:value" arguments by name (case-insensitive); "/name" alone is Empty.
class NamedArguments : public NativeObject {
public:
    NamedArguments() : NativeObject(kNamedInfo) {}
    void add(const QString& name, const Variant& value)
    {
        const qsizetype i = find(name);
        if (i >= 0)
            m_values[size_t(i)] = value;
        else {
            m_names << name;
            m_values.push_back(value);
        }
    }
    Variant invoke(Context&, int id, Invoke kind, std::span<Variant> args) override
    {
        if (kind != Invoke::Get) raise(438);
        m_info.checkArgs(id, args.size());
        switch (id) {
        case kItem: {
            const qsizetype i = find(args[0].toString());
            return i < 0 ? Variant() : m_values[size_t(i)];
        }
        case kExists:
            return Variant::fromBool(find(args[0].toString()) >= 0);
        default:
            return lib::fromInt(int32_t(m_names.size()));
        }
    }
    bool enumerate(Context&, std::vector<Variant>& items) override
    {
        for (const QString& s : m_names)
            items.emplace_back(s);
        return true;
    }

private:
    qsizetype find(const QString& name) const
    {
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    QStringList m_names;
    std::vector<Variant> m_values;
};

Ref<ScriptObject> makeArguments(const QStringList& all)
{
    auto* named = new NamedArguments;
    Ref<ScriptObject> keepNamed(named);
    QStringList unnamed;
    for (const QString& a : all) {
        if (a.size() > 1 && a.startsWith(u'/')) {
            const qsizetype colon = a.indexOf(u':');
            if (colon > 1)
                named->add(a.mid(1, colon - 1), Variant(a.mid(colon + 1)));
            else if (colon < 0)
                named->add(a.mid(1), Variant());
            continue;
        }
        unnamed << a;
    }
    Ref<ScriptObject> unnamedList(new ArgumentList(unnamed, keepNamed, nullptr));
    return Ref<ScriptObject>(new ArgumentList(all, keepNamed, unnamedList));
}

// Name first: it is the default member, what the object reads as when used as a value.
enum WScriptMember {
    kHostName,
    kEcho,
    kQuit,
    kFullName,
    kScriptName,
    kStdOut,
    kStdErr,
    kStdIn,
    kSleep,
    kArguments,
    kInteractive,
    kHostFullName,
    kHostPath,
    kVersion,
    kCreateObject
};
const ClassInfo kWScriptInfo("Object", {{"Name", kHostName, 0, 0},
                                        {"Echo", kEcho, 0, -1},
                                        {"Quit", kQuit, 0, 1},
                                        {"ScriptFullName", kFullName, 0, 0},
                                        {"ScriptName", kScriptName, 0, 0},
                                        {"StdOut", kStdOut, 0, 0},
                                        {"StdErr", kStdErr, 0, 0},
                                        {"StdIn", kStdIn, 0, 0},
                                        {"Sleep", kSleep, 1, 1},
                                        {"Arguments", kArguments, 0, 1},
                                        {"Interactive", kInteractive, 0, 0},
                                        {"FullName", kHostFullName, 0, 0},
                                        {"Path", kHostPath, 0, 0},
                                        {"Version", kVersion, 0, 0},
                                        {"CreateObject", kCreateObject, 1, 2}});

class WScript : public NativeObject {
public:
    WScript(const QString& path, const QString& host, const QStringList& arguments)
        : NativeObject(kWScriptInfo), m_path(path), m_host(host), m_out(new StdStream(stdout, false)),
          m_err(new StdStream(stderr, false)), m_in(new StdStream(stdin, true)), m_arguments(makeArguments(arguments))
    {
    }
    Variant invoke(Context& cx, int id, Invoke kind, std::span<Variant> args) override
    {
        if (kind != Invoke::Get) raise(438);
        m_info.checkArgs(id, args.size());
        switch (id) {
        case kEcho: {
            QString line;
            for (size_t i = 0; i < args.size(); ++i) {
                if (i) line += u' ';
                const Variant v = args[i].dereferenced();
                line += v.isNull() ? QStringLiteral("Null") : v.toString();
            }
            writeTo(stdout, line + u'\n');
            return {};
        }
        case kQuit:
            if (std::fflush(stdout) != 0) raise(57);
            throw QuitRequest{args.empty() ? 0 : int(args[0].toLong())};
        case kFullName:
            return Variant(QFileInfo(m_path).absoluteFilePath());
        case kScriptName:
            return Variant(QFileInfo(m_path).fileName());
        case kStdOut:
            return Variant::fromObject(m_out.get());
        case kStdErr:
            return Variant::fromObject(m_err.get());
        case kStdIn:
            return Variant::fromObject(m_in.get());
        case kArguments:
            return lib::indexed(cx, Variant::fromObject(m_arguments.get()), args);
        case kHostName:
            return Variant(QStringLiteral("Windows Script Host"));
        case kInteractive:
            return Variant::fromBool(false);
        case kHostFullName:
            return Variant(m_host);
        case kHostPath:
            return Variant(QFileInfo(m_host).absolutePath());
        case kVersion:
            return Variant(QStringLiteral("5.8"));
        case kCreateObject: {
            // Our objects raise no events, so an event prefix connects nothing.
            static const Builtin* const create = Library::instance().function(u"CreateObject");
            return create->function(cx, args.first(1));
        }
        default:
            sleep(cx, args[0].toLong());
            return {};
        }
    }

private:
    // Sleeps in short steps so the script's time limit still ends it on time.
    static void sleep(Context& cx, int32_t ms)
    {
        if (ms < 0) raise(5);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            cx.checkTime();
            const auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return;
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50)));
        }
    }

    QString m_path, m_host;
    Ref<ScriptObject> m_out, m_err, m_in, m_arguments;
};

QString decodeScript(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tvscript FILE.vbs [ARGUMENT...]\n");
        return 64;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot open the file: %s\n", argv[1], qPrintable(file.errorString()));
        return 66;
    }
    const QString text = decodeScript(file.readAll());

    ScriptEngine engine;
    engine.setFileAccess(FileAccess::unconfined());
    if (const char* ms = std::getenv("TVSCRIPT_TIMEOUT_MS"))
        engine.setTimeout(std::chrono::milliseconds(std::atoll(ms)));
    if (const char* mb = std::getenv("TVSCRIPT_MEMORY_MB")) engine.setMemoryLimit(std::atoll(mb) << 20);
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The host program's own file, as WScript.FullName gives the console host's.
    QString host = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (host.isEmpty()) host = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    engine.addObject(QStringLiteral("WScript"), Ref<ScriptObject>(new WScript(path, host, arguments)), false);
    try {
        if (engine.addCode(text)) return 0;
    } catch (const QuitRequest& quit) {
        std::fflush(stdout);
        return quit.code;
    }
    std::fflush(stdout);
    const ErrorInfo& e = engine.lastError();
    std::fprintf(stderr, "%s(%d, %d) %s: %s\n", argv[1], e.line, e.column, qPrintable(e.source),
                 qPrintable(e.description));
    return e.compileError ? 65 : 70;
}
