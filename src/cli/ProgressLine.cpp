#include "cli/ProgressLine.h"

#include <unistd.h>

namespace tv::cli {

ProgressLine::ProgressLine(CommandContext& context)
    : m_err(context.err), m_enabled(!context.quiet && isatty(STDERR_FILENO))
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(const QString& text)
{
    if (!m_enabled) return;
    // Carriage return and "erase to the end of the line": the terminal keeps one line.
    m_err << "\r\x1b[K" << text;
    m_err.flush();
    m_dirty = true;
}

void ProgressLine::clear()
{
    if (!m_dirty) return;
    m_err << "\r\x1b[K";
    m_err.flush();
    m_dirty = false;
}

} // namespace tv::cli
