#include "intake/LabLink.h"

#include "remote/ProxySettings.h"
#include "remote/TlsSettings.h"
#include "store/ConfigStore.h"
#include "store/SqlLiteral.h"

#include <QDir>

namespace tv::intake {

std::unique_ptr<remote::RemoteClient> makeRemoteClient(const QString& appFolder, const remote::ConfigRead& config,
                                                       remote::NoticeFn notice)
{
    remote::RemoteConfig settings;
    settings.servers.path = QDir(appFolder).absoluteFilePath(QStringLiteral("SERVERS_DNS_EMP.INI"));
    settings.servers.now = sessionNow;
    settings.stopAfterUnreachable = true; // one operation: a laboratory out of reach is not waited for twice
    applyNetTimeouts(qEnvironmentVariable("TALLYVANE_NET_TIMEOUTS"), settings.http);
    auto client = std::make_unique<remote::RemoteClient>(settings, std::move(notice));
    remote::applyTlsSettings(config, appFolder, client->http());
    remote::applyProxySettings(config, client->http());
    return client;
}

LabSession openLabSession(store::Connection& db, const QString& appFolder, remote::NoticeFn notice)
{
    LabSession session;
    const store::ConfigStore config(db);
    const store::TextResult account = config.getConfig(QStringLiteral("USER.ACCOUNT"));
    if (!account.ok) {
        session.error = account.message;
        return session;
    }
    const std::optional<int> number = store::readWholeNumber(account.text);
    if (!number || *number == 0) {
        session.error = QStringLiteral("the installation has no account yet (run init --account N first)");
        return session;
    }
    session.account = *number;
    session.remote = makeRemoteClient(
        appFolder, [config](const QString& key) { return config.getConfig(key).text; }, std::move(notice));
    return session;
}

std::optional<QDate> readDate(const QString& text)
{
    for (const char* format : {"yyyy-MM-dd", "MM/dd/yyyy", "M/d/yyyy"}) {
        const QDate date = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

QDateTime sessionNow()
{
    const QString fixed = qEnvironmentVariable("TALLYVANE_NOW");
    if (!fixed.isEmpty()) {
        const QDateTime moment = QDateTime::fromString(fixed, Qt::ISODate);
        if (moment.isValid())
            return QDateTime(moment.date(), moment.time());
    }
    return QDateTime::currentDateTime();
}

bool applyNetTimeouts(const QString& text, remote::HttpSettings& settings)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (text.trimmed().isEmpty() || fields.size() > 3)
        return false;
    int* const targets[] = {&settings.connectTimeoutMs, &settings.stallTimeoutMs, &settings.timeoutMs};
    int values[3] = {settings.connectTimeoutMs, settings.stallTimeoutMs, settings.timeoutMs};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].trimmed().isEmpty())
            continue;
        bool ok = false;
        const double seconds = fields[i].trimmed().toDouble(&ok);
        if (!ok || !(seconds > 0) || seconds > 86400)
            return false;
        values[i] = qMax(1, int(seconds * 1000));
    }
    for (int i = 0; i < 3; ++i)
        *targets[i] = values[i];
    return true;
}

} // namespace tv::intake
