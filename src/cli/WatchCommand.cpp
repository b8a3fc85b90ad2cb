// watch [--every MINUTES] [--print|--pdf DIR|--printer NAME] [--export] [--once]: the unattended
// intake. The account check once, then every MINUTES a round: the since-last download of both
// channels (messages between), then the print and export run over the unprinted reports the
// watcher's installation received since it was first watched. A stop signal is taken between
// steps and between reports; the round line says what each round did.
#include "cli/LabCommandSession.h"
#include "cli/StoredReportSession.h"
#include "cli/SystemPrinters.h"
#include "export/PdfFileOutlet.h"
#include "export/PrintRun.h"
#include "intake/ResultDownload.h"
#include "messages/MessageSync.h"
#include "page/PagePrinter.h"
#include "remote/Interrupt.h"
#include "render/PrintOutlet.h"
#include "store/ConfigStore.h"
#include "store/ReportChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace tv::cli {

namespace {

const QString kName = QStringLiteral("watch");
// The first moment the installation was watched: what was stored before it is not the watcher's.
const QString kSinceKey = QStringLiteral("WATCH.SINCE");
// When the laboratory was first found out of reach; empty while it answers.
const QString kDownKey = QStringLiteral("WATCH.DOWNSINCE");
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

struct WatchArgs {
    int everyMinutes = 10;
    bool systemPrinter = false; ///< --print or --printer
    QString printer;
    QString pdfDir;
    bool exportResults = false;
    bool once = false;

    bool prints() const { return systemPrinter || !pdfDir.isEmpty(); }
};

QString parseArgs(const QStringList& args, WatchArgs& parsed)
{
    int outlets = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        if (a == QLatin1String("--every") && hasValue) {
            bool number = false;
            parsed.everyMinutes = args[++i].toInt(&number);
            if (!number || parsed.everyMinutes < 1)
                return QStringLiteral("--every needs a whole number of minutes, at least 1, not \"%1\"").arg(args[i]);
        } else if (a == QLatin1String("--print")) {
            parsed.systemPrinter = true;
            ++outlets;
        } else if (a == QLatin1String("--printer") && hasValue) {
            parsed.systemPrinter = true;
            parsed.printer = args[++i];
            ++outlets;
        } else if (a == QLatin1String("--pdf") && hasValue) {
            parsed.pdfDir = absoluteFromHere(args[++i]);
            ++outlets;
        } else if (a == QLatin1String("--export")) {
            parsed.exportResults = true;
        } else if (a == QLatin1String("--once")) {
            parsed.once = true;
        } else {
            return QStringLiteral("unknown or incomplete option %1").arg(a);
        }
    }
    if (outlets > 1) return QStringLiteral("--print, --pdf and --printer exclude each other");
    return {};
}

/// The period between round starts: --every, or TALLYVANE_WATCH_SECONDS (for tests) when set.
qint64 periodMilliseconds(const WatchArgs& args)
{
    bool number = false;
    const int seconds = qEnvironmentVariableIntValue("TALLYVANE_WATCH_SECONDS", &number);
    if (number && seconds > 0) return qint64(seconds) * 1000;
    return qint64(args.everyMinutes) * 60 * 1000;
}

bool stopRequested()
{
    return remote::processInterrupt().load();
}

struct RoundLine {
    intake::ChannelDownload normal;
    intake::ChannelDownload reference;
    int printed = 0;
    int exported = 0;
    int errors = 0;
    bool reached = false;     ///< both channels answered
    bool interrupted = false; ///< a stop signal cut the round short
    bool disabled = false;    ///< the account is disabled: the watcher ends
};

class Watcher {
public:
    Watcher(CommandContext& context, WatchArgs args) : m_context(context), m_args(std::move(args)) {}
    int run();

private:
    bool prepare();
    RoundLine round();
    void download(RoundLine& line);
    void printChannel(RoundLine& line, bool reference);
    void failure(RoundLine& line, const QString& reason);
    QString config(const QString& key);
    bool setConfig(const QString& key, const QString& value);
    void noteOutage(const RoundLine& line, const QDateTime& now);

