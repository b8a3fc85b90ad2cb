// Runs the tallyvane program itself, as scripts outside the project do.
#include "TallyvaneProcess.h"
#include "store/Connection.h"
#include "store/LocalDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace tv;

namespace {

using tv::cli::testing::Outcome;

class tallyvane_command_test : public ::testing::Test {
protected:
    Outcome run(const QStringList& args, const QList<std::pair<QString, QString>>& env = {},
                const QString& workingDir = {})
    {
        return tv::cli::testing::runTallyvane(args, m_home.path(), env, workingDir);
    }

    Outcome inFolder(QStringList args)
    {
        args.prepend(m_dir.path());
        args.prepend(QStringLiteral("--app-folder"));
        return run(args);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
};

} // namespace

TEST_F(tallyvane_command_test, init_then_config)
{
    const Outcome first = inFolder({"init", "--account", "1001", "--customer", "Demo Family Practice", "--days", "30"});
    ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QLatin1String("database: created"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QLatin1String("notice: TallyvaneWeb - Your App has been updated\n")));
    EXPECT_TRUE(
        first.out.contains(QLatin1String("account set up: 1001 \"Demo Family Practice\", reports kept 30 days")));
    EXPECT_TRUE(first.out.contains(QLatin1String("export program: done")));
    EXPECT_TRUE(QFile(QDir(m_dir.path()).filePath("EXPORT.DAT")).size() > 1000); // the built-in program, saved

    const Outcome second = inFolder({"init"});
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_FALSE(second.out.contains(QLatin1String("notice:"))) << second.out.toStdString();
    EXPECT_TRUE(second.out.contains(QLatin1String("schema: up to date")));
    EXPECT_TRUE(second.out.contains(QLatin1String("account: 1001")));

    EXPECT_EQ(inFolder({"config", "get", "USER.NAME"}).out, QStringLiteral("Demo Family Practice\n"));
    ASSERT_EQ(inFolder({"config", "set", "HELP.URL", " ", "Topics|https://help.example"}).status, 0);
    EXPECT_EQ(inFolder({"config", "get", "HELP.URL"}).out, QStringLiteral("Topics|https://help.example\n"));
    ASSERT_EQ(inFolder({"config", "set", "O'NEIL.KEY", "Ñandú"}).status, 0);
    EXPECT_EQ(inFolder({"config", "get", "O'NEIL.KEY"}).out, QStringLiteral("Ñandú\n"));
    EXPECT_EQ(inFolder({"config", "get", "NOT.THERE"}).out, QStringLiteral("\n"));
}

TEST_F(tallyvane_command_test, wrong_use_and_missing_installation)
{
    struct Case {
        QStringList args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "usage: tallyvane"},
        {{"bogus"}, 2, "unknown command"},
        {{"help", "bogus"}, 2, "no command \"bogus\""},
        {{"init", "--account", "abc", "--customer", "X", "--days", "3"}, 2, "--account must be"},
        {{"init", "--account", "12", "--customer", "X"}, 2, "--days must be"},
        {{"init", "--color", "red"}, 2, "unknown option"},
        {{"config", "get"}, 2, "config get KEY"},
        {{"config", "get", "USER.ACCOUNT"}, 1, "run init first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome result = c.args.isEmpty() ? run({}) : inFolder(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(store::kDefaultDatabaseName)));
    }
}

// A program that holds the store alone (an engine in its default mode, as this test's own
// connection) is said plainly, and waited for when asked.
TEST_F(tallyvane_command_test, store_in_use_is_said_plainly)
{
    ASSERT_EQ(inFolder({"init"}).status, 0);
    store::Connection holder;
    ASSERT_TRUE(holder.open(QDir(m_dir.path()).filePath(store::kDefaultDatabaseName)).ok);

    const Outcome config = inFolder({"config", "get", "USER.ACCOUNT"});
    EXPECT_EQ(config.status, 1);
    EXPECT_TRUE(config.err.contains(QLatin1String("The local store is in use"))) << config.err.toStdString();
    EXPECT_EQ(config.err.count(QLatin1Char('\n')), 1);

    const Outcome init = inFolder({"init"});
    EXPECT_EQ(init.status, 1);
    EXPECT_TRUE(init.out.contains(QLatin1String("notice: The local store is in use - "))) << init.out.toStdString();
    EXPECT_TRUE(init.err.contains(QLatin1String("start-up stopped: The local store is in use")));

    // --wait SECONDS waits for the store, then says why it gave up.
    const Outcome gaveUp = run({"--app-folder", m_dir.path(), "--wait", "1", "config", "get", "USER.ACCOUNT"});
    EXPECT_EQ(gaveUp.status, 1);
    EXPECT_TRUE(gaveUp.err.startsWith("tallyvane: the store is in use by another program; waiting up to 1 seconds\n"
                                      "tallyvane: The local store is in use"))
        << gaveUp.err.toStdString();
}

