#include "script/ScriptEngine.h"

#include "script/Interpreter.h"
#include "script/library/FileSystem.h"

namespace tv::script {

class ScriptEngine::Impl {
public:
    Interpreter engine;
    std::function<void(const ErrorInfo&)> onError;
    ErrorInfo lastError;

    bool fail()
    {
        // Files the failed call left open must not appear as if written whole.
        lib::abandonOpenWrites(engine);
        if (onError) onError(lastError);
        return false;
    }

    /// A file write that failed during the call fails the call, even when the script went on past it.
    bool done(bool ran)
    {
        const std::optional<ScriptError> failure = lib::takeWriteFailure(engine);
        if (!ran) return fail();
        if (!failure) return true;
        lastError = ErrorInfo();
        lastError.number = failure->number;
        lastError.description = failure->description;
        lastError.source = QStringLiteral("Microsoft VBScript runtime error");
        return fail();
    }
};

ScriptEngine::ScriptEngine() : m_impl(std::make_unique<Impl>()) {}

ScriptEngine::~ScriptEngine() = default;

bool ScriptEngine::addCode(const QString& text, const QString& name)
{
    return m_impl->done(m_impl->engine.runText(text, m_impl->lastError, name));
}

bool ScriptEngine::executeStatement(const QString& text, const QString& name)
{
    return m_impl->done(m_impl->engine.runText(text, m_impl->lastError, name));
}

std::optional<Variant> ScriptEngine::evaluate(const QString& expression)
{
    std::optional<Variant> v = m_impl->engine.evaluateText(expression, m_impl->lastError);
    if (!m_impl->done(v.has_value())) return std::nullopt;
    return v;
}

void ScriptEngine::addObject(const QString& name, Ref<ScriptObject> object, bool globalMembers)
{
    m_impl->engine.addObject(name, std::move(object), globalMembers);
}

void ScriptEngine::reset()
{
    m_impl->engine.reset();
}

void ScriptEngine::setErrorHandler(std::function<void(const ErrorInfo&)> handler)
{
    m_impl->onError = std::move(handler);
}

const ErrorInfo& ScriptEngine::lastError() const
{
    return m_impl->lastError;
}

void ScriptEngine::setTimeout(std::chrono::milliseconds limit)
{
    m_impl->engine.m_timeout = limit;
}

void ScriptEngine::setOutputLimit(int64_t bytes)
{
    m_impl->engine.m_outputLimit = bytes;
}

void ScriptEngine::setMemoryLimit(int64_t bytes)
{
    m_impl->engine.setMemoryLimit(bytes);
}

void ScriptEngine::setFileAccess(FileAccess access)
{
    m_impl->engine.m_fileAccess = std::move(access);
}

const FileAccess& ScriptEngine::fileAccess() const
{
    return m_impl->engine.m_fileAccess;
}

QStringList ScriptEngine::takeWrittenFiles()
{
    return lib::takeWrittenFiles(m_impl->engine);
}

void ScriptEngine::setMessageBoxHandler(std::function<int(const QString&, int, const QString&)> handler)
{
    m_impl->engine.m_messageBox = std::move(handler);
}

void ScriptEngine::setInputBoxHandler(
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)> handler)
{
    m_impl->engine.m_inputBox = std::move(handler);
}

} // namespace tv::script