    CommandContext& m_context;
    WatchArgs m_args;
    QString m_since; ///< kSinceKey's moment, as stored
};

void Watcher::failure(RoundLine& line, const QString& reason)
{
    ++line.errors;
    m_context.err << "tallyvane watch: " << reason << Qt::endl;
}

QString Watcher::config(const QString& key)
{
    store::Connection db;
    if (!openExistingStore(m_context, db)) return {};
    return store::ConfigStore(db).getConfig(key).text;
}

bool Watcher::setConfig(const QString& key, const QString& value)
{
    store::Connection db;
    if (!openExistingStore(m_context, db)) return false;
    const store::StoreResult saved = store::ConfigStore(db).addConfig(key, value);
    if (!saved.ok) m_context.err << "tallyvane watch: " << key << " cannot be written: " << saved.message << Qt::endl;
    return saved.ok;
}

bool Watcher::prepare()
{
    store::Connection db;
    if (!openExistingStore(m_context, db)) return false;
    const store::ConfigStore config(db);
    const store::TextResult since = config.getConfig(kSinceKey);
    if (!since.ok) {
        m_context.err << "tallyvane watch: " << since.message << Qt::endl;
        return false;
    }
    m_since = since.text;
    if (QDateTime::fromString(m_since, kMomentFormat).isValid()) return true;
    m_since = intake::sessionNow().toString(kMomentFormat);
    const store::StoreResult saved = config.addConfig(kSinceKey, m_since);
    if (!saved.ok) m_context.err << "tallyvane watch: the watch start cannot be written: " << saved.message << Qt::endl;
    return saved.ok;
}

void Watcher::download(RoundLine& line)
{
    LabCommandSession session(m_context, kName);
    if (!session.ok()) {
        line.disabled = session.failureStatus() == kExitAccountDisabled;
        ++line.errors; // the session said why
        return;
    }
    // An empty answer is the usual round: its notice would fill the log every few minutes.
    const QStringList quiet{intake::emptyAnswerInstruction(store::Channel::Normal),
                            intake::emptyAnswerInstruction(store::Channel::Reference)};
    // The link's own notices are muted: a failed link is the round's one error line.
    session.notices.setMuted(true);
    const remote::NoticeFn notice = [&](const QString& instruction, const QString& content) {
        if (quiet.contains(instruction)) return;
        session.notices.setMuted(false);
        session.notice(instruction, content);
        session.notices.setMuted(true);
    };
    intake::IntakeContext intake{session.remote(), session.db, session.lab.account, notice, intake::sessionNow};
    messages::MessageContext mail{session.remote(), session.db, session.lab.account, intake::sessionNow};
    const intake::DownloadRun run = intake::runDownload(intake, intake::DownloadMode::SinceLast, QDate(), [&] {
        if (!stopRequested()) messages::syncMessages(mail, false);
    });
    line.normal = run.normal;
    line.reference = run.reference;
    line.reached = run.normal.answered && run.reference.answered;
    for (const intake::ChannelDownload* channel : {&run.normal, &run.reference})
        if (!channel->error.isEmpty())
            failure(line, QStringLiteral("nothing of a channel was stored: ") + channel->error);
    if (session.reportLinkFailure()) ++line.errors;
    if (stopRequested()) line.interrupted = true;
}