// The commands' names, as the general help lists them.
static QStringList commandNames(const QString& help)
{
    QStringList names;
    const QString section = help.section(QStringLiteral("commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    for (const QString& line : section.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.simplified().section(QLatin1Char(' '), 0, 0);
    return names;
}

TEST_F(tallyvane_command_test, every_command_has_its_help_three_ways)
{
    for (const QStringList& asked : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"help"}}) {
        const Outcome general = run(asked);
        EXPECT_EQ(general.status, 0);
        EXPECT_TRUE(general.out.startsWith("usage: tallyvane")) << general.out.toStdString();
        EXPECT_TRUE(general.out.contains("TALLYVANE_HOME")) << general.out.toStdString();
        EXPECT_TRUE(general.err.isEmpty());
    }
    const QStringList names = commandNames(run({"help"}).out);
    for (const char* expected :
         {"config", "copies", "diff", "download", "export-folder", "help", "history", "init", "list", "messages",
          "print", "reconcile", "refresh", "render", "server", "status", "sync"})
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected << ": " << names.join(' ').toStdString();
    for (const QString& name : names) {
        if (name == QLatin1String("help")) continue;
        SCOPED_TRACE(name.toStdString());
        const Outcome help = run({"help", name});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith("usage: tallyvane [--app-folder DIR] " + name)) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("Exit status: 0 done; 1 failed")) << help.out.toStdString();
        EXPECT_GT(help.out.count(QLatin1Char('\n')), 4) << help.out.toStdString(); // more than the usage line
        EXPECT_EQ(run({name, "--help"}).out, help.out);
        EXPECT_EQ(run({name, "-h"}).out, help.out);
    }
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("tallyvane 10.")) << version.out.toStdString();
}

