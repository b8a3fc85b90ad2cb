#include "ui/HelpEntries.h"

#include <QRegularExpression>
#include <QStringList>

namespace tv::ui {

QList<HelpEntry> parseHelpEntries(const QString& helpUrl)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = helpUrl.split(lineBreak);
    QList<HelpEntry> entries;
    for (int k = 1; k <= lines.size(); ++k) {
        const QString key = QString::number(k) + QLatin1Char('=');
        QString value;
        for (const QString& line : lines) {
            if (line.startsWith(key)) {
                value = line.mid(key.size());
                break;
            }
        }
        if (value.isEmpty()) continue;
        const qsizetype bar = value.indexOf(QLatin1Char('|'));
        entries.append(bar < 0 ? HelpEntry{value, value} : HelpEntry{value.left(bar), value.mid(bar + 1)});
    }
    return entries;
}

} // namespace tv::ui
