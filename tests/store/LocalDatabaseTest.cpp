#include "store/LocalDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace tv::store;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(local_database_test, server_txt_names_the_store)
{
    struct Case {
        const char* content;  // nullptr: no server.txt
        const char* expected; // nullptr: WEBDAV.FDB in the folder
    };
    const Case cases[] = {
        {nullptr, nullptr},
        {"", nullptr},
        {"other=x\r\n", nullptr},
        {"server=\r\n", nullptr},
        {"SERVER=/data/lab.fdb\r\n", "/data/lab.fdb"},
        {"# shared store\nServer=db1:/srv/tv/WEBDAV.FDB", "db1:/srv/tv/WEBDAV.FDB"},
        {"server=a=b \n", "a=b "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        QTemporaryDir dir;
        if (c.content)
            writeFile(dir.filePath(kServerFileName), c.content);
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : dir.filePath(kDefaultDatabaseName);
        EXPECT_EQ(databaseLocation(dir.path()), expected);
    }
}

TEST(local_database_test, tells_server_locations_from_paths)
{
    EXPECT_TRUE(isServerLocation(QStringLiteral("db1:/srv/tv/WEBDAV.FDB")));
    EXPECT_TRUE(isServerLocation(QStringLiteral("db1/3051:C:\\tv\\WEBDAV.FDB")));
    EXPECT_FALSE(isServerLocation(QStringLiteral("/srv/tv/WEB:DAV.FDB")));
    EXPECT_FALSE(isServerLocation(QStringLiteral("C:\\tv\\WEBDAV.FDB")));
    EXPECT_FALSE(isServerLocation(QStringLiteral("WEBDAV.FDB")));
}

TEST(local_database_test, new_installation_gets_the_full_schema_once)
{
    QTemporaryDir dir;
    Connection db;
    const OpenOutcome first = openDatabase(db, dir.path());
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_TRUE(first.created);
    const QueryResult objects = db.select(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN ('ADD_CONFIG', 'ADD_PATIENT', "
        "'ADD_REPORT', 'SET_PRINTED', 'GET_TODAY_BATCHS', 'ADD_MESS', 'DEL_OLD')"));
    ASSERT_TRUE(objects.ok);
    EXPECT_EQ(objects.rows.rows[0][0].toInt(), 7);
    const OpenOutcome second = openDatabase(db, dir.path());
    ASSERT_TRUE(second.ok);
    EXPECT_FALSE(second.created);
}

TEST(local_database_test, a_named_missing_file_is_not_created)
{
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("elsewhere/LAB.FDB"));
    writeFile(dir.filePath(kServerFileName), "server=" + named.toUtf8() + "\r\n");
    Connection db;
    const OpenOutcome outcome = openDatabase(db, dir.path());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure, StoreFailure::Missing);
    EXPECT_FALSE(QFile::exists(named));
    EXPECT_FALSE(QFile::exists(dir.filePath(kDefaultDatabaseName)));
}

TEST(local_database_test, a_damaged_file_is_reported_and_kept)
{
    QTemporaryDir dir;
    const QByteArray junk(20000, 'x');
    writeFile(dir.filePath(kDefaultDatabaseName), junk);
    Connection db;
    const OpenOutcome outcome = openDatabase(db, dir.path());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure, StoreFailure::Damaged) << outcome.message.toStdString();
    QFile file(dir.filePath(kDefaultDatabaseName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);
}

TEST(local_database_test, a_store_damaged_mid_file_is_not_opened_nor_written)
{
    // The engine opened such a file, and a command wrote its answer into it and said it was done.
    QTemporaryDir dir;
    Connection db;
    ASSERT_TRUE(openDatabase(db, dir.path()).ok);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO EXTERNAL_REPORT (LABID, NAME, REP_CODE) VALUES (?, ?, ?)"),
                               {i, QStringLiteral("PATIENT %1").arg(i), QString(400, QLatin1Char('x'))})
                        .ok);
    db.close();
    const QString path = dir.filePath(kDefaultDatabaseName);
    ASSERT_TRUE(openDatabase(db, dir.path()).ok) << "a sound store must open";
    db.close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    for (qsizetype at = bytes.size() / 2; at < bytes.size() / 2 + 16384; ++at)
        bytes[at] = char(~bytes[at]);
    file.seek(0);
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    const OpenOutcome outcome = openDatabase(db, dir.path());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure, StoreFailure::Damaged) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QLatin1String("page"))) << outcome.message.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST(local_database_test, a_store_whose_creation_stopped_part_way_is_built_again)
{
    // Left behind by a creation killed part-way: a half-built file and the creator's lock.
    QTemporaryDir dir;
    const QString location = dir.filePath(kDefaultDatabaseName);
    writeFile(location + QStringLiteral(".new"), QByteArray(8192, '\0'));
    writeFile(location + QStringLiteral(".lock"), "999999\ntallyvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    Connection db;
    const OpenOutcome outcome = openDatabase(db, dir.path());
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.created);
    EXPECT_TRUE(db.select(QStringLiteral("SELECT COUNT(*) FROM EXTERNAL_REPORT")).ok);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{kDefaultDatabaseName});
}

namespace {

/// Runs one test of this program again as the unprivileged user "nobody" (from a copy of the
/// program, since the build folder may lie where that user cannot reach); true when it passed.
void expectPassedAsNobody(const QString& test)
{
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("store_tests"));
    const QString locks = dir.filePath(QStringLiteral("firebird"));
    ASSERT_TRUE(QFile::copy(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), program));
    ASSERT_TRUE(QDir().mkpath(locks));
    // The engine's lock files go where nobody may write; the shared /tmp/firebird is root's.
    ASSERT_EQ(::chown(locks.toLocal8Bit().constData(), uid, gid), 0);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), locks);
    environment.insert(QStringLiteral("HOME"), locks);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(125);
    });
    child.start(program, {QStringLiteral("--gtest_filter=") + test});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace

TEST(local_database_test, a_read_only_folder_is_reported)
{
    if (::geteuid() == 0) {
        // Root writes into read-only folders: the case is run by a user it applies to.
        expectPassedAsNobody(QStringLiteral("local_database_test.a_read_only_folder_is_reported"));
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Connection db;
    const OpenOutcome outcome = openDatabase(db, dir.path());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure, StoreFailure::NoAccess) << outcome.message.toStdString();
}

TEST(local_database_test, a_read_only_store_file_is_reported)
{
    QTemporaryDir dir;
    Connection db;
    ASSERT_TRUE(openDatabase(db, dir.path()).ok);
    db.close();
    const QString file = dir.filePath(kDefaultDatabaseName);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    const OpenOutcome outcome = openDatabase(db, dir.path());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure, StoreFailure::NoAccess) << outcome.message.toStdString();
}