// Every mistake in the words of a command is found before anything is opened, said on standard
// error with the command's usage, and ends with the same exit status.
TEST_F(tallyvane_command_test, wrong_use_is_exit_status_2_in_every_command)
{
    const QString noFolder = m_dir.filePath("no/such/folder");
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"list", "--labid", "abc"}, "--labid needs a whole number"},
        {{"list", "--printed", "--unprinted"}, "--printed and --unprinted exclude each other"},
        {{"list", "--work-date", "2026-12-11", "--labid", "5"}, "--work-date and --labid exclude each other"},
        {{"list", "--labid", "5", "--name", "X"}, "--labid and --name exclude each other"},
        {{"list", "--labid", "5", "--unprinted"}, "--unprinted does not apply to --labid"},
        {{"list", "--batch", "teatime"}, "--batch needs a batch moment"},
        {{"list", "--download-date", "2026-12-11", "--batch", "12/10/2026 09:30:00 AM"}, "another day"},
        {{"list", "--format", "xml"}, "--format needs table, csv or json"},
        {{"list", "--work-date"}, "--work-date needs a value"},
        {{"list", "--corrected", "--printed"}, "--printed does not apply to --corrected"},
        {{"list", "--corrected", "--labid", "5"}, "--corrected and --labid exclude each other"},
        {{"list", "--work-date", "2026-12-11", "--corrected"}, "--work-date and --corrected exclude each other"},
        {{"list", "--corrected", "--corrected"}, "--corrected is given twice"},
        {{"print", "--all", "--no-print"}, "--no-print needs --export"},
        {{"print", "--labid", "abc", "--code", "X"}, "--labid needs a whole number"},
        {{"print", "--all", "--printed", "--unprinted"}, "exclude each other"},
        {{"render", "--labid", "abc", "--code", "X"}, "--labid needs a whole number"},
        {{"refresh", "--labid", "abc", "--code", "X"}, "--labid needs a whole number"},
        {{"refresh", "abc", "X"}, "--labid needs a whole number"},
        {{"refresh", "26000002"}, "name one report"},
        {{"refresh", "26000002", "LIPID", "--labid", "1"}, "give the report as LABID CODE or as --labid N --code C"},
        {{"status", "--labid", "abc"}, "--labid needs a whole number"},
        {{"status", "--date", "2026-12-11", "--labid", "5"}, "--date and --labid exclude each other"},
        {{"status"}, "say what to ask"},
        {{"status", "--name", "A", "B"}, "--name needs three values"},
        {{"copies", "search", "--labid", "abc"}, "--labid needs a whole number"},
        {{"copies", "search", "--date", "2026-12-11", "--labid", "5"}, "exclude each other"},
        {{"copies", "add", "--date", "2026-12-11", "--format", "csv"}, "--format goes with copies search"},
        {{"messages", "--send", "", "Subject", "Text"}, "the name must not be empty"},
        {{"messages", "--send", "Front desk", "Subject", " "}, "the text must not be empty"},
        {{"messages", "--send", "Front desk", "Results \u2713", "Text"}, "U+2713"},
        {{"messages", "--read", "first"}, "--read needs a message number"},
        {{"download", "--day", "someday"}, "--day needs a date"},
        {{"download", "--now"}, "use --since-last, --stat or --day DATE"},
        {{"sync", "now"}, "takes no arguments"},
        {{"reconcile", "--days", "0"}, "--days needs a whole number of at least 1"},
        {{"reconcile", "--days", "7x"}, "--days needs a whole number of at least 1"},
        {{"reconcile", "--days"}, "--days needs a value"},
        {{"reconcile", "--days", "3", "--days", "4"}, "--days is given twice"},
        {{"reconcile", "--since-last"}, "unknown option --since-last"},
        {{"history", "abc", "CBCD"}, "LABID needs a whole number"},
        {{"diff", "abc", "CBCD"}, "LABID needs a whole number"},
        {{"diff", "26000001"}, "name one report: LABID CODE"},
        {{"diff", "26000001", "CBCD", "--labid"}, "unknown option --labid"},
        {{"history", "26000001"}, "name one report: LABID CODE"},
        {{"history", "26000001", "CBCD", "--labid"}, "unknown option --labid"},
        {{"config", "set", "", "value"}, "the key must not be empty"},
        {{"config", "set", "PRINT.XOFFSET", "left"}, "PRINT.XOFFSET must be a number"},
        {{"config", "set", "TLS.VERIFY", "yes"}, "TLS.VERIFY must be T or F"},
        {{"config", "set", "DATA.ACTIVE", "-5"}, "DATA.ACTIVE must be a whole number of days of at least 1"},
        {{"config", "set", "DATA.ACTIVE", "0"}, "DATA.ACTIVE must be a whole number of days of at least 1"},
        {{"config", "set", "DATA.ACTIVE", "7.5"}, "DATA.ACTIVE must be a whole number of days of at least 1"},
        {{"config", "set", "TLS.CAFILE", "missing.pem"}, "TLS.CAFILE: there is no file"},
        {{"config", "set", "EXPORT.PATH", noFolder}, "EXPORT.PATH: there is no folder"},
        {{"config", "frob"}, "config list"},
        {{"export-folder", noFolder}, "there is no folder"},
        {{"server", "set", "reports.example"}, "is no laboratory address"},
        {{"server", "set", "https://lab.example/a", "https://lab2.example/b"}, "the same service path"},
        {{"server", "set", "https://lab.example", "--ca-file", "missing.pem"}, "cannot be read"},
        {{"server"}, "use server set URL"},
        {{"init", "--days", "0", "--account", "1", "--customer", "X"}, "--days must be"},
        {{"watch", "--every", "0"}, "--every needs a whole number of minutes, at least 1"},
        {{"watch", "--every", "5m"}, "--every needs a whole number of minutes, at least 1"},
        {{"watch", "--every"}, "unknown or incomplete option --every"},
        {{"watch", "--pdf", "out", "--print"}, "--print, --pdf and --printer exclude each other"},
        {{"watch", "--printer", "Front", "--pdf", "out"}, "--print, --pdf and --printer exclude each other"},
        {{"watch", "--all"}, "unknown or incomplete option --all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome result = inFolder(c.args);
        EXPECT_EQ(result.status, 2) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("usage: tallyvane " + c.args.first())) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(store::kDefaultDatabaseName)));

    const struct {
        QStringList args;
        const char* says;
    } global[] = {
        {{"--app-folder", "", "list"}, "--app-folder needs a folder"},
        {{"--app-folder=", "list"}, "--app-folder needs a folder"},
        {{"--app-folder"}, "--app-folder needs a folder"},
        {{"--colour", "list"}, "unknown option --colour"},
        {{"--wait", "soon", "list"}, "--wait needs a number of seconds"},
    };
    for (const auto& c : global) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
    }
}

