// server set URL... [--ca-file FILE] / server show: points an installation at its laboratory. The
// server list file is written whole (every address probed in the order given) and the CA file is
// copied into the installation, so removing or moving the original later changes nothing.
#include "cli/CliSession.h"
#include "remote/TlsSettings.h"
#include "store/ConfigStore.h"
#include "text/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("server");
const QString kListName = QStringLiteral("SERVERS_DNS_EMP.INI");
const QString kDefaultServicePath = QStringLiteral("/orvalis/qtx80z.dll");

struct ServerAddress {
    QString root; ///< scheme://host[:port]
    QString servicePath;
};

std::optional<ServerAddress> readAddress(const QString& text, QString& error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
        error = QStringLiteral("\"%1\" is no laboratory address (https://HOST[:PORT][/SERVICE-PATH])").arg(text);
        return std::nullopt;
    }
    ServerAddress address;
    address.root = url.adjusted(QUrl::RemovePath).toString(QUrl::FullyEncoded);
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    address.servicePath = path.isEmpty() ? kDefaultServicePath : path;
    return address;
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

int setServers(CommandContext& context)
{
    QList<ServerAddress> servers;
    QString caFile;
    const QStringList& args = context.args;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--ca-file")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError(context, kName, QStringLiteral("--ca-file needs a file"));
            caFile = absoluteFromHere(args[++i]);
            continue;
        }
        if (args[i].startsWith(QLatin1String("--")))
            return usageError(context, kName, QStringLiteral("unknown option %1").arg(args[i]));
        QString error;
        const std::optional<ServerAddress> address = readAddress(args[i], error);
        if (!address) return usageError(context, kName, error);
        if (!servers.isEmpty() && servers.first().servicePath != address->servicePath)
            return usageError(context, kName, QStringLiteral("every address must have the same service path"));
        servers.append(*address);
    }
    if (servers.isEmpty())
        return usageError(context, kName, QStringLiteral("server set needs the laboratory's address"));
    QByteArray certificate;
    if (!caFile.isEmpty()) {
        QFile file(caFile);
        if (!file.open(QIODevice::ReadOnly))
            return usageError(context, kName,
                              QStringLiteral("the CA file %1 cannot be read").arg(QDir::toNativeSeparators(caFile)));
        certificate = file.readAll();
        if (!certificate.contains("-----BEGIN CERTIFICATE-----"))
            return usageError(context, kName,
                              QStringLiteral("%1 holds no PEM certificate").arg(QDir::toNativeSeparators(caFile)));
    }
    store::Connection db;
    if (!openExistingStore(context, db)) return kExitFailed;

    QString list = QStringLiteral("[INIT]\r\nMaxAddr=%1\r\n").arg(servers.size());
    for (int n = 0; n < servers.size(); ++n)
        list += QStringLiteral("\r\n[%1]\r\nMAIN=%2\r\nWEB.SERVICE=%3\r\n")
                    .arg(n + 1)
                    .arg(servers[n].root, servers[n].servicePath);
    QString error;
    const QString listPath = QDir(context.appFolder).filePath(kListName);
    if (!writeWhole(listPath, list.toLatin1(), error)) {
        context.err << "tallyvane server: " << error << Qt::endl;
        return kExitFailed;
    }
    context.out << "server list: " << QDir::toNativeSeparators(listPath) << Qt::endl;
    for (const ServerAddress& server : servers)
        context.out << "server: " << server.root << server.servicePath << Qt::endl;
    if (caFile.isEmpty()) return kExitDone;
    const QString trusted = QDir(context.appFolder).filePath(QLatin1String(remote::kDefaultCaFileName));
    if (!writeWhole(trusted, certificate, error)) {
        context.err << "tallyvane server: " << error << Qt::endl;
        return kExitFailed;
    }
    // TLS.CAFILE, when set, wins over the copy beside the store: make it name the copy.
    const store::StoreResult named = store::ConfigStore(db).addConfig(QStringLiteral("TLS.CAFILE"), trusted);
    if (!named.ok) {
        context.err << "tallyvane server: the CA file was copied but TLS.CAFILE cannot be set: " << named.message
                    << Qt::endl;
        return kExitFailed;
    }
    context.out << "trusted CA file: " << QDir::toNativeSeparators(trusted) << " (copied from "
                << QDir::toNativeSeparators(caFile) << ")" << Qt::endl;
    return kExitDone;
}

