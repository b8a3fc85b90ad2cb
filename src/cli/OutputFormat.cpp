#include "cli/OutputFormat.h"

#include "intake/TextTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tv::cli {

namespace {

/// The width a table must fit, or 0 for none: a pipe or file takes whole lines. COLUMNS, where
/// set, overrides the terminal's own width as in other tools.
int terminalColumns()
{
    if (!isatty(STDOUT_FILENO)) return 0;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    if (ok && columns > 0) return columns;
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

QString csvField(const QString& cell)
{
    static const QString special = QStringLiteral(",\"\r\n");
    for (const QChar c : cell)
        if (special.contains(c))
            return QLatin1Char('"') + QString(cell).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                   QLatin1Char('"');
    return cell;
}

QString csvText(const intake::TextTable& table)
{
    const auto line = [](const QStringList& cells) {
        QStringList fields;
        for (const QString& cell : cells)
            fields.append(csvField(cell));
        return fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    };
    QString out = line(table.headers());
    for (const QStringList& row : table.rows())
        out += line(row);
    return out;
}

QString jsonText(const intake::TextTable& table)
{
    QJsonArray records;
    for (const QStringList& row : table.rows()) {
        QJsonObject record;
        for (int i = 0; i < table.headers().size(); ++i)
            record.insert(table.headers()[i], row.value(i));
        records.append(record);
    }
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Indented));
}

/// The padded table with its widest columns narrowed until a line fits `columns`; a cut cell ends in "~".
QString fittedText(const intake::TextTable& table, int columns)
{
    const qsizetype count = table.headers().size();
    QList<int> widths;
    for (const QString& header : table.headers())
        widths.append(int(header.size()));
    for (const QStringList& row : table.rows())
        for (int i = 0; i < count; ++i)
            widths[i] = std::max(widths[i], int(row.value(i).simplified().size()));
    const auto total = [&] {
        int sum = 2 * int(count - 1);
        for (int w : widths)
            sum += w;
        return sum;
    };
    constexpr int kNarrowest = 4;
    while (total() > columns) {
        const auto widest = std::max_element(widths.begin(), widths.end());
        if (*widest <= kNarrowest) break;
        --*widest;
    }
    const auto line = [&](const QStringList& cells) {
        QString out;
        for (int i = 0; i < count; ++i) {
            QString cell = cells.value(i).simplified();
            if (cell.size() > widths[i]) cell = cell.left(widths[i] - 1) + QLatin1Char('~');
            out += i + 1 < count ? cell.leftJustified(widths[i] + 2) : cell;
        }
        return out.trimmed().isEmpty() ? QString(QLatin1Char('\n')) : out + QLatin1Char('\n');
    };
    QStringList rule;
    for (int width : widths)
        rule.append(QString(width, QLatin1Char('-')));
    QString out = line(table.headers()) + line(rule);
    for (const QStringList& row : table.rows())
        out += line(row);
    return out;
}

} // namespace

ListOption readFormatOption(const QStringList& args, qsizetype& i, OutputFormat& format, QString& error)
{
    if (args[i] != QLatin1String("--format")) return ListOption::NotMine;
    const QString value = args.value(++i);
    if (value == QLatin1String("table"))
        format = OutputFormat::Table;
    else if (value == QLatin1String("csv"))
        format = OutputFormat::Csv;
    else if (value == QLatin1String("json"))
        format = OutputFormat::Json;
    else {
        error = QStringLiteral("--format needs table, csv or json");
        return ListOption::Wrong;
    }
    return ListOption::Taken;
}

QString formatOptionHelp()
{
    return QStringLiteral("  --format F           table (the default, cut to the terminal's width), csv or json\n");
}

QString formattedTable(const intake::TextTable& table, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Csv:
        return csvText(table);
    case OutputFormat::Json:
        return jsonText(table);
    case OutputFormat::Table:
        break;
    }
    const int columns = terminalColumns();
    return columns > 0 ? fittedText(table, columns) : table.text();
}

QString countText(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace tv::cli