TEST_F(tallyvane_command_test, the_installation_folder_is_named_or_the_users_data_folder)
{
    const QString named = m_dir.filePath("named");
    ASSERT_EQ(run({"--app-folder=" + named, "init"}).status, 0);
    EXPECT_TRUE(QFile::exists(QDir(named).filePath(store::kDefaultDatabaseName)));

    // Without --app-folder and TALLYVANE_HOME: $XDG_DATA_HOME/tallyvane, else ~/.local/share/tallyvane.
    const QString data = m_dir.filePath("data");
    const Outcome xdg = run({"init"}, {{"XDG_DATA_HOME", data}});
    ASSERT_EQ(xdg.status, 0) << xdg.err.toStdString();
    EXPECT_TRUE(QFile::exists(data + "/tallyvane/" + store::kDefaultDatabaseName));
    const QString home = m_dir.filePath("home");
    const Outcome plain = run({"--quiet", "init"}, {{"XDG_DATA_HOME", QString()}, {"HOME", home}});
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.isEmpty()) << plain.out.toStdString(); // --quiet: errors only
    EXPECT_TRUE(QFile::exists(home + "/.local/share/tallyvane/" + store::kDefaultDatabaseName));

    // A path typed to a command is taken from the current folder and stored absolute.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("work/out"));
    QFile pem(m_dir.filePath("work/lab.pem"));
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    pem.close();
    const QString work = m_dir.filePath("work");
    ASSERT_EQ(run({"--app-folder", named, "config", "set", "TLS.CAFILE", "lab.pem"}, {}, work).status, 0);
    EXPECT_EQ(run({"--app-folder", named, "config", "get", "TLS.CAFILE"}).out, work + "/lab.pem\n");
    const Outcome folder = run({"--app-folder", named, "export-folder", "out"}, {}, work);
    ASSERT_EQ(folder.status, 0) << folder.err.toStdString();
    EXPECT_EQ(folder.out, work + "/out/\n");
    EXPECT_EQ(run({"--app-folder", named, "config", "get", "EXPORT.PATH"}).out, work + "/out/\n");
}

TEST_F(tallyvane_command_test, init_says_what_it_did_and_what_comes_next)
{
    const Outcome first = inFolder({"init"});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_FALSE(first.out.contains("not part of this build")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("server list: none yet\n")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("next:\n  tallyvane --app-folder " + m_dir.path() +
                                   "/ init --account N --customer NAME --days D\n"))
        << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("server set URL --ca-file FILE\n")) << first.out.toStdString();

    // The account and the laboratory's address given, only the calls are left.
    QTemporaryDir other;
    const Outcome account =
        run({"--app-folder", other.path(), "init", "--account", "1001", "--customer", "X", "--days", "1"});
    EXPECT_FALSE(account.out.contains("init --account N")) << account.out.toStdString();
    ASSERT_EQ(inFolder({"init", "--account", "1001", "--customer", "X", "--days", "1"}).status, 0);
    ASSERT_EQ(inFolder({"server", "set", "https://127.0.0.1:9"}).status, 0);
    const Outcome again = inFolder({"init"});
    EXPECT_TRUE(again.out.contains("retention: 1 day, ")) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains("next:\n  tallyvane --app-folder " + m_dir.path() + "/ sync\n"))
        << again.out.toStdString();
}

