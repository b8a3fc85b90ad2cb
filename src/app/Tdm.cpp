#include "app/Tdm.h"

#include "app/StoreNotice.h"
#include "store/LocalDatabase.h"
#include "store/SchemaUpdater.h"

#include <QDir>
#include <algorithm>

namespace tv::app {

namespace {

std::optional<int> readInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

const QString kBuiltInUser = QStringLiteral("DUNLOW");

// About a century: further back than any stored report, and still a date the store can hold.
constexpr int kMostDaysKept = 36500;

QString daysText(int days)
{
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

} // namespace

std::optional<int> readDaysKept(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return std::nullopt;
    qint64 days = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        days = std::min<qint64>(days * 10 + (c.unicode() - '0'), kMostDaysKept);
    }
    return days >= 1 ? std::optional<int>(int(days)) : std::nullopt;
}

Tdm::Tdm(QString appFolder, NoticeSink& notices, UserStore& users)
    : AppFolder(std::move(appFolder)), m_notices(notices), m_users(users)
{
    if (!AppFolder.endsWith(QLatin1Char('/')))
        AppFolder += QLatin1Char('/');
}

Tdm::~Tdm()
{
    DataModuleDestroy();
}

bool Tdm::DataModuleCreate()
{
    m_log.clear();
    ReferenceMode = false;
    NewReferenceResults = false;
    FileRelease = QStringLiteral("10.0");
    log(QStringLiteral("installation folder: %1").arg(QDir::toNativeSeparators(AppFolder)));
    PrintedFilter.clear();
    runHook(hooks.writeDefaultServerList, QStringLiteral("server list"));
    if (ReadUserEntry(kBuiltInUser).isEmpty()) {
        m_users.writeEntry(kBuiltInUser, kBuiltInUser);
        log(QStringLiteral("user store: entry DUNLOW written"));
    }
    runHook(hooks.loadExportProgram, QStringLiteral("export program"));
    if (!openStore() || !updateSchema())
        return false;

    if (failed(ibDB.execute(QStringLiteral("UPDATE CONFIG SET VVALUE='NO-VALUE' WHERE VVALUE IS NULL")),
               QStringLiteral("read")))
        return false;
    runHook(hooks.applyProxySettings, QStringLiteral("proxy settings"));
    LastServer.clear();

    Account = GetConfig(QStringLiteral("USER.ACCOUNT"));
    const std::optional<int> account = readInteger(Account);
    if (!account || *account == 0) {
        log(QStringLiteral("account: none stored (\"%1\"); setting up the account").arg(Account));
        if (failed(SetUpAccount(), QStringLiteral("written")))
            return false;
    } else {
        log(QStringLiteral("account: %1").arg(Account));
    }

    const int days = daysKept();
    const QDate oldest = today().addDays(-days);
    if (failed(ibDB.executeProcedure(QStringLiteral("DEL_OLD"), {oldest}), QStringLiteral("cleaned up")))
        return false;
    log(QStringLiteral("retention: %1, reports downloaded before %2 removed")
            .arg(daysText(days))
            .arg(oldest.toString(QStringLiteral("MM/dd/yyyy"))));

    const QString x = GetConfig(QStringLiteral("PRINT.XOFFSET"));
    XOffsetText = (x.isEmpty() ? QStringLiteral("0") : x) + QLatin1String("/16");
    // A stored offset that is not a number must not stop the start-up: it counts as 0.
    YOffsetText = QString::number(-readInteger(GetConfig(QStringLiteral("PRINT.YOFFSET"))).value_or(0)) +
                  QLatin1String("/16");
    log(QStringLiteral("print offsets: %1, %2").arg(XOffsetText, YOffsetText));
    ExportPath = GetConfig(QStringLiteral("EXPORT.PATH"));
    log(QStringLiteral("export folder: %1").arg(ExportPath.isEmpty() ? QStringLiteral("(none)") : ExportPath));
    return true;
}

bool Tdm::openStore()
{
    const store::OpenOutcome opened = store::openDatabase(ibDB, AppFolder);
    if (!opened.ok) {
        const Notice notice = storeFailureNotice(opened, QStringLiteral("opened"), opened.location);
        ShowNotice(notice.instruction, notice.content);
        log(QStringLiteral("database: %1 could not be opened").arg(QDir::toNativeSeparators(opened.location)));
        return false;
    }
    log(QStringLiteral("database: %1 %2")
            .arg(opened.created ? QStringLiteral("created") : QStringLiteral("opened"),
                 QDir::toNativeSeparators(opened.location)));
    return true;
}

bool Tdm::updateSchema()
{
    store::SchemaUpdater updater(ibDB.location());
    const store::StoreResult result = updater.runAllSteps();
    if (updater.updated())
        log(QStringLiteral("schema: created %1").arg(updater.created().join(QLatin1String(", "))));
    if (failed(result, QStringLiteral("updated")))
        return false;
    // Only a whole update is announced as one; a failed step has just said so instead.
    if (updater.updated())
        m_notices.showTimedNotice(QStringLiteral("TallyvaneWeb"), QStringLiteral("Your App has been updated"), 7);
    else
        log(QStringLiteral("schema: up to date"));
    return true;
}

int Tdm::daysKept()
{
    const QString stored = GetConfig(QStringLiteral("DATA.ACTIVE"));
    if (const std::optional<int> days = readDaysKept(stored)) return *days;
    // A value nobody set keeps the default quietly; a wrong one must be seen, not acted on.
    if (!stored.trimmed().isEmpty() && stored != QLatin1String("NO-VALUE")) {
        ShowNotice(QStringLiteral("The number of days reports are kept is not usable"),
                   QStringLiteral("DATA.ACTIVE holds \"%1\", not a whole number of days of at least 1. Reports are "
                                  "kept %2 until it is set right; none were removed because of it.")
                       .arg(stored, daysText(kDefaultDaysKept)));
        log(QStringLiteral("retention: DATA.ACTIVE \"%1\" is not usable, the default is used").arg(stored));
    }
    return kDefaultDaysKept;
}

store::StoreResult Tdm::SetUpAccount()
{
    const auto store = [this](const char* key, const QString& value) {
        return config.addConfig(QString::fromLatin1(key), value, QString());
    };
    for (const auto& [key, value] : {std::pair{"USER.ACCOUNT", "0000"}, std::pair{"DATA.FOLDER", "LAB0000"},
                                     std::pair{"USER.NAME", "NO-NAME"}, std::pair{"USER.ONHOLD", "F"},
                                     std::pair{"DATA.ACTIVE", "1"}})
        if (store::StoreResult r = store(key, QString::fromLatin1(value)); !r.ok)
            return r;
    const std::optional<AccountSetup> setup = askAccount ? askAccount() : std::nullopt;
    if (setup) {
        const QList<std::pair<const char*, QString>> values = {
            {"USER.ACCOUNT", setup->account},
            {"DATA.FOLDER", QLatin1String("LAB") + setup->account},
            {"USER.NAME", setup->customer},
            {"USER.ONHOLD", QStringLiteral("F")},
            {"DATA.ACTIVE", QString::number(setup->daysKept)},
        };
        for (const auto& [key, value] : values)
            if (store::StoreResult r = store(key, value); !r.ok)
                return r;
        log(QStringLiteral("account set up: %1 \"%2\", reports kept %3")
                .arg(setup->account, setup->customer, daysText(setup->daysKept)));
    } else {
        log(QStringLiteral("account set up: defaults kept (account 0000)"));
    }
    m_users.writeEntry(kBuiltInUser, kBuiltInUser);
    return ibDB.executeProcedure(QStringLiteral("DEL_OLD"), {today()});
}

void Tdm::DataModuleDestroy()
{
    ibDB.close();
}

void Tdm::ShowNotice(const QString& instruction, const QString& content)
{
    m_notices.showNotice(instruction, content);
}

QString Tdm::ReadUserEntry(const QString& name) const
{
    return m_users.readEntry(name);
}

QString Tdm::ReplaceText(const QString& source, const QString& find, const QString& replacement)
{
    QString out = source;
    return find.isEmpty() ? out : out.replace(find, replacement, Qt::CaseInsensitive);
}

QString Tdm::GetConfig(const QString& key)
{
    const store::TextResult read = config.getConfig(key);
    failed(read, QStringLiteral("read"));
    return read.text;
}

QString Tdm::GetConfigIni(const QString& key)
{
    const store::TextResult read = config.getConfigIni(key);
    failed(read, QStringLiteral("read"));
    return read.text;
}

bool Tdm::failed(const store::StoreResult& result, const QString& action)
{
    if (result.ok)
        return false;
    const Notice notice = storeFailureNotice(result, action, ibDB.location());
    ShowNotice(notice.instruction, notice.content);
    log(QStringLiteral("stopped: the database could not be %1").arg(action));
    return true;
}

void Tdm::runHook(const std::function<void(Tdm&)>& hook, const QString& what)
{
    if (!hook) {
        log(QStringLiteral("%1: not part of this build").arg(what));
        return;
    }
    hook(*this);
    log(QStringLiteral("%1: done").arg(what));
}

} // namespace tv::app
