// config get|set|unset|list: the configuration store of an existing installation, without the
// rest of the start-up. The values the program reads are checked before they are stored; a key
// it does not read is stored all the same (the laboratory's own keys arrive that way) but warned of.
#include "app/Tdm.h"
#include "cli/CliSession.h"
#include "export/ReportFiles.h"
#include "store/ConfigStore.h"
#include "store/InTransaction.h"
#include "store/SqlLiteral.h"

#include <QDir>
#include <QFileInfo>

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("config");

/// Values longer than this are cut in `config list`.
constexpr int kListedWidth = 60;

enum class Check { Text, WholeNumber, DaysKept, Number, Flag, ExistingFile, ExistingFolder };

struct KnownKey {
    const char* name;
    Check check;
};

// The keys the program itself reads, and what each must hold.
const KnownKey kKnownKeys[] = {
    {"USER.ACCOUNT", Check::Text},
    {"USER.NAME", Check::Text},
    {"USER.ONHOLD", Check::Flag},
    {"USER.LABNAME", Check::Text},
    {"USER.WEBDATAENTRY", Check::Text},
    {"DATA.ACTIVE", Check::DaysKept},
    {"DATA.FOLDER", Check::Text},
    {"EXPORT.PATH", Check::ExistingFolder},
    {"PRINT.XOFFSET", Check::Number},
    {"PRINT.YOFFSET", Check::Number},
    {"TLS.CAFILE", Check::ExistingFile},
    {"TLS.VERIFY", Check::Flag},
    {"PROXY.USE", Check::Flag},
    {"PROXY.SHOW", Check::Text},
    {"PROXY.SERVER", Check::Text},
    {"PROXY.PORT", Check::WholeNumber},
    {"PROXY.USER", Check::Text},
    {"PROXY.PASS", Check::Text},
    {"MAIL.MESSAGES", Check::Text},
    {"PROGRAM.WR", Check::Text},
    {"UPDATE.WR", Check::Text},
    {"SYSTEM.PAGE", Check::Text},
    {"SCRIPT", Check::Text},
    {"HELP.URL", Check::Text},
};

// Families of keys the account synchronisation and the print runs write.
const char* const kKnownPrefixes[] = {"USER.", "PRINT.COUNT.", "WEB.", "WEB9."};

std::optional<Check> knownCheck(const QString& key)
{
    for (const KnownKey& known : kKnownKeys)
        if (key == QLatin1String(known.name)) return known.check;
    for (const char* prefix : kKnownPrefixes)
        if (key.startsWith(QLatin1String(prefix))) return Check::Text;
    return std::nullopt;
}

/// The value to store after its check, or the reason it is refused (in `error`).
QString checkedValue(Check check, const QString& key, const QString& value, QString& error)
{
    switch (check) {
    case Check::Text:
        return value;
    case Check::WholeNumber:
        if (!store::readWholeNumber(value.trimmed()) || value.trimmed().toInt() < 0)
            error = QStringLiteral("%1 must be a whole number, not \"%2\"").arg(key, value);
        return value.trimmed();
    case Check::DaysKept:
        // Zero or fewer days would delete every report, unprinted ones too, at the next start.
        if (!app::readDaysKept(value))
            error = QStringLiteral("%1 must be a whole number of days of at least 1, not \"%2\"").arg(key, value);
        return value.trimmed();
    case Check::Number: {
        bool ok = false;
        value.trimmed().toInt(&ok);
        if (!ok) error = QStringLiteral("%1 must be a number, not \"%2\"").arg(key, value);
        return value.trimmed();
    }
    case Check::Flag:
        if (value != QLatin1String("T") && value != QLatin1String("F"))
            error = QStringLiteral("%1 must be T or F, not \"%2\"").arg(key, value);
        return value;
    case Check::ExistingFile: {
        const QString path = absoluteFromHere(value.trimmed());
        if (!path.isEmpty() && !QFileInfo(path).isFile())
            error = QStringLiteral("%1: there is no file %2").arg(key, QDir::toNativeSeparators(path));
        return path;
    }
    case Check::ExistingFolder: {
        const QString path = absoluteFromHere(value.trimmed());
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            error = QStringLiteral("%1: there is no folder %2").arg(key, QDir::toNativeSeparators(path));
        return path.isEmpty() ? path : exports::includeTrailingSeparator(path);
    }
    }
    return value;
}

/// Into `other`: the account of a report in the store other than `account` (a whole number, or
/// anything when it is none); empty when there is none. False when the store could not say.
bool otherAccountInStore(store::Connection& db, const QString& account, QString* other, QString* error)
{
    const std::optional<int> wanted = store::readWholeNumber(account);
    for (const char* table : {"EXTERNAL_REPORT", "EXTERNAL_REPORT_LC"}) {
        const store::QueryResult exists =
            db.select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                      {QString::fromLatin1(table)});
        if (!store::succeeded(exists, error)) return false;
        if (exists.rows.rows.value(0).value(0).toInt() == 0) continue;
        const store::QueryResult found =
            db.select(QStringLiteral("SELECT FIRST 1 ACCOUNT FROM %1 WHERE ACCOUNT IS DISTINCT FROM ?").arg(table),
                      {wanted ? QVariant(*wanted) : QVariant()});
        if (!store::succeeded(found, error)) return false;
        if (!found.rows.rows.isEmpty()) {
            const QVariant owner = found.rows.rows.first().value(0);
            *other = owner.isNull() ? QStringLiteral("(none)") : owner.toString();
            return true;
        }
    }
    other->clear();
    return true;
}