void Watcher::printChannel(RoundLine& line, bool reference)
{
    // Reference reports are finished pictures that are always printed: they need a printer.
    if (reference && !m_args.prints()) return;
    const bool printing = m_args.prints();
    render::NoPrinters noPrinters;
    std::unique_ptr<exports::PdfFileOutlet> pdf;
    std::unique_ptr<SystemPrinters> printers;
    render::PrintOutlet* outlet = &noPrinters;
    if (!m_args.pdfDir.isEmpty()) {
        if (!QDir().mkpath(m_args.pdfDir)) {
            failure(line,
                    QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(m_args.pdfDir)));
            return;
        }
        pdf = std::make_unique<exports::PdfFileOutlet>(m_args.pdfDir);
        outlet = pdf.get();
    } else if (m_args.systemPrinter) {
        QString error;
        printers = openSystemPrinter(m_args.printer, error);
        if (!printers) {
            failure(line, error);
            return;
        }
        outlet = printers.get();
    }
    StoredReportSession session(m_context, kName, outlet);
    if (printers) {
        printers->attach(session.renderer().pagePrinter());
        session.renderer().pagePrinter().setDevice(printers->device());
    }
    if (!session.open(reference)) {
        ++line.errors; // the session said why
        return;
    }
    const QString exportPath = store::ConfigStore(session.db()).getConfig(QStringLiteral("EXPORT.PATH")).text;
    const bool exporting = m_args.exportResults;
    if (exporting && !reference && (exportPath.isEmpty() || !session.exportProgramReady())) {
        failure(line, exportPath.isEmpty()
                          ? QStringLiteral("no export folder is set (tallyvane export-folder PATH)")
                          : QStringLiteral("the export program does not compile: ") + session.lastNotice());
        return;
    }
    // Printing takes every unprinted report since the watch began, so one that failed is tried
    // again; exporting alone takes what this round stored, so nothing is exported twice.
    const intake::ChannelDownload& got = reference ? line.reference : line.normal;
    QString where;
    if (printing) {
        where = QStringLiteral("PRINTED IS NULL AND DBATCH >= '%1'").arg(m_since);
    } else {
        if (got.stored == 0 || !got.batch.isValid()) return;
        where = QStringLiteral("DBATCH = '%1'").arg(got.batch.toString(kMomentFormat));
    }
    const store::QueryResult rows = session.db().select(
        QStringLiteral("SELECT LABID, GENERICCODE, NAME, DESCRIPTION, WDATE, EXLABID, PRINTED, DBATCH FROM %1 "
                       "WHERE %2 ORDER BY DBATCH, LABID, GENERICCODE")
            .arg(store::channelNames(store::channelFor(reference)).table, where));
    if (!rows.ok) {
        failure(line, QStringLiteral("the reports to print cannot be read: ") + rows.message);
        return;
    }
    if (rows.rows.rows.isEmpty()) return;
    const QDate today = intake::sessionNow().date();
    exports::PrintRunOptions options;
    options.all = true;
    options.print = printing;
    options.exportResults = exporting;
    options.referenceMode = reference;
    options.exportPath = exportPath;
    options.appFolder = m_context.appFolder;
    options.extraFieldsInit = session.extraFieldsInit();
    options.countDay = today;
    options.keepGoing = true;
    options.stopRequested = stopRequested;
    exports::PrintRun printRun(session.db(), session.renderer(), *outlet);
    const exports::PrintRunResult result = printRun.run(rows.rows, exports::printEntries(rows.rows), options);
    line.printed += printing ? result.printed : 0;
    if (exporting) line.exported += result.done;
    for (const QString& failed : result.failures)
        failure(line, failed);
    if (result.stopped) line.interrupted = true;
}

RoundLine Watcher::round()
{
    RoundLine line;
    download(line);
    if (line.disabled || line.interrupted || stopRequested()) {
        line.interrupted = line.interrupted || stopRequested();
        return line;
    }
    if (m_args.prints() || m_args.exportResults) {
        printChannel(line, false);
        if (!stopRequested()) printChannel(line, true);
        if (stopRequested()) line.interrupted = true;
    }
    return line;
}

void Watcher::noteOutage(const RoundLine& line, const QDateTime& now)
{
    const QString down = config(kDownKey);
    if (!line.reached) {
        if (down.isEmpty()) setConfig(kDownKey, now.toString(kMomentFormat));
        return;
    }
    if (down.isEmpty()) return;
    const QDateTime since = QDateTime::fromString(down, kMomentFormat);
    const qint64 minutes = since.isValid() ? since.secsTo(now) / 60 : 0;
    m_context.out << now.toString(kMomentFormat) << " laboratory reachable again after " << minutes
                  << " minutes (out of reach since " << down << "); caught up: " << line.normal.stored << " results, "
                  << line.reference.stored << " reference results" << Qt::endl;
    setConfig(kDownKey, QString());
}