TEST_F(tallyvane_command_test, server_set_writes_the_list_and_trusts_a_copy_of_the_ca_file)
{
    ASSERT_EQ(inFolder({"init"}).status, 0);
    EXPECT_EQ(inFolder({"server", "show"}).status, 1);
    const QByteArray pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    QFile ca(m_home.filePath("ca.pem"));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly) && ca.write(pem) == pem.size());
    ca.close();
    const Outcome set = run({"--app-folder", m_dir.path(), "server", "set", "https://lab.example:8443/svc/x.dll/",
                             "https://backup.example/svc/x.dll", "--ca-file", "ca.pem"},
                            {}, m_home.path());
    ASSERT_EQ(set.status, 0) << set.err.toStdString();
    QFile list(QDir(m_dir.path()).filePath("SERVERS_DNS_EMP.INI"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), "[INIT]\r\nMaxAddr=2\r\n"
                              "\r\n[1]\r\nMAIN=https://lab.example:8443\r\nWEB.SERVICE=/svc/x.dll\r\n"
                              "\r\n[2]\r\nMAIN=https://backup.example\r\nWEB.SERVICE=/svc/x.dll\r\n");
    const QString trusted = QDir(m_dir.path()).filePath("lab-ca.pem");
    QFile copy(trusted);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), pem);
    ca.remove(); // the installation keeps trusting its own copy
    EXPECT_EQ(inFolder({"config", "get", "TLS.CAFILE"}).out, trusted + "\n");

    const Outcome show = inFolder({"server", "show"});
    ASSERT_EQ(show.status, 0) << show.err.toStdString();
    EXPECT_EQ(show.out, "server list: " + list.fileName() +
                            "\nserver 1: https://lab.example:8443/svc/x.dll\n"
                            "server 2: https://backup.example/svc/x.dll\n"
                            "CA file: " +
                            trusted + "\ncertificate check: on\n");

    // Without a path, the laboratory's own service path; without --ca-file, the trust stays.
    ASSERT_EQ(inFolder({"server", "set", "https://reports.example"}).status, 0);
    EXPECT_TRUE(inFolder({"server", "show"})
                    .out.contains("server 1: https://reports.example/orvalis/qtx80z.dll\n"
                                  "CA file: " +
                                  trusted));
}

