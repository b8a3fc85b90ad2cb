// bench_desktop [REPORTS]: figures of the desktop program on the offscreen platform.
//  1. start: the data module's start-up, the main window built and shown with the day's demo
//     reports listed and the first one drawn (best of 5);
//  2. a day of REPORTS (default 100,000) downloads listed in the grid: time and the process's
//     resident memory before and after (peak); TV_BENCH_DESKTOP_STORE=DIR keeps that store;
//  3. a row chosen to its preview painted, for a two-page report (best of 20).
#include "../../tests/export/DemoReportList.h"
#include "app/Tdm.h"
#include "app/UserStore.h"
#include "lab/DemoReports.h"
#include "page/PagePrinter.h"
#include "page/widgets/PagePreview.h"
#include "render/PrintOutlet.h"
#include "render/StoredScript.h"
#include "store/ReportProcedures.h"
#include "ui/MainWindow.h"
#include "ui/ReportSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <sys/resource.h>

namespace {

QTextStream out(stdout);

class SilentNotices : public tv::app::NoticeSink {
public:
    void showNotice(const QString& instruction, const QString&) override
    {
        out << "notice: " << instruction << Qt::endl;
    }
    void showTimedNotice(const QString&, const QString&, int) override {}
};

const QDate kDay(2026, 12, 1);

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// An installation with `count` normal-channel reports of the demo day, stored in one transaction.
bool prepare(const QString& folder, int count)
{
    SilentNotices notices;
    tv::app::UserStore users(folder + QStringLiteral("/users.ini"));
    tv::app::Tdm tdm(folder, notices, users);
    tdm.today = [] { return kDay; };
    tdm.askAccount = [] { return tv::app::AccountSetup{QStringLiteral("1001"), QStringLiteral("Bench"), 30}; };
    if (!tdm.DataModuleCreate()) return false;
    tdm.config.addConfig(QStringLiteral("SYSTEM.PAGE"), QString(),
                         QString::fromLatin1(tv::render::encodeStoredScript(tv::lab::demoPageScript().toLatin1())));
    const QList<tv::lab::ReportTemplate> templates = tv::lab::demoReportTemplates();
    QStringList programs;
    for (int t = 0; t < templates.size(); ++t)
        programs << tv::lab::stampProgram(templates[t], tv::exports::testing::demoStamp(t));
    if (!tdm.ibDB.beginTransaction().ok) return false;
    for (int i = 0; i < count; ++i) {
        const int t = i % int(templates.size());
        const tv::lab::ReportStamp s = tv::exports::testing::demoStamp(i % 1000);
        tv::store::PatientHeader h;
        h.labId = 27000001 + i;
        // A patient has a few reports a day, not one of a thousand names repeated.
        h.name = QStringLiteral("%1 %2").arg(s.name.left(30)).arg(i / 3);
        h.sex = s.sex;
        h.birthDate = s.birthDate;
        h.age = s.age;
        h.ageUnit = QStringLiteral("Y");
        h.account = 1001;
        h.workDate = kDay;
        h.process = s.processed;
        h.physician = s.physician;
        h.exLabId = s.exLabId;
        h.genericCode = templates[t].code;
        h.description = templates[t].description;
        h.batch = QDateTime(kDay, QTime(10, 0)).addSecs(i / 500); // batches of 500
        if (!tdm.ibDB.executeProcedure(QStringLiteral("ADD_PATIENT"), tv::store::addPatientValues(h)).ok ||
            !tdm.ibDB
                 .executeProcedure(QStringLiteral("ADD_REPORT"),
                                   tv::store::addReportValues(h.labId, h.genericCode, programs[t]))
                 .ok) {
            tdm.ibDB.rollback();
            return false;
        }
    }
    return tdm.ibDB.commit().ok;
}

struct Window {
    explicit Window(const QString& folder) : users(folder + QStringLiteral("/users.ini")), tdm(folder, notices, users)
    {
        tdm.today = [] { return kDay; };
    }
    SilentNotices notices;
    tv::app::UserStore users;
    tv::app::Tdm tdm;
    tv::render::NoPrinters printers;
    std::unique_ptr<tv::ui::TfMain> main;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int big = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;

