// desktop_screenshots OUT_DIR: the main window, its panels, the sample status, the mailbox and the help window on a
// demo installation, saved as PNG files for the README. Run under a real X server (Xvfb), so the pictures show what a
// desk shows.
#include "../export/DemoReportList.h"
#include "app/Tdm.h"
#include "app/UserStore.h"
#include "lab/DemoCatalogue.h"
#include "lab/DemoReports.h"
#include "messages/MessageText.h"
#include "render/PrintOutlet.h"
#include "render/StoredScript.h"
#include "ui/HelpWindow.h"
#include "ui/LabWorker.h"
#include "ui/LoginDialog.h"
#include "ui/MailWindow.h"
#include "ui/MainWindow.h"
#include "ui/NewMailWindow.h"
#include "ui/StatusPanel.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QWebEngineView>

namespace {

class QuietNotices : public tv::app::NoticeSink {
public:
    void showNotice(const QString& instruction, const QString& content) override
    {
        QTextStream(stderr) << "notice: " << instruction << " - " << content << Qt::endl;
    }
    void showTimedNotice(const QString&, const QString&, int) override {}
};

bool save(QWidget* window, const QString& path)
{
    QTest::qWait(300);
    const bool ok = window->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << Qt::endl;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: desktop_screenshots OUT_DIR" << Qt::endl;
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir home;
    QuietNotices notices;
    tv::app::UserStore users(home.filePath(QStringLiteral("users.ini")));
    tv::app::Tdm tdm(home.path(), notices, users);
    const QDate day(2026, 12, 1);
    tdm.today = [day] { return day; };
    tdm.askAccount = [] { return tv::app::AccountSetup{QStringLiteral("1001"), QStringLiteral("Demo"), 30}; };
    if (!tdm.DataModuleCreate()) return 1;
    if (const QString error = tv::exports::testing::storeDemoReports(tdm.ibDB, 24, false); !error.isEmpty()) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    for (const tv::lab::demo::ConfigRow& row : tv::lab::demo::configRows(tv::lab::demoPageScript()))
        tdm.config.addConfig(QString::fromLatin1(row.name), row.value, row.ini);
    tdm.config.addConfig(QStringLiteral("USER.LABNAME"), QStringLiteral("DEMO FAMILY PRACTICE"));
    tdm.config.addConfig(QStringLiteral("SYSTEM.PAGE"), QString(), tv::lab::demoPageScript());
    // The account synchronisation stores the page script encoded.
    tdm.config.addConfig(QStringLiteral("SYSTEM.PAGE"), QString(),
                         QString::fromLatin1(tv::render::encodeStoredScript(tv::lab::demoPageScript().toLatin1())));
    tdm.ibDB.executeProcedure(QStringLiteral("SET_PRINTED"), {27000004, tv::lab::demoReportTemplates()[3].code});

    {
        tv::ui::TfPass login(tdm);
        login.show();
        if (!QTest::qWaitForWindowExposed(&login)) return 1;
        QTest::keyClicks(login.findChild<QWidget*>(QStringLiteral("eUser")), QStringLiteral("dunlow"));
        QTest::keyClicks(login.findChild<QWidget*>(QStringLiteral("eKey")), QStringLiteral("dunlow"));
        QTest::qWait(1300);
        if (!save(&login, out + QStringLiteral("/login.png"))) return 1;
    }

    tv::render::NoPrinters printers;
    tv::ui::TfMain window(tdm, printers);
    window.resize(1280, 860);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    bool ok = save(&window, out + QStringLiteral("/main-window.png"));
    window.findChild<QPushButton*>(QStringLiteral("btPrintAll"))->click();
    ok = save(&window, out + QStringLiteral("/print-panel.png")) && ok;
    window.findChild<QPushButton*>(QStringLiteral("btPrintAll"))->setFocus();
    if (auto* close = window.findChild<QWidget*>(QStringLiteral("panel3"))) close->hide();
    window.findChild<QTabWidget*>(QStringLiteral("Pages"))->setCurrentIndex(1);
    ok = save(&window, out + QStringLiteral("/preview.png")) && ok;
    window.findChild<QTabWidget*>(QStringLiteral("Pages"))->setCurrentIndex(0);

    // The download options, then the progress panel of a laboratory call that takes its time.
    tdm.Account = QStringLiteral("1001");
    window.setNetworkEnabled(true);
    window.findChild<QPushButton*>(QStringLiteral("btSelectDown"))->click();
    ok = save(&window, out + QStringLiteral("/download-options.png")) && ok;
    window.findChild<QWidget*>(QStringLiteral("panel4"))->hide();
    bool ended = false;
    window.runLab(
        QStringLiteral("Downloading results"), true, [](tv::ui::LabCall&) { QThread::sleep(2); },
        [&ended](bool) { ended = true; });
    ok = save(&window, out + QStringLiteral("/download-progress.png")) && ok;
    for (int waited = 0; !ended && waited < 200; ++waited)
        QTest::qWait(100);

    // The sample status of the demo day as the laboratory answers it: released, processed and
    // waiting samples in their colours.
    window.findChild<QPushButton*>(QStringLiteral("btSampleStatus"))->click();
    if (auto* status = window.findChild<tv::ui::StatusPanel*>(QStringLiteral("pnStatus"))) {
        const tv::store::QueryResult stored = tdm.ibDB.select(
            QStringLiteral("SELECT FIRST 14 WDATE, LABID, NAME, GENERICCODE, DESCRIPTION, SEX, BDATE, PROCESS "
                           "FROM EXTERNAL_REPORT ORDER BY LABID, GENERICCODE"));
        using tv::remote::FieldType;
        tv::remote::Rowset answer;
        for (const auto& [name, type] : {std::pair{"WDATE", FieldType::Date},
                                         {"LABID", FieldType::Integer},
                                         {"NAME", FieldType::Text},
                                         {"GENERICCODE", FieldType::Text},
                                         {"DESCRIPTION", FieldType::Text},
                                         {"SEX", FieldType::Text},
                                         {"BDATE", FieldType::Date},
                                         {"PROCESSED", FieldType::DateTime},
                                         {"PRINTED", FieldType::DateTime}})
            answer.fields.append({QString::fromLatin1(name), type, 40});
        for (int row = 0; row < stored.rows.rows.size(); ++row) {
            tv::remote::Row values = stored.rows.rows.at(row).mid(0, 7);
            const QDateTime local = stored.rows.rows.at(row).value(7).toDateTime();
            const QDateTime process(local.date(), local.time(), Qt::UTC);
            values << (row % 3 == 2 ? QVariant() : QVariant(process))
                   << (row % 3 == 0 ? QVariant(process) : QVariant());
            answer.rows.append(values);
        }
        status->showRows(answer);
        status->grid()->setFocus();
        ok = save(&window, out + QStringLiteral("/sample-status.png")) && ok;
        status->hide();
    }

    // The mailbox on the account's messages (one of them written to the reference laboratory),
    // with the compose window beside it.
    int idx = 0;
    for (const tv::lab::demo::Message& m : tv::lab::demo::messages()) {
        if (QLatin1String(m.rs) != QLatin1String("S") || (m.account != 0 && m.account != 1001)) continue;
        const QDateTime written(day.addDays(-m.daysAgo), QTime(0, 0).addSecs(m.minuteOfDay * 60));
        tdm.ibDB.executeProcedure(QStringLiteral("ADD_MESS"),
                                  {day.addDays(-m.daysAgo), QString::fromLatin1(m.title),
                                   tv::messages::composeStoredText(QString::fromLatin1(m.from), written, m.body),
                                   QString::fromLatin1(m.type), ++idx});
    }
    tdm.ibDB.executeProcedure(
        QStringLiteral("ADD_MESS"),
        {day, QStringLiteral("Copy of a referred report"),
         tv::messages::composeStoredText(QStringLiteral("Front Desk"), QDateTime(day, QTime(11, 42)),
                                         QStringLiteral("Please send the referred report of SMITH, JOHN again;\r\n"
                                                        "the first copy did not reach us.")),
         QStringLiteral("L"), ++idx});
    tv::ui::TfMail* mailbox = window.mailbox();
    mailbox->move(window.geometry().topLeft() + QPoint(90, 60));
    mailbox->FormShow();
    if (!QTest::qWaitForWindowExposed(mailbox)) return 1;
    ok = save(mailbox, out + QStringLiteral("/mailbox.png")) && ok;
    mailbox->FlatButton1Click();
    tv::ui::TfNewMail* compose = mailbox->composeWindow();
    if (!QTest::qWaitForWindowExposed(compose)) return 1;
    QTest::keyClicks(compose->findChild<QWidget*>(QStringLiteral("Edit2")), QStringLiteral("Front Desk"));
    QTest::keyClicks(compose->findChild<QWidget*>(QStringLiteral("Edit1")), QStringLiteral("Supply order"));
    QTest::keyClicks(compose->findChild<QWidget*>(QStringLiteral("Memo1")),
                     QStringLiteral("Please send 2 boxes of red-top tubes with the afternoon pickup."));
    ok = save(compose, out + QStringLiteral("/compose.png")) && ok;
    compose->reject();
    mailbox->reject();

    tv::ui::HelpWindow help(tv::ui::parseHelpEntries(tdm.GetConfigIni(QStringLiteral("HELP.URL"))), &window);
    help.resize(1100, 700);
    help.show();
    QObject::connect(help.browser(), &QWebEngineView::loadFinished, &app, [] {});
    help.goToHelp(1);
    QTest::qWait(3000);
    ok = save(&help, out + QStringLiteral("/help-window.png")) && ok;
    return ok ? 0 : 1;
}
