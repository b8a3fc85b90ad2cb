// The help documents the laboratory publishes in HELP.URL, one line each: number "=" caption
// "|" address. Entries are taken in key order 1, 2, 3 ... up to the number of lines; each keeps
// its own address, so a gap in the keys never makes a link open another line's document.
#pragma once

#include <QList>
#include <QString>

namespace tv::ui {

struct HelpEntry {
    QString caption; ///< the text before the first "|"
    QString address; ///< everything after the first "|" (the whole value when there is none)
};

QList<HelpEntry> parseHelpEntries(const QString& helpUrl);

} // namespace tv::ui
