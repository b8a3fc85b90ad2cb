// The SQL script splitter on any text: it must end, never crash, and a script it accepts must
// split the same way again once its statements are joined with their terminators.
#include "store/SqlScript.h"

#include <cstdlib>

namespace {

/// A terminator that occurs in none of the statements; empty when every candidate does.
QString unusedTerminator(const QList<tv::store::SqlStatement>& statements)
{
    for (const char* candidate : {"^^", "!!", "@@", "~~", "#^#", "^!^!^"}) {
        const QString term = QString::fromLatin1(candidate);
        bool used = false;
        for (const tv::store::SqlStatement& statement : statements)
            used = used || statement.text.contains(term);
        if (!used)
            return term;
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString script = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const tv::store::SqlSplit split = tv::store::splitSqlScript(script);
    if (!split.ok || split.statements.isEmpty())
        return 0;
    for (const tv::store::SqlStatement& statement : split.statements)
        if (statement.text.trimmed().isEmpty() || statement.line < 1)
            std::abort();

    const QString term = unusedTerminator(split.statements);
    if (term.isEmpty())
        return 0;
    QString joined = QStringLiteral("SET TERM %1 ;\n").arg(term);
    for (const tv::store::SqlStatement& statement : split.statements)
        joined += statement.text + QLatin1Char('\n') + term + QLatin1Char('\n');
    const tv::store::SqlSplit again = tv::store::splitSqlScript(joined);
    if (!again.ok || again.statements.size() != split.statements.size())
        std::abort();
    for (qsizetype i = 0; i < split.statements.size(); ++i)
        if (again.statements[i].text != split.statements[i].text)
            std::abort();
    return 0;
}
