// A progress line for a person at a terminal: one line on standard error, rewritten in place
// while a long download or print run goes on, and wiped before anything else is said. Scripts
// (standard error not a terminal) and --quiet never see it.
#pragma once

#include "cli/CommandTable.h"

namespace tv::cli {

class ProgressLine {
public:
    explicit ProgressLine(CommandContext& context);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return m_enabled; }
    void show(const QString& text);
    /// Wipes the line, so that the next output starts on a clean one.
    void clear();

private:
    QTextStream& m_err;
    bool m_enabled = false;
    bool m_dirty = false;
};

} // namespace tv::cli