TEST_F(tallyvane_command_test, config_lists_unsets_and_warns_of_keys_the_program_does_not_read)
{
    ASSERT_EQ(inFolder({"init", "--account", "1001", "--customer", "Demo", "--days", "30"}).status, 0);
    const Outcome unknown = inFolder({"config", "set", "PRINT.XOFSET", "3"});
    EXPECT_EQ(unknown.status, 0);
    EXPECT_TRUE(unknown.err.contains("warning: the program does not read PRINT.XOFSET")) << unknown.err.toStdString();
    const Outcome known = inFolder({"config", "set", "PRINT.XOFFSET", "-2"});
    EXPECT_EQ(known.status, 0);
    EXPECT_TRUE(known.err.isEmpty()) << known.err.toStdString();
    const QString longValue = QString(80, QLatin1Char('x'));
    ASSERT_EQ(inFolder({"config", "set", "HELP.URL", longValue, "Topics|https://help.example"}).status, 0);

    const Outcome list = inFolder({"config", "list"});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("\nPRINT.XOFFSET=-2\n")) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("\nUSER.ACCOUNT=1001\n")) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("\nHELP.URL=" + QString(60, QLatin1Char('x')) +
                                  " [...] [long value: 27 characters, config get HELP.URL]\n"))
        << list.out.toStdString();

    ASSERT_EQ(inFolder({"config", "unset", "PRINT.XOFSET"}).status, 0);
    EXPECT_FALSE(inFolder({"config", "list"}).out.contains("PRINT.XOFSET"));
    const Outcome gone = inFolder({"config", "unset", "PRINT.XOFSET"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_TRUE(gone.err.contains("there is no key PRINT.XOFSET")) << gone.err.toStdString();
}

TEST_F(tallyvane_command_test, the_account_of_an_installation_holding_reports_cannot_change)
{
    // Switching the account and downloading once put another office's patients beside ours.
    ASSERT_EQ(inFolder({"init", "--account", "1001", "--customer", "Demo", "--days", "30"}).status, 0);
    ASSERT_EQ(inFolder({"config", "set", "USER.ACCOUNT", "1002"}).status, 0); // nothing stored yet
    ASSERT_EQ(inFolder({"config", "set", "USER.ACCOUNT", "1001"}).status, 0);
    {
        store::Connection db;
        ASSERT_TRUE(db.open(QDir(m_dir.path()).filePath(store::kDefaultDatabaseName)).ok);
        ASSERT_TRUE(
            db.execute("INSERT INTO EXTERNAL_REPORT_LC (LABID, GENERICCODE, ACCOUNT) VALUES (7001, 'VITD', 1001)").ok);
    }
    const struct {
        QStringList args;
        const char* hint;
    } cases[] = {
        {{"config", "set", "USER.ACCOUNT", "1002"}, "init --account 1002 --customer NAME --days D"},
        {{"config", "set", "USER.ACCOUNT", "0000"}, "init --account N"},
        {{"config", "unset", "USER.ACCOUNT"}, "init --account N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome refused = inFolder(c.args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(refused.err.contains("holds reports of account 1001")) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(c.hint)) << refused.err.toStdString();
    }
    EXPECT_EQ(inFolder({"config", "get", "USER.ACCOUNT"}).out, QStringLiteral("1001\n"));
    EXPECT_EQ(inFolder({"config", "set", "USER.ACCOUNT", "1001"}).status, 0);
}

// A corrected report must be seen whatever day it belongs to, and only until it is printed again.
TEST_F(tallyvane_command_test, list_corrected_shows_the_unprinted_corrections_of_every_day_and_channel)
{
    ASSERT_EQ(inFolder({"init", "--account", "1001", "--customer", "Demo", "--days", "3000"}).status, 0);
    {
        store::Connection db;
        ASSERT_TRUE(db.open(QDir(m_dir.path()).filePath(store::kDefaultDatabaseName)).ok);
        const char* rows[] = {
            // corrected, unprinted, a month back
            "INSERT INTO EXTERNAL_REPORT (LABID, GENERICCODE, ACCOUNT, NAME, WDATE, DBATCH, DSTATUS, PRINTED) "
            "VALUES (101, 'CBCD', 1001, 'ABBOT ANN', '2026-11-02', '2026-11-02 09:00:00', 'U', NULL)",
            // corrected and printed since
            "INSERT INTO EXTERNAL_REPORT (LABID, GENERICCODE, ACCOUNT, NAME, WDATE, DBATCH, DSTATUS, PRINTED) "
            "VALUES (102, 'LIPID', 1001, 'BAKER BEN', '2026-12-10', '2026-12-10 09:00:00', 'U', "
            "'2026-12-10 10:00:00')",
            // first release, unprinted
            "INSERT INTO EXTERNAL_REPORT (LABID, GENERICCODE, ACCOUNT, NAME, WDATE, DBATCH, DSTATUS, PRINTED) "
            "VALUES (103, 'CMP14', 1001, 'CLARK CAL', '2026-12-10', '2026-12-10 09:00:00', 'D', NULL)",
            // corrected, unprinted, the newest working day
            "INSERT INTO EXTERNAL_REPORT (LABID, GENERICCODE, ACCOUNT, NAME, WDATE, DBATCH, DSTATUS, PRINTED) "
            "VALUES (104, 'TSH', 1001, 'DAVIS DEE', '2026-12-10', '2026-12-10 09:00:00', 'U', NULL)",
            // the reference laboratory's own correction, beside a normal report of the same key
            "INSERT INTO EXTERNAL_REPORT_LC (LABID, GENERICCODE, ACCOUNT, NAME, WDATE, DBATCH, DSTATUS, PRINTED) "
            "VALUES (101, 'CBCD', 1001, 'EVANS EVE', '2026-12-01', '2026-12-01 09:00:00', 'U', NULL)",
            "INSERT INTO EXTERNAL_REPORT_LC (LABID, GENERICCODE, ACCOUNT, NAME, WDATE, DBATCH, DSTATUS, PRINTED) "
            "VALUES (202, 'VITD', 1001, 'FORD FAY', '2026-12-01', '2026-12-01 09:00:00', 'D', NULL)",
        };
        for (const char* row : rows)
            ASSERT_TRUE(db.execute(QString::fromLatin1(row)).ok) << row;
    }
    const struct {
        QStringList args;
        QStringList reports; // LABID CODE ST, in the listed order
    } cases[] = {
        {{"--corrected"}, {"104 TSH U", "101 CBCD U"}},
        {{"--corrected", "--unprinted"}, {"104 TSH U", "101 CBCD U"}},
        {{"--unprinted", "--corrected"}, {"104 TSH U", "101 CBCD U"}},
        {{"--corrected", "--reference"}, {"101 CBCD U"}},
        // The reports left out above are listed by the other choices.
        {{"--work-date", "2026-12-10"}, {"102 LIPID U", "103 CMP14 D", "104 TSH U"}},
        {{"--reference", "--work-date", "2026-12-01"}, {"101 CBCD U", "202 VITD D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome csv = inFolder(QStringList{"list"} + c.args + QStringList{"--format", "csv"});
        ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
        QStringList lines = csv.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        const QStringList header = lines.takeFirst().split(QLatin1Char(','));
        const qsizetype code = header.indexOf("CODE");
        const qsizetype status = header.indexOf("ST");
        ASSERT_EQ(header.value(0), "LABID");
        ASSERT_GT(code, 0);
        ASSERT_GT(status, 0);
        QStringList listed;
        for (const QString& line : lines) {
            const QStringList fields = line.split(QLatin1Char(','));
            listed << fields.value(0) + ' ' + fields.value(code) + ' ' + fields.value(status);
        }
        EXPECT_EQ(listed, c.reports) << csv.out.toStdString();
    }
    // The table says how many wait, whatever the picked day.
    const Outcome table = inFolder({"list", "--corrected"});
    ASSERT_EQ(table.status, 0) << table.err.toStdString();
    EXPECT_TRUE(table.out.contains("ABBOT ANN")) << table.out.toStdString();
    EXPECT_TRUE(table.out.endsWith("2 reports\n")) << table.out.toStdString();
}

// diff compares the stored report text with the version its last re-release replaced, of the
// report's own channel, and fails plainly when there is nothing to compare.
TEST_F(tallyvane_command_test, diff_shows_the_lines_a_re_release_changed)
{
    ASSERT_EQ(inFolder({"init", "--account", "1001", "--customer", "Demo", "--days", "3000"}).status, 0);
    {
        store::Connection db;
        ASSERT_TRUE(db.open(QDir(m_dir.path()).filePath(store::kDefaultDatabaseName)).ok);
        const auto insert = [&](const QString& sql, const QVariantList& values) {
            const store::StoreResult done = db.execute(sql, values);
            ASSERT_TRUE(done.ok) << done.message.toStdString();
        };
        const QString report = "INSERT INTO %1 (LABID, GENERICCODE, ACCOUNT, NAME, WDATE, PROCESS, DSTATUS, REP_CODE) "
                               "VALUES (?, ?, 1001, 'ABBOT ANN', '2026-12-10', ?, ?, ?)";
        const QString version = "INSERT INTO REPORT_HISTORY (CHANNEL, LABID, GENERICCODE, PROCESS, REPLACED, REP_CODE) "
                                "VALUES (?, ?, ?, ?, ?, ?)";
        // 301 CMP14: released three times; the potassium line changed last, a note was added.
        insert(report.arg("EXTERNAL_REPORT"), {301, "CMP14", "2026-12-12 10:00:00", "U",
                                               "PANEL\nSODIUM|140|mmol/L\nPOTASSIUM|5.9|H|mmol/L\nEND\nCORRECTED\n"});
        insert(version, {"N", 301, "CMP14", "2026-12-11 10:00:00", "2026-12-12 11:00:00",
                         "PANEL\nSODIUM|140|mmol/L\nPOTASSIUM|4.1||mmol/L\nEND\n"});
        insert(version, {"N", 301, "CMP14", "2026-12-10 10:00:00", "2026-12-11 11:00:00",
                         "PANEL\nSODIUM|139|mmol/L\nPOTASSIUM|3.0|L|mmol/L\nEND\n"});
        // 302 CBCD: released once. 303 TSH: released again with the same text.
        insert(report.arg("EXTERNAL_REPORT"), {302, "CBCD", "2026-12-10 10:00:00", "D", "PANEL\nWBC|6.0\nEND\n"});
        insert(report.arg("EXTERNAL_REPORT"), {303, "TSH", "2026-12-12 10:00:00", "U", "PANEL\r\nTSH|2.0\r\nEND\r\n"});
        insert(version, {"N", 303, "TSH", "2026-12-10 10:00:00", "2026-12-12 11:00:00", "PANEL\nTSH|2.0\nEND\n"});
        // The reference channel's 301 CMP14 has its own earlier version.
        insert(report.arg("EXTERNAL_REPORT_LC"), {301, "CMP14", "2026-12-12 10:00:00", "U", "A\nB\nC\n"});
        insert(version, {"R", 301, "CMP14", "2026-12-10 10:00:00", "2026-12-12 11:00:00", "A\nC\n"});
    }
    const struct {
        QStringList args;
        int status;
        QString out; // the lines after the two heading lines
        const char* says;
    } cases[] = {
        {{"301", "CMP14"},
         0,
         "@@ -3,1 +3,1 @@\n-POTASSIUM|4.1||mmol/L\n+POTASSIUM|5.9|H|mmol/L\n"
         "@@ -5,0 +5,1 @@\n+CORRECTED\n1 line removed, 2 lines added\n",
         "report 301 CMP14: version 2 (released 12/11/2026 10:00:00, replaced 12/12/2026 11:00:00) against version 3 "
         "(current, released 12/12/2026 10:00:00)\na line diff of the report text (REP_CODE), not test by test"},
        {{"301", "CMP14", "--reference"},
         0,
         "@@ -2,0 +2,1 @@\n+B\n0 lines removed, 1 line added\n",
         "report 301 CMP14 (reference results): version 1 (released 12/10/2026 10:00:00"},
        {{"303", "TSH"}, 0, "the report text is the same in both versions\n", "report 303 TSH: version 1 "},
        {{"302", "CBCD"}, 1, "", "report 302 CBCD has no earlier version"},
        {{"302", "CBCD", "--reference"}, 1, "", "no stored report 302 CBCD (reference results)"},
        {{"399", "CBCD"}, 1, "", "no stored report 399 CBCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome diff = inFolder(QStringList{"diff"} + c.args);
        EXPECT_EQ(diff.status, c.status) << diff.out.toStdString() << diff.err.toStdString();
        if (c.status != 0) {
            EXPECT_TRUE(diff.out.isEmpty()) << diff.out.toStdString();
            EXPECT_TRUE(diff.err.contains(QLatin1String(c.says))) << diff.err.toStdString();
            continue;
        }
        EXPECT_TRUE(diff.out.startsWith(QLatin1String(c.says))) << diff.out.toStdString();
        EXPECT_EQ(diff.out.section(QLatin1Char('\n'), 2), c.out) << diff.out.toStdString();
    }
}

TEST_F(tallyvane_command_test, an_init_killed_while_it_creates_the_store_is_finished_by_the_next)
{
    // The half-built store said "CHARACTER SET NONE is not defined" to every later start.
    const QString store = QDir(m_dir.path()).filePath(store::kDefaultDatabaseName);
    QTemporaryDir locks; // the killed engine's locks are nobody else's
    QProcess init;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), locks.path());
    init.setProcessEnvironment(environment);
    init.start(qEnvironmentVariable("TV_BINARY_DIR") + QStringLiteral("/src/cli/tallyvane"),
               {"--app-folder", m_dir.path(), "init", "--account", "1001", "--customer", "Demo", "--days", "30"});
    ASSERT_TRUE(init.waitForStarted());
    // Killed as soon as a store file of either name shows.
    while (!QFile::exists(store) && !QFile::exists(store + ".new") && init.state() == QProcess::Running)
        QThread::msleep(2);
    init.kill();
    init.waitForFinished();

    const Outcome again = inFolder({"init", "--account", "1001", "--customer", "Demo", "--days", "30"});
    EXPECT_EQ(again.status, 0) << again.out.toStdString() << again.err.toStdString();
    EXPECT_EQ(inFolder({"config", "get", "USER.ACCOUNT"}).out, QStringLiteral("1001\n"));
    EXPECT_FALSE(QFile::exists(store + ".new"));
}