int Watcher::run()
{
    // The account check, as sync runs it: notices and the account's state to the log.
    CommandContext check{m_context.appFolder, {}, m_context.out, m_context.err, m_context.quiet, m_context.waitSeconds};
    const int checked = findCommand(QStringLiteral("sync"))->run(check);
    if (checked == kExitAccountDisabled) return kExitAccountDisabled;
    if (stopRequested()) return kExitInterrupted;
    if (!prepare()) return kExitFailed;
    const qint64 period = periodMilliseconds(m_args);
    QElapsedTimer clock;
    clock.start();
    qint64 nextStart = 0;
    int status = kExitFailed;
    for (;;) {
        const QDateTime now = intake::sessionNow();
        const RoundLine line = round();
        if (line.disabled) return kExitAccountDisabled;
        const auto channel = [](const intake::ChannelDownload& c) {
            return c.answered ? QStringLiteral("%1 received, %2 stored").arg(c.received).arg(c.stored)
                              : QStringLiteral("not reached");
        };
        m_context.out << now.toString(kMomentFormat) << " results: " << channel(line.normal)
                      << "; reference results: " << channel(line.reference) << "; printed: " << line.printed
                      << "; exported: " << line.exported << "; errors: " << line.errors
                      << (line.interrupted ? "; stopped" : "") << Qt::endl;
        if (line.interrupted) return kExitInterrupted;
        noteOutage(line, now);
        status = line.errors == 0 ? kExitDone : kExitFailed;
        if (m_args.once) return status;
        // The schedule holds whatever a round took: a late round starts at the next slot, never at once.
        nextStart += period;
        while (nextStart <= clock.elapsed())
            nextStart += period;
        while (clock.elapsed() < nextStart) {
            if (stopRequested()) return status;
            QThread::msleep(std::min<qint64>(200, nextStart - clock.elapsed()));
        }
        if (stopRequested()) return status;
    }
}

int runWatch(CommandContext& context)
{
    WatchArgs args;
    if (const QString error = parseArgs(context.args, args); !error.isEmpty()) return usageError(context, kName, error);
    return Watcher(context, std::move(args)).run();
}

const CommandRegistration registration(
    {QStringLiteral("watch"),
     QStringLiteral("watch [--every MINUTES] [--print|--pdf DIR|--printer NAME] [--export] [--once]"), runWatch,
     QStringLiteral("Downloads, prints and exports new reports unattended, every few minutes"),
     QStringLiteral("  --every MINUTES      minutes from one round's start to the next (default 10, at least 1)\n"
                    "  --print              print to the default system printer\n"
                    "  --printer NAME       print to the system printer NAME\n"
                    "  --pdf DIR            print to one PDF file per report in DIR (LABID_CODE.pdf)\n"
                    "  --export             write the HL7 files to the export folder (export-folder PATH)\n"
                    "  --once               one round, then end (for cron)\n\n"
                    "First the account check as sync runs it; then each round downloads since the last stored\n"
                    "release (results, messages, reference results) and, when asked, prints and exports the\n"
                    "unprinted reports stored since the installation was first watched. Each report is claimed\n"
                    "in the store before it is printed, so two programs never print the same one; a report\n"
                    "whose print fails stays unprinted and is tried again the next round. One line per round:\n"
                    "its time, received and stored per channel, printed, exported, errors. A laboratory out of\n"
                    "reach costs a round one error line; the next good round says how long it was away.\n"
                    "SIGTERM or Ctrl-C ends the watcher between steps, never inside a report.\n"
                    "TALLYVANE_WATCH_SECONDS=N (for tests) makes the period N seconds instead of --every.\n"
                    "Exit status: 0 the last round went through; 1 it did not; 3 the laboratory has disabled\n"
                    "the account; 128+signal when a stop signal cut a round short.\n"),
     /*handlesStop=*/true});

} // namespace

} // namespace tv::cli
