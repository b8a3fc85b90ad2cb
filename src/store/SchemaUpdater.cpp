#include "store/SchemaUpdater.h"

#include "store/LocalDatabase.h"
#include "store/SqlScript.h"

#include <QRegularExpression>
#include <optional>

namespace tv::store {

namespace {

/// What one statement of an update script creates.
struct SchemaObject {
    QString kind; ///< lower case: table, index, trigger, procedure
    QString name;
    QStringList inputs;  ///< a procedure's parameters
    QStringList outputs; ///< a procedure's RETURNS list
};

/// The names of a parenthesised declaration list starting at `at` ("(A INTEGER, B VARCHAR(8))");
/// `at` moves past the closing parenthesis.
std::optional<QStringList> declaredNames(const QString& text, qsizetype& at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    if (at >= text.size() || text[at] != u'(') return std::nullopt;
    QStringList names;
    QString item;
    int depth = 0;
    for (++at; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if ((c == u',' || c == u')') && depth == 0) {
            names << item.simplified().section(u' ', 0, 0).toUpper();
            item.clear();
            if (c == u')') {
                ++at;
                return names;
            }
            continue;
        }
        item += c;
    }
    return std::nullopt;
}

std::optional<SchemaObject> createdObject(const QString& statement)
{
    static const QRegularExpression head(
        QStringLiteral("^CREATE\\s+(?:(?:UNIQUE|ASC|ASCENDING|DESC|DESCENDING)\\s+)*(TABLE|INDEX|TRIGGER|PROCEDURE)"
                       "\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(statement);
    if (!match.hasMatch()) return std::nullopt;
    SchemaObject object{match.captured(1).toLower(), match.captured(2).toUpper(), {}, {}};
    if (object.kind != QLatin1String("procedure")) return object;
    qsizetype at = match.capturedEnd();
    const qsizetype afterName = at;
    if (const auto inputs = declaredNames(statement, at))
        object.inputs = *inputs;
    else
        at = afterName;
    static const QRegularExpression returns(QStringLiteral("^\\s*RETURNS\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch returning = returns.match(QStringView(statement).sliced(at));
    if (returning.hasMatch()) {
        at += returning.capturedEnd();
        if (const auto outputs = declaredNames(statement, at)) object.outputs = *outputs;
    }
    return object;
}

QString objectCatalogue(const QString& kind)
{
    if (kind == QLatin1String("table"))
        return QStringLiteral(
            "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ? AND RDB$VIEW_BLR IS NULL");
    if (kind == QLatin1String("index"))
        return QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?");
    if (kind == QLatin1String("trigger"))
        return QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?");
    return QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?");
}

/// The stored procedure's input and output parameter names, in their order.
QueryResult storedParameters(Connection& connection, const QString& procedure)
{
    return connection.select(QStringLiteral("SELECT RDB$PARAMETER_TYPE, TRIM(RDB$PARAMETER_NAME) "
                                            "FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = ? "
                                            "ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"),
                             {procedure});
}

} // namespace

StoreResult SchemaUpdater::runUpdateStep(int step)
{
    if (step < 1 || step > kLastStep)
        return StoreResult::fail(QStringLiteral("There is no schema update step %1.").arg(step));
    const SqlSplit script = splitSqlScript(schemaScript(QStringLiteral("UpdateStep%1").arg(step)));
    if (!script.ok || script.statements.isEmpty())
        return StoreResult::fail(
            QStringLiteral("The schema update script %1 is malformed: %2").arg(step).arg(script.error));
    Connection connection;
    if (StoreResult opened = connection.open(m_location); !opened.ok) return opened;
    for (const SqlStatement& statement : script.statements) {
        const std::optional<SchemaObject> object = createdObject(statement.text);
        if (!object)
            return StoreResult::fail(
                QStringLiteral("Line %1 of schema update script %2 creates no object the updater can look up.")
                    .arg(statement.line)
                    .arg(step));
        const QString what = object->kind + QLatin1Char(' ') + object->name;
        const QueryResult found = connection.select(objectCatalogue(object->kind), {object->name});
        if (!found.ok) return found;
        if (!found.rows.rows.isEmpty() && found.rows.rows.first().value(0).toInt() > 0) {
            if (object->kind != QLatin1String("procedure")) continue;
            const QueryResult parameters = storedParameters(connection, object->name);
            if (!parameters.ok) return parameters;
            QStringList inputs, outputs;
            for (const QVariantList& row : parameters.rows.rows)
                (row.value(0).toInt() == 0 ? inputs : outputs) << row.value(1).toString();
            if (inputs == object->inputs && outputs == object->outputs) continue;
            return StoreResult::fail(
                QStringLiteral("The store holds a %1 with other parameters than this program uses (%2 instead of "
                               "%3); it was left as it is.")
                    .arg(what, (inputs + outputs).join(QLatin1String(", ")),
                         (object->inputs + object->outputs).join(QLatin1String(", "))));
        }
        if (StoreResult created = connection.execute(statement.text); !created.ok) {
            created.message = QStringLiteral("%1 could not be created: %2").arg(what, created.message);
            return created;
        }
        m_created << what;
    }
    return {};
}

StoreResult SchemaUpdater::runAllSteps()
{
    for (int step = 1; step <= kLastStep; ++step)
        if (StoreResult result = runUpdateStep(step); !result.ok) return result;
    return {};
}

} // namespace tv::store
