// The whole intake path through the programs themselves: tallyvane-lab --demo on loopback with
// its clock fixed, and the tallyvane commands on fresh installations that trust its certificate.
// The tests run in order on one laboratory: later ones build on what earlier ones stored.
#include "support/EndToEndFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

using namespace tv::e2e;

namespace {

// A day and an hour after the start: the demo's CBCD of 26000001 is released again by then.
const char* const kLaterNow = "2026-12-12T11:00:00";
const QString kService = QStringLiteral("Call PLOM customer service for details.");

class IntakeEndToEndTest : public EndToEndFixture {
protected:
    static QStringList userKeys(const QString& app)
    {
        return local("SELECT VNAME, VVALUE FROM CONFIG WHERE VNAME STARTING WITH 'USER.' ORDER BY 1", app);
    }
    static bool hasFile(const QString& app, const char* name) { return QFile::exists(QDir(app).filePath(name)); }
    /// Each file of the installation folder but the store, with a digest of its bytes.
    static QStringList folderFiles(const QString& app)
    {
        QStringList out;
        for (const QFileInfo& file : QDir(app).entryInfoList(QDir::Files, QDir::Name)) {
            QFile f(file.filePath());
            if (file.suffix() != "FDB" && f.open(QIODevice::ReadOnly))
                out << file.fileName() + ' ' + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        return out;
    }
};

CommandEnvironment userNamed(const QString& name)
{
    return [name](QProcessEnvironment& env) {
        env.remove("USERNAME");
        env.insert("USER", name);
    };
}

} // namespace

TEST_F(IntakeEndToEndTest, AFirstStartSyncsDownloadsListsAndAsks)
{
    const CommandRun sync = run(s_app, {"sync"}, kLabNow, userNamed("office.admin"));
    ASSERT_EQ(sync.status, 0) << sync.out.toStdString() << sync.err.toStdString();
    EXPECT_TRUE(sync.out.contains("account 1001: ")) << sync.out.toStdString();
    EXPECT_FALSE(local("SELECT VVALUE FROM CONFIG WHERE VNAME='USER.LABNAME'").value(0).isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(s_app).filePath("EXPORT.INI")));
    EXPECT_EQ(local("SELECT COUNT(*) FROM CONFIG WHERE VNAME='SYSTEM.PAGE' AND VARINI IS NOT NULL"), QStringList{"1"});

    const CommandRun first = tallyvane({"download", "--since-last"});
    ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("stored results, batch 12/11/2026 10:00:00 AM:\n")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("stored reference results, batch 12/11/2026 10:00:00 AM:\n"));
    EXPECT_TRUE(first.out.contains("26000001")) << first.out.toStdString();
    EXPECT_EQ(local("SELECT COUNT(DISTINCT DBATCH) FROM EXTERNAL_REPORT"), QStringList{"1"});
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT_LC WHERE LABID=26000003 AND HL7 IS NOT NULL"),
              QStringList{"1"});
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE LABID IN (26000004, 26000005)"), QStringList{"0"});
    const QStringList before = local("SELECT LABID, GENERICCODE, PROCESS, DBATCH FROM EXTERNAL_REPORT ORDER BY 1, 2");

    // Half a minute later the newest release comes again unchanged: it keeps its batch, and the
    // new batch, empty, is not listed.
    const CommandRun second = tallyvane({"download"}, "2026-12-11T10:00:30");
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_FALSE(second.out.contains("stored results")) << second.out.toStdString();
    EXPECT_EQ(local("SELECT LABID, GENERICCODE, PROCESS, DBATCH FROM EXTERNAL_REPORT ORDER BY 1, 2"), before);

    const CommandRun list = tallyvane({"list", "--labid", "26000002"});
    EXPECT_EQ(list.status, 0);
    EXPECT_TRUE(list.out.contains("O'NEIL, JOHN")) << list.out.toStdString();
    const CommandRun refused = tallyvane({"list", "--labid", "26000002 OR 1=1"});
    EXPECT_EQ(refused.status, 2);
    const CommandRun byName = tallyvane({"list", "--name", "RIVERA LOPEZ"});
    EXPECT_TRUE(byName.out.contains("26000001")) << byName.out.toStdString();
    const CommandRun reference = tallyvane({"list", "--reference"});
    EXPECT_TRUE(reference.out.contains("26000003")) << reference.out.toStdString();

    const CommandRun refresh = tallyvane({"refresh", "26000002", "LIPID"});
    EXPECT_EQ(refresh.status, 0) << refresh.err.toStdString();
    EXPECT_TRUE(refresh.out.contains("unchanged")) << refresh.out.toStdString();

    const CommandRun status = tallyvane({"status", "--labid", "26000004"});
    EXPECT_EQ(status.status, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.contains("Waiting")) << status.out.toStdString();
    const CommandRun processed = tallyvane({"status", "--labid", "26000005"});
    EXPECT_TRUE(processed.out.contains("Processed")) << processed.out.toStdString();
    const CommandRun refusedStatus = tallyvane({"status", "--name", "", "RIVERA", "ANA"});
    EXPECT_TRUE(refusedStatus.out.contains("LASTNAME missing")) << refusedStatus.out.toStdString();
}