int listConfig(CommandContext& context, store::Connection& db)
{
    const store::QueryResult rows =
        db.select(QStringLiteral("SELECT VNAME, VVALUE, VARINI FROM CONFIG ORDER BY VNAME"));
    if (!rows.ok) {
        context.err << "tallyvane config: " << rows.message << Qt::endl;
        return kExitFailed;
    }
    for (int row = 0; row < rows.rows.rows.size(); ++row) {
        const QString key = rows.rows.value(row, u"VNAME").toString();
        const QString value = rows.rows.value(row, u"VVALUE").toString();
        const QString longValue = rows.rows.value(row, u"VARINI").toString();
        QString shown = value.simplified();
        if (shown.size() > kListedWidth || shown != value) shown = shown.left(kListedWidth) + QStringLiteral(" [...]");
        context.out << key << '=' << shown;
        if (!longValue.isEmpty())
            context.out << " [long value: " << longValue.size() << " characters, config get " << key << ']';
        context.out << Qt::endl;
    }
    return kExitDone;
}

int runConfig(CommandContext& context)
{
    const QStringList& args = context.args;
    const QString verb = args.value(0);
    const bool fits = (verb == QLatin1String("get") && args.size() == 2) ||
                      (verb == QLatin1String("set") && (args.size() == 3 || args.size() == 4)) ||
                      (verb == QLatin1String("unset") && args.size() == 2) ||
                      (verb == QLatin1String("list") && args.size() == 1);
    if (!fits)
        return usageError(context, kName,
                          QStringLiteral("use config get KEY, config set KEY VALUE [LONGVALUE], config unset KEY or "
                                         "config list"));
    const QString key = args.value(1);
    if (verb != QLatin1String("list") && key.trimmed().isEmpty())
        return usageError(context, kName, QStringLiteral("the key must not be empty"));
    QString value = args.value(2);
    const std::optional<Check> check = knownCheck(key);
    if (verb == QLatin1String("set") && check) {
        QString refused;
        value = checkedValue(*check, key, value, refused);
        if (!refused.isEmpty()) return usageError(context, kName, refused);
    }
    store::Connection connection;
    if (!openExistingStore(context, connection)) return kExitFailed;
    const store::ConfigStore config(connection);
    if (verb == QLatin1String("list")) return listConfig(context, connection);
    if (verb == QLatin1String("get")) {
        const store::TextResult read = config.getConfig(key);
        if (!read.ok) {
            context.err << "tallyvane config: " << read.message << Qt::endl;
            return kExitFailed;
        }
        context.out << read.text << Qt::endl;
        return kExitDone;
    }
    // Reports of two accounts in one store would be listed, printed and exported together.
    if (key == QLatin1String("USER.ACCOUNT")) {
        QString other, error;
        if (!otherAccountInStore(connection, verb == QLatin1String("set") ? value : QString(), &other, &error)) {
            context.err << "tallyvane config: " << error << Qt::endl;
            return kExitFailed;
        }
        if (!other.isEmpty()) {
            const QString wanted =
                store::readWholeNumber(value).value_or(0) > 0 ? value.trimmed() : QStringLiteral("N");
            context.err << "tallyvane config: this installation holds reports of account " << other
                        << ", so its account cannot change; for another account start a new installation: "
                           "tallyvane --app-folder NEW-FOLDER init --account "
                        << wanted << " --customer NAME --days D" << Qt::endl;
            return kExitFailed;
        }
    }
    if (verb == QLatin1String("unset")) {
        const store::QueryResult found =
            connection.select(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE VNAME=?"), {key});
        if (!found.ok) {
            context.err << "tallyvane config: " << found.message << Qt::endl;
            return kExitFailed;
        }
        if (found.rows.rows.value(0).value(0).toInt() == 0) {
            context.err << "tallyvane config: there is no key " << key << Qt::endl;
            return kExitFailed;
        }
        const store::StoreResult removed =
            connection.execute(QStringLiteral("DELETE FROM CONFIG WHERE VNAME=?"), {key});
        if (!removed.ok) {
            context.err << "tallyvane config: " << removed.message << Qt::endl;
            return kExitFailed;
        }
        return kExitDone;
    }
    if (!check) {
        const store::QueryResult stored =
            connection.select(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE VNAME=?"), {key});
        if (stored.ok && stored.rows.rows.value(0).value(0).toInt() == 0)
            context.err << "tallyvane config: warning: the program does not read " << key
                        << " (a misspelt key?); stored all the same" << Qt::endl;
    }
    const store::StoreResult written = config.addConfig(key, value, args.value(3));
    if (!written.ok) {
        context.err << "tallyvane config: " << written.message << Qt::endl;
        return kExitFailed;
    }
    return kExitDone;
}

const CommandRegistration registration(
    {kName, QStringLiteral("config get KEY | config set KEY VALUE [LONGVALUE] | config unset KEY | config list"),
     runConfig, QStringLiteral("Reads and changes the installation's settings"),
     QStringLiteral("  get KEY              prints the key's value (its long value when the value is blank)\n"
                    "  set KEY VALUE [LONG] stores a value and, optionally, a long value\n"
                    "  unset KEY            removes the key\n"
                    "  list                 every key with its value; long values are cut and marked [...]\n\n"
                    "set checks the values the program reads: whole numbers (PROXY.PORT; DATA.ACTIVE at least 1),\n"
                    "numbers (PRINT.XOFFSET, PRINT.YOFFSET), flags T or F (TLS.VERIFY, PROXY.USE, USER.ONHOLD), an\n"
                    "existing file (TLS.CAFILE) and an existing folder (EXPORT.PATH); a relative path is taken from\n"
                    "the current folder and stored absolute. A key the program does not read is stored with a\n"
                    "warning on standard error. USER.ACCOUNT cannot change while the store holds reports of\n"
                    "another account (exit status 1): a new account gets a new installation.\n")});

} // namespace

} // namespace tv::cli