    // 1. Start to the main window shown, on a demo day of 24 reports.
    QTemporaryDir small;
    if (!prepare(small.path(), 24)) return 1;
    qint64 bestStart = -1;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        Window w(small.path());
        if (!w.tdm.DataModuleCreate()) return 1;
        w.main = std::make_unique<tv::ui::TfMain>(w.tdm, w.printers);
        w.main->show();
        if (!QTest::qWaitForWindowExposed(w.main.get())) return 1;
        QApplication::processEvents(); // the first paint
        const qint64 ms = timer.elapsed();
        bestStart = bestStart < 0 ? ms : std::min(bestStart, ms);
    }
    out << "start to main window shown (24 reports listed, first drawn), best of 5: " << bestStart << " ms" << Qt::endl;

    // 3. A row chosen to its preview painted: the two-page culture report.
    {
        Window w(small.path());
        if (!w.tdm.DataModuleCreate()) return 1;
        w.main = std::make_unique<tv::ui::TfMain>(w.tdm, w.printers);
        w.main->show();
        if (!QTest::qWaitForWindowExposed(w.main.get())) return 1;
        auto* grid = w.main->findChild<QTableView*>(QStringLiteral("dbgrid"));
        auto* preview = w.main->findChild<tv::page::PagePreview*>(QStringLiteral("Page"));
        int twoPages = -1, other = -1;
        for (int r = 0; r < grid->model()->rowCount() && (twoPages < 0 || other < 0); ++r) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            (w.main->session().renderer().pagePrinter().pageCount() >= 2 ? twoPages : other) = r;
        }
        // The preview must be on screen for its paint to count.
        w.main->findChild<QTabWidget*>(QStringLiteral("Pages"))->setCurrentIndex(1);
        qint64 best = -1;
        for (int round = 0; round < 20; ++round) {
            grid->setCurrentIndex(grid->model()->index(other, 0));
            preview->repaint();
            QElapsedTimer timer;
            timer.start();
            grid->setCurrentIndex(grid->model()->index(twoPages, 0));
            preview->repaint();
            const qint64 us = timer.nsecsElapsed() / 1000;
            best = best < 0 ? us : std::min(best, us);
        }
        out << "row chosen to preview painted (two-page report), best of 20: " << best / 1000.0 << " ms" << Qt::endl;
    }

    // 2. A day of `big` downloads listed.
    // TV_BENCH_DESKTOP_STORE=DIR keeps the large installation in DIR and reuses it on the next run.
    QTemporaryDir scratch;
    const QString kept = qEnvironmentVariable("TV_BENCH_DESKTOP_STORE");
    const QString large = kept.isEmpty() ? scratch.path() : kept;
    const QString ready = large + QStringLiteral("/bench-store-ready");
    if (kept.isEmpty() || !QFile::exists(ready)) {
        QElapsedTimer filling;
        filling.start();
        QDir().mkpath(large);
        if (!prepare(large, big)) return 1;
        QFile(ready).open(QIODevice::WriteOnly);
        out << "(stored " << big << " reports in " << filling.elapsed() / 1000.0 << " s)" << Qt::endl;
    }
    {
        Window w(large);
        if (!w.tdm.DataModuleCreate()) return 1;
        w.tdm.today = [] { return QDate(2026, 11, 30); }; // start on an empty day
        w.main = std::make_unique<tv::ui::TfMain>(w.tdm, w.printers);
        w.main->show();
        if (!QTest::qWaitForWindowExposed(w.main.get())) return 1;
        const long before = residentKb();
        auto* grid = w.main->findChild<QTableView*>(QStringLiteral("dbgrid"));
        QElapsedTimer timer;
        timer.start();
        w.main->session().list().setPickerDate(kDay);
        w.main->session().openList([](tv::store::ReportList& list) { return list.ListByBatchDate(kDay); });
        const qint64 queried = timer.elapsed();
        w.main->reopenList(); // the grid shows it (the same listing again)
        grid->repaint();
        const qint64 all = timer.elapsed();
        out << "list of " << grid->model()->rowCount() << " reports: query " << queried << " ms; query again and "
            << "show in the grid " << all - queried << " ms" << Qt::endl;
        out << "resident memory: " << before / 1024 << " MB before, " << residentKb() / 1024 << " MB after, peak "
            << peakKb() / 1024 << " MB" << Qt::endl;
        QElapsedTimer sorting;
        sorting.start();
        grid->sortByColumn(2, Qt::DescendingOrder);
        grid->repaint();
        out << "sort by name in the grid: " << sorting.elapsed() << " ms" << Qt::endl;
    }
    return 0;
}
