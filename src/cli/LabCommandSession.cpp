#include "cli/LabCommandSession.h"

namespace tv::cli {

LabCommandSession::LabCommandSession(CommandContext& commandContext, const QString& commandName,
                                     DisabledAccount disabled)
    : context(commandContext), command(commandName), notices(commandContext.out),
      notice([this](const QString& i, const QString& c) { notices.showNotice(i, c); })
{
    if (!openExistingStore(context, db)) return;
    if (disabled == DisabledAccount::Refuse && refuseDisabledAccount(context, db, command)) {
        m_accountDisabled = true;
        return;
    }
    lab = intake::openLabSession(db, context.appFolder, notice);
    if (!lab.remote) context.err << "tallyvane " << command << ": " << lab.error << Qt::endl;
}

bool LabCommandSession::reportLinkFailure()
{
    const remote::RemoteFailure& failure = remote().firstFailure();
    if (!failure.failed()) return false;
    if (failure.kind != remote::LinkFailure::Interrupted)
        context.err << "tallyvane " << command << ": " << failure.describe() << Qt::endl;
    return true;
}

} // namespace tv::cli