TEST_F(IntakeEndToEndTest, MessagesArriveOnceAndCopiesAreAddedAsOneBatch)
{
    const CommandRun mail = tallyvane({"messages"});
    ASSERT_EQ(mail.status, 0) << mail.out.toStdString() << mail.err.toStdString();
    const CommandRun again = tallyvane({"messages"});
    EXPECT_TRUE(again.out.contains("new messages: 0")) << again.out.toStdString();
    EXPECT_EQ(local("SELECT COUNT(*) - COUNT(DISTINCT IDX) FROM MESSAGES"), QStringList{"0"});

    const CommandRun send = tallyvane({"messages", "--send", "Front desk", "Dr's results", "line one\nline two"});
    EXPECT_EQ(send.status, 0) << send.err.toStdString();

    // Reports of a working day beyond the since-last reach (7 days) come only as copies.
    const CommandRun copies = tallyvane({"copies", "add", "--date", "2026-11-30"}, "2026-12-11T10:05:00");
    ASSERT_EQ(copies.status, 0) << copies.out.toStdString() << copies.err.toStdString();
    EXPECT_TRUE(copies.out.contains("added as one batch")) << copies.out.toStdString();
    const int added = local("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE DBATCH='12/11/2026 10:05:00'").value(0).toInt();
    EXPECT_GT(added, 0);
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE WDATE='11/30/2026'").value(0).toInt(), added);

    // A copy of a report already stored keeps it in its own batch.
    const CommandRun stored = tallyvane({"copies", "add", "--labid", "26000002"}, "2026-12-11T10:06:00");
    EXPECT_EQ(stored.status, 0) << stored.err.toStdString();
    EXPECT_TRUE(stored.out.contains("0 added as one batch")) << stored.out.toStdString();
    EXPECT_TRUE(stored.out.contains(" chosen not added: stored already")) << stored.out.toStdString();
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE LABID=26000002"), QStringList{"1"});
}

/// The records of an RFC 4180 text, each as its fields.
static QList<QStringList> csvRecords(const QString& text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && text.mid(i + 1, 1) == QLatin1String("\""))
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
        } else if (c == '\r' && text.mid(i + 1, 1) == QLatin1String("\n")) {
            records << (fields << field);
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(field.isEmpty() && fields.isEmpty()) << "the text does not end with a record's end";
    return records;
}

static QJsonArray jsonRecords(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return doc.array();
}

