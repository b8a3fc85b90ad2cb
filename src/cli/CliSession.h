// What most commands share: notices printed one per line, the data module started the way the
// program starts it, or only the store opened for commands that must not change anything else.
#pragma once

#include "app/NoticeSink.h"
#include "cli/CommandTable.h"

namespace tv::cli {

class PrintedNotices : public app::NoticeSink {
public:
    explicit PrintedNotices(QTextStream& out) : m_out(out) {}
    void showNotice(const QString& instruction, const QString& content) override;
    /// Printed at once; the command line does not wait for it.
    void showTimedNotice(const QString& title, const QString& text, int seconds) override;
    /// The instruction of the last notice, for a one-line reason of failure.
    const QString& lastInstruction() const { return m_last; }
    /// Runs before a notice is printed (a progress line wipes itself).
    void setBeforeNotice(std::function<void()> before) { m_before = std::move(before); }
    /// Muted notices are kept as the last one but not printed (a watcher's link failures are its
    /// one error line, not four notices a round).
    void setMuted(bool muted) { m_muted = muted; }

private:
    QTextStream& m_out;
    QString m_last;
    std::function<void()> m_before;
    bool m_muted = false;
};

/// Opens the store of an installation that already has one; prints the reason and returns false
/// when there is none or it cannot be opened.
bool openExistingStore(CommandContext& context, store::Connection& connection);

/// True, with the reason printed, when the last account check found the account disabled: then
/// no command but that check may talk to the laboratory.
bool refuseDisabledAccount(CommandContext& context, store::Connection& connection, const QString& command);

} // namespace tv::cli
