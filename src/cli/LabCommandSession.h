// The opening every command that talks to the laboratory shares: the installation's store, its
// notices printed one per line, and the remote client of its laboratory with the account number.
#pragma once

#include "cli/CliSession.h"
#include "intake/LabLink.h"

namespace tv::cli {

class LabCommandSession {
public:
    /// Whether the command runs for an account the last account check found disabled.
    enum class DisabledAccount { Refuse, Allow };
    /// Prints why, as "tallyvane <command>: ...", when the store or the laboratory is out of reach,
    /// or when the laboratory has disabled the account (only the account check itself may run then).
    LabCommandSession(CommandContext& context, const QString& command,
                      DisabledAccount disabled = DisabledAccount::Refuse);
    LabCommandSession(const LabCommandSession&) = delete;
    LabCommandSession& operator=(const LabCommandSession&) = delete;

    bool ok() const { return lab.remote != nullptr; }
    /// The exit status of a session that is not ok().
    int failureStatus() const { return m_accountDisabled ? kExitAccountDisabled : kExitFailed; }
    remote::RemoteClient& remote() { return *lab.remote; }
    /// Prints why the laboratory failed the command, as "tallyvane <command>: ...", when a call
    /// failed; true then. An interrupt is left to the program's end, which says so once.
    bool reportLinkFailure();

    CommandContext& context;
    const QString command;
    store::Connection db;
    PrintedNotices notices;
    const remote::NoticeFn notice;
    intake::LabSession lab;

private:
    bool m_accountDisabled = false;
};

} // namespace tv::cli