TEST_F(IntakeEndToEndTest, ScriptsReadEveryListAsCsvOrJsonAndListABatchAsShown)
{
    const CommandRun csv = tallyvane({"list", "--download-date", "2026-12-11", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    const QList<QStringList> rows = csvRecords(csv.out);
    ASSERT_GT(rows.size(), 3);
    const QStringList header = rows.first();
    EXPECT_EQ(header.first(), "LABID");
    const qsizetype batchColumn = header.indexOf("BATCH");
    const qsizetype nameColumn = header.indexOf("NAME");
    ASSERT_GE(batchColumn, 0);
    QHash<QString, int> perBatch;
    for (const QStringList& row : rows.mid(1)) {
        ASSERT_EQ(row.size(), header.size()) << row.join('|').toStdString();
        ++perBatch[row[batchColumn]];
    }
    EXPECT_GE(perBatch.size(), 2); // the download and the copies added
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [&](const QStringList& r) { return r.value(nameColumn) == "O'NEIL, JOHN"; }));

    // Each batch as list printed it, in its column and as its tab, lists exactly its reports.
    const CommandRun table = tallyvane({"list", "--download-date", "12/11/2026"});
    const QStringList tabs = table.out.section('\n', 0, 0).section("batches: ", 1).split(" | ");
    for (auto it = perBatch.cbegin(); it != perBatch.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const CommandRun batch = tallyvane({"list", "--batch", it.key(), "--format", "json"});
        ASSERT_EQ(batch.status, 0) << batch.err.toStdString();
        const QJsonArray listed = jsonRecords(batch.out);
        EXPECT_EQ(listed.size(), it.value());
        for (const QJsonValue& report : listed)
            EXPECT_EQ(report.toObject().value("BATCH").toString(), it.key());
        const QString tab = it.key().section(' ', 1).toLower(); // "10:00:00 am"
        const auto shown = std::find_if(tabs.begin(), tabs.end(), [&](const QString& t) { return t.startsWith(tab); });
        ASSERT_NE(shown, tabs.end()) << tabs.join(" | ").toStdString();
        const CommandRun byTab =
            tallyvane({"list", "--download-date", "2026-12-11", "--batch", *shown, "--format", "csv"});
        EXPECT_EQ(csvRecords(byTab.out).size() - 1, it.value()) << byTab.err.toStdString();
    }

    const CommandRun status = tallyvane({"status", "--labid", "26000004", "--format", "json"});
    ASSERT_EQ(status.status, 0) << status.err.toStdString();
    const QJsonArray samples = jsonRecords(status.out);
    ASSERT_FALSE(samples.isEmpty());
    EXPECT_EQ(samples.first().toObject().value("LABID").toString(), "26000004");
    EXPECT_EQ(samples.first().toObject().value("STATUS").toString(), "Waiting");

    const CommandRun copies = tallyvane({"copies", "search", "--labid", "26000002", "--format", "csv"});
    ASSERT_EQ(copies.status, 0) << copies.err.toStdString();
    const QList<QStringList> found = csvRecords(copies.out);
    ASSERT_EQ(found.size(), 2) << copies.out.toStdString();
    EXPECT_EQ(found[1].value(found[0].indexOf("NAME")), "O'NEIL, JOHN");

    const CommandRun mail = tallyvane({"messages", "--format", "csv"});
    ASSERT_EQ(mail.status, 0) << mail.err.toStdString();
    const QList<QStringList> messages = csvRecords(mail.out);
    ASSERT_GT(messages.size(), 1);
    EXPECT_EQ(messages.first(), (QStringList{"IDX", "DATE", "TYPE", "TITLE"}));
    const CommandRun read = tallyvane({"messages", "--read", messages[1][0]});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.startsWith("title: " + messages[1][3] + "\n")) << read.out.toStdString();
    EXPECT_TRUE(read.out.contains("FROM :")) << read.out.toStdString();
    const CommandRun unknown = tallyvane({"messages", "--read", "999999"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains("there is no stored message 999999")) << unknown.err.toStdString();
}

// Several programs on one store: lists run while a download writes, and see its batch whole or not at all.
TEST_F(IntakeEndToEndTest, ListsRunWhileADownloadStores)
{
    const QString app = makeInstallation("shared", 1001);
    QProcess download;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLYVANE_NOW", kLabNow);
    download.setProcessEnvironment(env);
    download.start(QStringLiteral(TV_CLIENT_BINARY), {"--app-folder", app, "download", "--since-last"});
    ASSERT_TRUE(download.waitForStarted());
    int during = 0;
    QSet<int> counts;
    QMap<int, QString> seen; // one list's output per count, to show what a partial one held
    // waitForFinished(0) lets the process object notice the end without an event loop.
    while (!download.waitForFinished(0) && download.state() != QProcess::NotRunning) {
        const CommandRun list = run(app, {"list", "--format", "csv"});
        ASSERT_EQ(list.status, 0) << list.err.toStdString();
        const int count = int(list.out.count("\r\n")) - 1;
        counts.insert(count);
        seen.insert(count, list.out);
        if (!download.waitForFinished(0) && download.state() != QProcess::NotRunning) ++during;
    }
    ASSERT_EQ(download.exitCode(), 0) << download.readAllStandardError().toStdString();
    EXPECT_GT(during, 0) << "no list ran while the download did";
    const int stored = local("SELECT COUNT(*) FROM EXTERNAL_REPORT", app).value(0).toInt();
    EXPECT_GT(stored, 0);
    // One transaction per channel: a list saw none of the batch or all of it.
    for (const int count : counts)
        EXPECT_TRUE(count == 0 || count == stored) << count << " of " << stored << ":\n"
                                                   << seen.value(count).toStdString();
}

