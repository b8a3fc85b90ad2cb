#include "cli/CliSession.h"

#include "app/StoreNotice.h"
#include "app/StrU.h"
#include "remote/Interrupt.h"
#include "store/ConfigStore.h"
#include "store/LocalDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace tv::cli {

void PrintedNotices::showNotice(const QString& instruction, const QString& content)
{
    m_last = instruction;
    if (m_muted) return;
    if (m_before) m_before();
    m_out << "notice: " << app::stripLineBreaks(instruction) << " - " << app::stripLineBreaks(content) << Qt::endl;
}

void PrintedNotices::showTimedNotice(const QString& title, const QString& text, int)
{
    if (m_muted) return;
    if (m_before) m_before();
    m_out << "notice: " << app::stripLineBreaks(title) << " - " << app::stripLineBreaks(text) << Qt::endl;
}

bool openExistingStore(CommandContext& context, store::Connection& connection)
{
    const QString location = store::databaseLocation(context.appFolder);
    if (!store::isServerLocation(location) && !QFileInfo::exists(location) &&
        location == QDir(context.appFolder).filePath(store::kDefaultDatabaseName)) {
        context.err << "tallyvane: no installation in " << QDir::toNativeSeparators(context.appFolder)
                    << " (run init first)" << Qt::endl;
        return false;
    }
    store::OpenOutcome opened = store::openDatabase(connection, context.appFolder);
    if (!opened.ok && opened.failure == store::StoreFailure::InUse && context.waitSeconds > 0) {
        context.err << "tallyvane: the store is in use by another program; waiting up to " << context.waitSeconds
                    << " seconds" << Qt::endl;
        for (QDeadlineTimer deadline(std::chrono::seconds(context.waitSeconds));
             !opened.ok && opened.failure == store::StoreFailure::InUse && !deadline.hasExpired() &&
             !remote::processInterrupt();) {
            QThread::msleep(250);
            opened = store::openDatabase(connection, context.appFolder);
        }
    }
    if (!opened.ok) {
        const app::Notice notice = app::storeFailureNotice(opened, QStringLiteral("opened"), opened.location);
        context.err << "tallyvane: " << notice.instruction << ": " << app::stripLineBreaks(notice.content) << Qt::endl;
        return false;
    }
    return true;
}

bool refuseDisabledAccount(CommandContext& context, store::Connection& connection, const QString& command)
{
    // The desktop program ends for a disabled account; a command must not go on working for it
    // either. What counts is the laboratory's answer to the last account check.
    if (store::ConfigStore(connection).getConfig(QStringLiteral("USER.WEBDATAENTRY")).text != QLatin1String("N"))
        return false;
    context.err << "tallyvane " << command
                << ": the laboratory has disabled the account (as the last sync found; run tallyvane sync to check "
                   "again)"
                << Qt::endl;
    return true;
}

} // namespace tv::cli