int showServers(CommandContext& context)
{
    const QString listPath = QDir(context.appFolder).filePath(kListName);
    if (!QFileInfo::exists(listPath)) {
        context.err << "tallyvane server: no server list in " << QDir::toNativeSeparators(context.appFolder)
                    << " (tallyvane server set URL)" << Qt::endl;
        return kExitFailed;
    }
    store::Connection db;
    if (!openExistingStore(context, db)) return kExitFailed;
    const text::IniFile list = text::IniFile::load(listPath);
    context.out << "server list: " << QDir::toNativeSeparators(listPath) << Qt::endl;
    bool any = false;
    for (const QString& section : list.sectionNames()) {
        const QString main = list.value(section, QStringLiteral("MAIN")).value_or(QString());
        if (main.isEmpty()) continue;
        context.out << "server " << section << ": " << main
                    << list.value(section, QStringLiteral("WEB.SERVICE")).value_or(QString()) << Qt::endl;
        any = true;
    }
    if (!any) context.out << "servers: none" << Qt::endl;
    const store::ConfigStore config(db);
    const QString named = config.getConfig(QStringLiteral("TLS.CAFILE")).text.trimmed();
    const QString beside = QDir(context.appFolder).filePath(QLatin1String(remote::kDefaultCaFileName));
    const QString caFile = !named.isEmpty()            ? QDir(context.appFolder).absoluteFilePath(named)
                           : QFileInfo::exists(beside) ? beside
                                                       : QString();
    context.out << "CA file: "
                << (caFile.isEmpty() ? QStringLiteral("none (the system's CAs only)")
                                     : QDir::toNativeSeparators(caFile) +
                                           (QFileInfo::exists(caFile) ? QString() : QStringLiteral(" (missing!)")))
                << Qt::endl;
    const bool verify = config.getConfig(QStringLiteral("TLS.VERIFY")).text.trimmed() != QLatin1String("F");
    context.out << "certificate check: " << (verify ? "on" : "off (TLS.VERIFY=F)") << Qt::endl;
    return kExitDone;
}

int runServer(CommandContext& context)
{
    const QString verb = context.args.value(0);
    if (verb == QLatin1String("set")) return setServers(context);
    if (verb == QLatin1String("show") && context.args.size() == 1) return showServers(context);
    return usageError(context, kName, QStringLiteral("use server set URL [--ca-file FILE] or server show"));
}

const CommandRegistration registration(
    {kName, QStringLiteral("server set URL [URL...] [--ca-file FILE] | server show"), runServer,
     QStringLiteral("Points the installation at its laboratory and shows where it points"),
     QStringLiteral(
         "  set URL [URL...]     writes the server list: the laboratory's address, e.g.\n"
         "                       https://reports.example:8443/orvalis/qtx80z.dll (without a path the\n"
         "                       service path /orvalis/qtx80z.dll is taken); further URLs are backups,\n"
         "                       tried in order when the first does not answer\n"
         "  --ca-file FILE       also trusts FILE (PEM), the CA of the laboratory's certificate: it is\n"
         "                       copied into the installation as lab-ca.pem and named in TLS.CAFILE\n"
         "  show                 the server list, the trusted CA file and whether certificates are checked\n\n"
         "Needs an installation (tallyvane init). Nothing is sent to the laboratory; tallyvane sync does\n"
         "the first call.\n")});

} // namespace

} // namespace tv::cli