TEST_F(IntakeEndToEndTest, AnAccountOnHoldIsToldAndGoesOn)
{
    const QString app = makeInstallation("harbor", 1002);
    const CommandRun sync = run(app, {"sync"}, kLabNow, userNamed(" \tfront.desk \r"));
    ASSERT_EQ(sync.status, 0) << sync.out.toStdString() << sync.err.toStdString();
    EXPECT_TRUE(sync.out.contains("notice: User account on HOLD - " + kService)) << sync.out.toStdString();
    EXPECT_FALSE(sync.out.contains("Account disabled"));
    EXPECT_TRUE(userKeys(app).contains("USER.WEBDATAENTRY|Y")) << userKeys(app).join(", ").toStdString();

    const CommandRun download = run(app, {"download", "--since-last"});
    EXPECT_EQ(download.status, 0) << download.err.toStdString();
    EXPECT_GT(local("SELECT COUNT(*) FROM EXTERNAL_REPORT", app).value(0).toInt(), 0);
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE ACCOUNT <> 1002", app), QStringList{"0"});
}

TEST_F(IntakeEndToEndTest, ADisabledAccountIsToldAndTheCheckEnds)
{
    const QString app = makeInstallation("westside", 1003);
    // Without USER or USERNAME the connection log still names the system's user.
    const CommandRun sync = run(app, {"sync"}, kLabNow, [](QProcessEnvironment& env) {
        env.remove("USER");
        env.remove("USERNAME");
    });
    EXPECT_EQ(sync.status, 3) << sync.out.toStdString() << sync.err.toStdString();
    EXPECT_TRUE(sync.out.contains("notice: Account disabled - " + kService)) << sync.out.toStdString();
    EXPECT_FALSE(sync.out.contains("User account on HOLD"));
    EXPECT_EQ(sync.err.trimmed(), "tallyvane sync: the account is disabled");
    // The account's data arrived all the same (the next start checks again).
    EXPECT_TRUE(userKeys(app).contains("USER.WEBDATAENTRY|N"));
    EXPECT_TRUE(hasFile(app, "EXPORT.INI"));

    // Until a sync finds it enabled again, no other command works for the account.
    const QList<QStringList> labCommands{{"download"},
                                         {"refresh", "26120017", "CBCD"},
                                         {"copies", "search", "--labid", "26120017"},
                                         {"status", "--labid", "26120017"},
                                         {"messages"},
                                         {"reconcile"}};
    for (const QStringList& command : labCommands) {
        const CommandRun refused = run(app, command, kLabNow);
        EXPECT_EQ(refused.status, 3) << command.join(' ').toStdString() << ": " << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("the laboratory has disabled the account")) << refused.err.toStdString();
    }
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT", app), QStringList{"0"});
}

TEST_F(IntakeEndToEndTest, AnAccountTheLaboratoryDoesNotKnowGetsNoKeysNorFilesButTheRestRuns)
{
    const QString app = makeInstallation("unknown", 4040);
    const QStringList keys = userKeys(app);
    const QStringList files = folderFiles(app);
    const CommandRun sync = run(app, {"sync"}, kLabNow, userNamed("nobody.known"));
    EXPECT_EQ(sync.status, 0) << sync.out.toStdString() << sync.err.toStdString();
    EXPECT_FALSE(sync.out.contains("notice:")) << sync.out.toStdString();
    EXPECT_EQ(userKeys(app), keys);
    EXPECT_EQ(folderFiles(app), files);
    EXPECT_EQ(local("SELECT VVALUE FROM CONFIG WHERE VNAME='PROGRAM.WR'", app), QStringList{"10.0"});
    EXPECT_EQ(local("SELECT COUNT(*) FROM CONFIG WHERE VNAME='SYSTEM.PAGE' AND VARINI IS NOT NULL", app),
              QStringList{"1"});

    const CommandRun download = run(app, {"download", "--since-last"});
    EXPECT_EQ(download.status, 0) << download.err.toStdString();
    EXPECT_TRUE(download.out.contains("notice: No Results Available - Search Date :Fri, December/11/2026"))
        << download.out.toStdString();
    EXPECT_TRUE(download.out.contains("notice: No Reference Lab Results available")) << download.out.toStdString();
    EXPECT_EQ(local("SELECT COUNT(*) FROM EXTERNAL_REPORT", app), QStringList{"0"});
}

TEST_F(IntakeEndToEndTest, TheLaboratoryHoldsEachStartsConnectionLogAndTheReportedVersion)
{
    stopLab();
    QProcess id;
    id.start("id", {"-un"});
    ASSERT_TRUE(id.waitForFinished(10000));
    const QString systemUser = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    const QString computer = "Brenix|" + QSysInfo::machineHostName() + "|10";
    EXPECT_EQ(labRows("SELECT ACCOUNT, CON_TIME, COMPUTER, WUSER FROM CLIENT_CONN ORDER BY ACCOUNT"),
              (QStringList{"1001|2026-12-11 10:00:00|" + computer + "|office.admin",
                           "1002|2026-12-11 10:00:00|" + computer + "|front.desk",
                           "1003|2026-12-11 10:00:00|" + computer + "|" + systemUser,
                           "4040|2026-12-11 10:00:00|" + computer + "|nobody.known"}));
    EXPECT_EQ(labRows("SELECT ACCOUNT, VER_WR FROM LABACCOUNTS ORDER BY ACCOUNT"),
              (QStringList{"1001|10.0", "1002|10.0", "1003|10.0"}));
}

TEST_F(IntakeEndToEndTest, ALaterClockBringsAReReleasedReportBackUnprintedAndKeepsTheOthersPrinted)
{
    stopLab();
    startLab(kLaterNow);
    pointAtLab(s_app);
    localExecute("UPDATE EXTERNAL_REPORT SET PRINTED = '2026-12-11 10:30:00'");
    const QString state = "SELECT LABID, GENERICCODE, PROCESS, PRINTED, DSTATUS FROM EXTERNAL_REPORT ORDER BY 1, 2";
    const QStringList before = local(state);
    ASSERT_TRUE(before.contains(QRegularExpression("^26000001\\|CBCD\\|2026-12-10 .*\\|2026-12-11 10:30:00\\|D$")))
        << before.join("\n").toStdString();

    const CommandRun download = tallyvane({"download", "--since-last"}, kLaterNow);
    ASSERT_EQ(download.status, 0) << download.out.toStdString() << download.err.toStdString();
    EXPECT_TRUE(download.out.contains("26000001")) << download.out.toStdString();
    const QStringList after = local(state);
    EXPECT_TRUE(after.contains("26000001|CBCD|2026-12-12 10:00:00|<null>|U")) << after.join("\n").toStdString();
    // A report released again is unprinted; every other one keeps its printed time and status.
    QHash<QString, QString> byReport;
    for (const QString& row : after)
        byReport.insert(row.section('|', 0, 1), row);
    int again = 0;
    for (const QString& row : before) {
        const QString now = byReport.value(row.section('|', 0, 1));
        if (now.section('|', 2, 2) == row.section('|', 2, 2)) {
            EXPECT_EQ(now, row);
        } else {
            EXPECT_TRUE(now.endsWith("|<null>|U")) << now.toStdString();
            ++again;
        }
    }
    EXPECT_GT(before.size() - again, before.size() / 2);

    // The printed first release is kept as the earlier version.
    const CommandRun history = tallyvane({"history", "26000001", "CBCD"}, kLaterNow);
    EXPECT_EQ(history.status, 0) << history.err.toStdString();
    const QStringList lines = history.out.split('\n');
    ASSERT_GE(lines.size(), 5) << history.out.toStdString();
    EXPECT_EQ(lines[0], "report 26000001 CBCD: 2 versions");
    EXPECT_TRUE(lines[3].startsWith("2        12/12/2026 10:00:00")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(" current ")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("1        12/10/2026 ")) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains("12/11/2026 10:30:00  12/12/2026 11:00:00")) << lines[4].toStdString();
}

TEST_F(IntakeEndToEndTest, StatAndDailyDownloadsFetchTheReleasesOfTheirWindows)
{
    // The since-last downloads before stored every release of the last days, and the laboratory
    // stands at the later clock: each window's answer must be exactly the stored reports released
    // within it.
    const struct {
        QStringList args;
        const char* sqlWindow;
        const char* localWindow;
    } windows[] = {
        {{"--stat"}, "'12/12/2026 05:30' AND '12/12/2026 11:15:00'", "'2026-12-12 05:30' AND '2026-12-12 11:15'"},
        {{"--day", "2026-12-11"},
         "'12/10/2026 05:30' AND '12/11/2026 05:30'",
         "'2026-12-10 05:30' AND '2026-12-11 05:30'"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.args.join(' ').toStdString());
        const CommandRun download = tallyvane(QStringList{"download"} + w.args, kLaterNow);
        EXPECT_EQ(download.status, 0) << download.out.toStdString() << download.err.toStdString();
        const int answered = labAnswerRows(QStringLiteral("SELECT * FROM V_EXTERNAL_REPORT_V2 R WHERE (R.PROCESS "
                                                          "BETWEEN %1) AND (R.ACCOUNT=1001)")
                                               .arg(QLatin1String(w.sqlWindow)));
        EXPECT_GT(answered, 0);
        EXPECT_TRUE(download.out.contains(QStringLiteral("results: %1 stored of %1 received").arg(answered)))
            << download.out.toStdString();
        EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM EXTERNAL_REPORT WHERE PROCESS BETWEEN %1")
                            .arg(QLatin1String(w.localWindow))),
                  QStringList{QString::number(answered)});
    }
}
