#include "ui/MainWindow.h"

#include "app/Tdm.h"
#include "export/PrintOffsets.h"
#include "export/ReportFiles.h"
#include "intake/AccountCheck.h"
#include "intake/ChannelStore.h"
#include "intake/CopyRequest.h"
#include "intake/LabLink.h"
#include "messages/MessageSync.h"
#include "page/PagePrinter.h"
#include "remote/Interrupt.h"
#include "remote/ProxySettings.h"
#include "render/StoredScript.h"
#include "status/SampleStatus.h"
#include "store/ReportListSql.h"
#include "ui/CopyPanel.h"
#include "ui/DetailStrip.h"
#include "ui/DownloadPanel.h"
#include "ui/HeaderBar.h"
#include "ui/HelpWindow.h"
#include "ui/LabWorker.h"
#include "ui/NewVersionPanel.h"
#include "ui/OffsetsPanel.h"
#include "ui/PatientListPage.h"
#include "ui/PreviewPage.h"
#include "ui/PrintPanel.h"
#include "ui/PrintProgress.h"
#include "ui/ProgressPanel.h"
#include "ui/ProxyPanel.h"
#include "ui/ReportListModel.h"
#include "ui/ReportSession.h"
#include "ui/RowsetModel.h"
#include "ui/SearchPanel.h"
#include "ui/StatusPanel.h"
#include "ui/TableViewerPanel.h"
#include "update/NewVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tv::ui {

namespace {

struct ButtonSpec {
    const char* name;
    const char* caption;
    const char* tip;
};

// The left column, top to bottom; the network buttons wait for the account check.
const ButtonSpec kButtons[] = {
    {"btnReference", "Re&ference", "Switch between your own reports and the reference laboratory's"},
    {"btSelectDown", "&Download", "Download released results from the laboratory"},
    {"btPrintAll", "&Print", "Print and export the listed reports"},
    {"btSetupPrn", "Set&up", "Choose the printer for all printing"},
    {"btMail", "&Mail", "Messages from and to the laboratory"},
    {"btUpdates", "Update Pa&tient", "Fetch the current report again from the laboratory"},
    {"btSeeRequest", "Request &Copy", "Ask the laboratory for a copy of an older report"},
    {"btSampleStatus", "Sample Stat&us", "Ask the laboratory for the status of a sample"},
    {"btSettings", "Pro&xy Settings", "How this computer reaches the laboratory"},
    {"btHelp", "&Help", "Help documents"},
    {"btAppClose", "Cl&ose", "Close the program"},
};

bool isNetworkButton(const QString& name)
{
    return name == QLatin1String("btSelectDown") || name == QLatin1String("btUpdates") ||
           name == QLatin1String("btSeeRequest") || name == QLatin1String("btSampleStatus");
}

} // namespace

TfMain::TfMain(app::Tdm& tdm, render::PrintOutlet& outlet, QWidget* parent)
    : QMainWindow(parent), m_tdm(tdm), m_outlet(outlet), m_session(std::make_unique<ReportSession>(tdm, outlet))
{
    setObjectName(QStringLiteral("TfMain"));
    setWindowTitle(QStringLiteral("Tallyvane Results"));
    m_printRun = std::make_unique<exports::PrintRun>(tdm.ibDB, m_session->renderer(), outlet);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("mainArea"));
    setCentralWidget(central);

    m_header = new HeaderBar(central);
    auto* rule = new QFrame(central);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #2f4b73;"));
    m_detail = new DetailStrip(central);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_listPage = new PatientListPage(m_pages);
    m_previewPage = new PreviewPage(m_session->renderer().pagePrinter(), m_pages);
    m_pages->addTab(m_listPage, tr("Patient &List"));
    m_pages->addTab(m_previewPage, tr("Print Pre&view"));

    auto* right = new QVBoxLayout;
    right->addWidget(m_detail);
    right->addWidget(m_pages, 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(buildButtonColumn());
    lower->addLayout(right, 1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_header);
    layout->addWidget(rule);
    layout->addLayout(lower, 1);

    m_searchPanel = new SearchPanel(central);
    m_printPanel = new PrintPanel(central);
    m_offsetsPanel = new OffsetsPanel(central);
    m_tablesPanel = new TableViewerPanel(tdm.ibDB, central);
    m_downloadPanel = new DownloadPanel(central);
    m_copyPanel = new CopyPanel(central);
    m_statusPanel = new StatusPanel(central);
    m_proxyPanel = new ProxyPanel(central);
    m_newVersion = new NewVersionPanel(central);
    m_progressPanel = new ProgressPanel(central);
    m_progressPanel->now = intake::sessionNow;
    m_lab = new LabWorker(tdm, this);
    buildMailbox();
    m_accountTimer = new QTimer(this);
    m_accountTimer->setObjectName(QStringLiteral("Timer1"));
    m_accountTimer->setSingleShot(true);
    m_accountTimer->setInterval(3000);

    prompts.password = [this](const QString& title, const QString& label) -> std::optional<QString> {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, title, label, QLineEdit::Password, QString(), &ok);
        return ok ? std::optional<QString>(answer) : std::nullopt;
    };
    prompts.folder = [this](const QString& caption) { return QFileDialog::getExistingDirectory(this, caption); };
    prompts.openUrl = update::openInBrowser;
    prompts.confirm = [this](const QString& text) {
        return QMessageBox::question(this, QStringLiteral("Tallyvane Results"), text) == QMessageBox::Yes;
    };
    prompts.endProgram = [this] {
        close();
        QCoreApplication::exit(0);
    };

    // FormCreate: identity, folders, engines, then the first page.
    m_header->setIdentity(tdm.FileRelease, tdm.GetConfig(QStringLiteral("USER.LABNAME")),
                          tdm.GetConfig(QStringLiteral("ORVALIS.WEB")));
    QDir(tdm.AppFolder).mkpath(QStringLiteral("IMAGES"));
    QDir(tdm.AppFolder).mkpath(QStringLiteral("REFERENCE"));
    m_session->setUpEngines();
    m_printPanel->setExportPath(tdm.ExportPath);
    m_searchPanel->setDate(tdm.today());
    m_session->list().setPickerDate(tdm.today());
    m_downloadPanel->setDownDate(tdm.today());
    setMailLook();
    m_helpEntries = parseHelpEntries(tdm.GetConfigIni(QStringLiteral("HELP.URL")));
    setNetworkEnabled(false);
    refreshReferenceButton();
    wire();
    m_pages->setCurrentIndex(0);
    resize(1180, 820);

    // The day's downloads are what the desk works on first.
    const QDate today = tdm.today();
    afterListing(m_session->openList([today](store::ReportList& list) { return list.ListByBatchDate(today); }));
    m_listPage->nameField()->setFocus();
}

TfMain::~TfMain()
{
    // A laboratory operation still running is stopped before the session it reports to goes.
    delete m_lab;
    m_lab = nullptr;
}

QWidget* TfMain::buildButtonColumn()
{
    auto* column = new QWidget(centralWidget());
    column->setObjectName(QStringLiteral("buttonColumn"));
    column->setFixedWidth(140);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_referenceLabel = new QLabel(tr("Reference Mode"), column);
    m_referenceLabel->setObjectName(QStringLiteral("lbl1"));
    m_referenceLabel->setAlignment(Qt::AlignCenter);
    m_referenceLabel->setStyleSheet(
        QStringLiteral("background: #a00000; color: white; font-weight: bold; padding: 3px; border-radius: 3px;"));
    m_referenceLabel->hide();
    layout->addWidget(m_referenceLabel);
    QPushButton* previous = nullptr;
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new QPushButton(tr(spec.caption), column);
        const QString name = QString::fromLatin1(spec.name);
        button->setObjectName(name);
        button->setToolTip(tr(spec.tip));
        button->setMinimumHeight(40);
        button->setAutoDefault(false);
        if (isNetworkButton(name)) m_networkButtons << button;
        if (name == QLatin1String("btnReference")) m_reference = button;
        if (name == QLatin1String("btHelp") || name == QLatin1String("btAppClose")) layout->addSpacing(12);
        layout->addWidget(button);
        if (name == QLatin1String("btMail")) {
            m_mailButton = button;
            m_mailBusy = new QProgressBar(column);
            m_mailBusy->setObjectName(QStringLiteral("wii2"));
            m_mailBusy->setRange(0, 0);
            m_mailBusy->setTextVisible(false);
            m_mailBusy->setFixedHeight(button->minimumHeight());
            m_mailBusy->hide();
            layout->addWidget(m_mailBusy);
        }
        if (previous) setTabOrder(previous, button);
        previous = button;
    }
    layout->addStretch(1);
    // From the last button the tab key goes on to the page's first field.
    QWidget::setTabOrder(previous, m_listPage->labIdField());
    return column;
}

void TfMain::wire()
{
    const auto button = [this](const char* name) { return findChild<QPushButton*>(QString::fromLatin1(name)); };
    connect(button("btnReference"), &QPushButton::clicked, this, &TfMain::btnReferenceClick);
    connect(button("btPrintAll"), &QPushButton::clicked, this, &TfMain::btSelPrintClick);
    connect(button("btSetupPrn"), &QPushButton::clicked, this, [this] {
        if (prompts.printerSetup) prompts.printerSetup(this);
    });
    connect(button("btHelp"), &QPushButton::clicked, this, &TfMain::btHelpClick);
    connect(button("btSelectDown"), &QPushButton::clicked, this, &TfMain::btDown1Click);
    connect(button("btUpdates"), &QPushButton::clicked, this, &TfMain::btUpdatesClick);
    connect(m_downloadPanel, &DownloadPanel::downloadRequested, this, &TfMain::btDownClick);
    connect(m_newVersion, &NewVersionPanel::updateRequested, this, &TfMain::btNewVersionClick);
    connect(m_progressPanel, &ProgressPanel::cancelRequested, m_lab, &LabWorker::cancel);
    connect(m_accountTimer, &QTimer::timeout, this, &TfMain::Timer1Timer);
    connect(button("btSeeRequest"), &QPushButton::clicked, this, &TfMain::btSeeRequestClick);
    connect(m_copyPanel, &CopyPanel::searchRequested, this, &TfMain::btRequestCopyClick);
    connect(m_copyPanel, &CopyPanel::getRequested, this, &TfMain::btGetCopyClick);
    connect(m_copyPanel, &FloatingPanel::closedByMark, this, &TfMain::lbCloseCopyClick);
    connect(button("btSampleStatus"), &QPushButton::clicked, this, &TfMain::btSampleStatusClick);
    connect(m_statusPanel, &StatusPanel::requestStatus, this, &TfMain::btReqStatusClick);
    connect(button("btSettings"), &QPushButton::clicked, this, &TfMain::btSettingsClick);
    connect(m_proxyPanel, &ProxyPanel::saveRequested, this, &TfMain::Label30Click);
    connect(button("btAppClose"), &QPushButton::clicked, this, &QWidget::close);

    connect(m_header, &HeaderBar::logoDoubleClicked, this, &TfMain::LMDNImage1DblClick);
    connect(m_detail, &DetailStrip::searchRequested, this, &TfMain::btFindClick);
    connect(m_detail, &DetailStrip::moveRequested, this, [this](int step) {
        QTableView* grid = m_listPage->grid();
        const int count = grid->model()->rowCount();
        if (count == 0) return;
        const int at = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
        const int to = step == -2 ? 0 : step == 2 ? count - 1 : std::clamp(at + step, 0, count - 1);
        grid->setCurrentIndex(grid->model()->index(to, 0));
    });

    connect(m_listPage, &PatientListPage::labIdSearch, this, [this](const QString& typed) {
        m_searchPanel->resetFilter();
        afterListing(m_session->openList([typed](store::ReportList& list) { return list.searchByLabId(typed); }));
    });
    connect(m_listPage, &PatientListPage::nameSearch, this, [this](const QString& typed) {
        m_searchPanel->resetFilter();
        afterListing(m_session->openList([typed](store::ReportList& list) { return list.searchByName(typed); }));
    });
    connect(m_listPage, &PatientListPage::searchPanelRequested, this, &TfMain::btFindClick);
    connect(m_listPage, &PatientListPage::printCurrentRequested, this, &TfMain::FlatButton2Click);
    connect(m_listPage, &PatientListPage::currentRowChanged, this, &TfMain::dsRep1DataChange);
    connect(m_listPage, &PatientListPage::openRequested, this, [this] {
        if (currentRow() >= 0) m_pages->setCurrentWidget(m_previewPage);
    });
    connect(m_listPage, &PatientListPage::batchChosen, this, [this](int tab) {
        store::ReportList& list = m_session->list();
        if (tab < 0 || tab >= list.tabs().size()) return;
        const QDate day = list.pickerDate();
        const std::optional<QDateTime> moment = store::batchMomentFromTab(day, list.tabs().at(tab));
        afterListing(m_session->openList(
            [day, moment](store::ReportList& l) { return moment ? l.ListByBatch(*moment) : l.ListByBatchDate(day); }));
        m_listPage->setCurrentTab(tab);
        if (!m_printPanel->isHidden()) btSelPrintClick();
    });

    connect(m_searchPanel, &SearchPanel::filterChanged, this,
            [this](store::PrintedFilter filter) { m_session->list().setPrintedFilter(filter); });
    connect(m_searchPanel, &SearchPanel::listRequested, this, [this] { // Label21Click
        const QDate day = m_searchPanel->date();
        const bool byDownload = m_searchPanel->byDownloadDate();
        m_session->list().setPickerDate(day);
        m_session->list().setPrintedFilter(m_searchPanel->filter());
        afterListing(
            m_session->openList([byDownload](store::ReportList& list) { return list.closeSearchPanel(byDownload); }));
        m_listPage->grid()->setFocus();
    });

    connect(m_previewPage, &PreviewPage::printRequested, this, &TfMain::FlatButton2Click);
    connect(m_previewPage, &PreviewPage::offsetPanelRequested, this, &TfMain::btSetOffsetClick);

    connect(m_printPanel, &PrintPanel::runRequested, this, &TfMain::btPrintAllClick);
    connect(m_printPanel, &PrintPanel::exportFolderChangeRequested, this, &TfMain::btChangeExpDirClick);

    connect(m_offsetsPanel, &OffsetsPanel::xChanged, this, [this](int position) {
        const bool reference = m_session->list().referenceMode();
        if (const store::StoreResult stored = exports::storeXOffset(m_tdm.config, reference, position); !stored.ok)
            m_tdm.ShowNotice(tr("The print offset could not be stored"), stored.message);
        m_session->setOffsetTexts(exports::xOffsetText(position), m_tdm.YOffsetText);
    });
    connect(m_offsetsPanel, &OffsetsPanel::yChanged, this, [this](int position) {
        const bool reference = m_session->list().referenceMode();
        if (const store::StoreResult stored = exports::storeYOffset(m_tdm.config, reference, position); !stored.ok)
            m_tdm.ShowNotice(tr("The print offset could not be stored"), stored.message);
        m_session->setOffsetTexts(m_tdm.XOffsetText, exports::yOffsetText(position));
    });
    connect(m_offsetsPanel, &OffsetsPanel::doneRequested, this, [this] { dsRep1DataChange(currentRow()); });

    connect(m_tablesPanel, &FloatingPanel::closedByMark, this, [this] { m_header->webUrlLabel()->hide(); });

    // Keys for what the desk does most, wherever the focus is.
    auto* findName = new QShortcut(QKeySequence::Find, this);
    connect(findName, &QShortcut::activated, this, [this] {
        m_pages->setCurrentWidget(m_listPage);
        m_listPage->nameField()->setFocus();
        m_listPage->nameField()->selectAll();
    });
    // Ctrl+P prints the current report from either page.
    auto* print = new QShortcut(QKeySequence::Print, this);
    connect(print, &QShortcut::activated, this, &TfMain::FlatButton2Click);
    auto* tables = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
    connect(tables, &QShortcut::activated, this, &TfMain::LMDNImage1DblClick);
}

void TfMain::setNetworkEnabled(bool enabled)
{
    for (QPushButton* button : m_networkButtons)
        button->setEnabled(enabled);
}

void TfMain::startAccountCheck()
{
    m_accountTimer->start();
}

bool TfMain::runLab(const QString& what, bool cancellable, std::function<void(LabCall&)> job,
                    std::function<void(bool)> done)
{
    if (m_lab->busy()) {
        statusBar()->showMessage(tr("The laboratory is still busy with the last request; try again when it ends."),
                                 6000);
        return false;
    }
    m_progressPanel->begin(what, cancellable);
    const bool started = m_lab->start(std::move(job), [this, done = std::move(done)](bool cancelled) {
        m_progressPanel->end();
        done(cancelled);
    });
    if (!started) m_progressPanel->end();
    return started;
}

void TfMain::Timer1Timer()
{
    m_accountTimer->stop();
    auto check = std::make_shared<intake::AccountCheckResult>();
    const QString appFolder = m_tdm.AppFolder;
    const QString release = m_tdm.FileRelease;
    const auto job = [check, appFolder, release](LabCall& call) {
        intake::AccountSyncContext sync{
            call.remote, call.db, appFolder, call.account, release, render::encodeStoredScript, [] {}};
        *check = intake::runAccountCheck(sync, call.notice, intake::systemComputerName(), intake::systemUserName());
    };
    const auto done = [this, check](bool) {
        if (check->disabled) {
            emit accountChecked();
            prompts.endProgram();
            return;
        }
        setNetworkEnabled(true);
        // The account's data may bring a new page script, export program and laboratory name.
        m_header->setIdentity(m_tdm.FileRelease, m_tdm.GetConfig(QStringLiteral("USER.LABNAME")),
                              m_tdm.GetConfig(QStringLiteral("ORVALIS.WEB")));
        m_session->setUpEngines();
        dsRep1DataChange(currentRow());
        if (!check->sync.error.isEmpty()) {
            m_tdm.ShowNotice(tr("The account's data could not be stored"), check->sync.error);
        } else {
            CheckNewVersion();
        }
        emit accountChecked();
    };
    if (!runLab(tr("Checking the account with the laboratory"), false, job, done)) {
        setNetworkEnabled(true);
        emit accountChecked();
    }
}

void TfMain::CheckNewVersion()
{
    if (const std::optional<QString> offer =
            update::checkNewVersion(m_tdm.FileRelease, m_tdm.GetConfig(QStringLiteral("PROGRAM.WR"))))
        m_newVersion->offer(*offer);
}

void TfMain::btNewVersionClick()
{
    const QString address = m_tdm.GetConfig(QStringLiteral("UPDATE.WR"));
    if (update::chooseUpdateAction(address) == update::UpdateChoice::CloseOffer) return;
    // Ending the program is only right once the browser has the address.
    if (!prompts.openUrl(address)) {
        m_tdm.ShowNotice(tr("The web browser could not be started"),
                         tr("Open this address yourself to fetch the new version: %1").arg(address));
        return;
    }
    prompts.endProgram();
}

void TfMain::btDown1Click()
{
    if (!m_downloadPanel->isHidden()) {
        m_downloadPanel->hide();
        return;
    }
    QDateTime newest;
    QString error;
    if (!intake::newestStoredProcess(m_tdm.ibDB, store::Channel::Normal, intake::sessionNow(), &newest, &error)) {
        m_tdm.ShowNotice(tr("The stored reports cannot be read"), error);
        return;
    }
    m_downloadPanel->setSinceLast(intake::lastProcessFloor(newest, m_tdm.today()));
    m_downloadPanel->showAt(QPoint(144, 232));
}

void TfMain::btDownClick(intake::DownloadMode mode)
{
    m_downloadPanel->hide();
    const QDate picked = m_downloadPanel->downDate();
    auto run = std::make_shared<intake::DownloadRun>();
    auto mailError = std::make_shared<QString>();
    const auto job = [run, mode, picked, mailError](LabCall& call) {
        intake::IntakeContext intake{call.remote, call.db, call.account, call.notice, intake::sessionNow};
        messages::MessageContext mail{call.remote, call.db, call.account, intake::sessionNow};
        *run =
            intake::runDownload(intake, mode, picked, [&] { *mailError = messages::syncMessages(mail, false).error; });
    };
    const auto done = [this, run, mailError](bool cancelled) {
        m_tdm.NewReferenceResults = run->newReferenceResults;
        refreshReferenceButton();
        m_header->webUrlLabel()->setText(m_tdm.LastServer);
        if (cancelled) {
            m_tdm.ShowNotice(tr("The download was cancelled"),
                             tr("Reports stored before the stop: %1. Nothing of the part that was under way was "
                                "stored; download again to fetch it.")
                                 .arg(run->normal.stored + run->reference.stored));
        } else {
            if (!run->normal.error.isEmpty())
                m_tdm.ShowNotice(tr("Nothing of the results was stored"), run->normal.error);
            if (!mailError->isEmpty()) m_tdm.ShowNotice(tr("The new messages were not stored"), *mailError);
            if (!run->reference.error.isEmpty())
                m_tdm.ShowNotice(tr("Nothing of the reference laboratory's results was stored"), run->reference.error);
        }
        // The list shows what this press brought in the channel on screen, else the day's downloads.
        store::ReportList& list = m_session->list();
        const intake::ChannelDownload& shown = list.referenceMode() ? run->reference : run->normal;
        const QDate today = m_tdm.today();
        list.setPickerDate(today);
        if (shown.stored > 0 && shown.batch.isValid()) {
            const QDateTime batch = shown.batch;
            afterListing(m_session->openList([batch](store::ReportList& l) { return l.ListByBatch(batch); }));
            const QString stamp = batch.toString(QStringLiteral("yyyyMMddhhmmss"));
            for (int tab = 0; tab < list.tabs().size(); ++tab) {
                const std::optional<QDateTime> moment = store::batchMomentFromTab(today, list.tabs().at(tab));
                if (moment && moment->toString(QStringLiteral("yyyyMMddhhmmss")) == stamp)
                    m_listPage->setCurrentTab(tab);
            }
        } else {
            afterListing(m_session->openList([today](store::ReportList& l) { return l.ListByBatchDate(today); }));
        }
        setMailLook();
        statusBar()->showMessage(
            tr("Downloaded: %1 result(s), %2 reference result(s).").arg(run->normal.stored).arg(run->reference.stored),
            8000);
        emit downloadFinished(cancelled);
    };
    runLab(tr("Downloading results"), true, job, done);
}

void TfMain::btUpdatesClick()
{
    const int row = currentRow();
    if (row < 0) {
        m_tdm.ShowNotice(tr("No report is chosen"), tr("Choose a report in the Patient List, then update it."));
        return;
    }
    const store::Rows& rows = m_session->list().rows();
    const intake::StoredReportKey key{rows.value(row, u"LABID").toInt(), rows.value(row, u"GENERICCODE").toString(),
                                      rows.value(row, u"PROCESS").toDateTime()};
    const store::Channel channel =
        m_session->list().referenceMode() ? store::Channel::Reference : store::Channel::Normal;
    auto outcome = std::make_shared<std::pair<intake::RefreshOutcome, QString>>(intake::RefreshOutcome::NoAnswer, "");
    const auto job = [outcome, channel, key](LabCall& call) {
        intake::IntakeContext intake{call.remote, call.db, call.account, call.notice, intake::sessionNow};
        outcome->first = intake::refreshReport(intake, channel, key, &outcome->second);
    };
    const auto done = [this, outcome, key](bool cancelled) {
        if (cancelled) {
            statusBar()->showMessage(tr("Update cancelled; the stored report was left as it was."), 8000);
        } else if (!outcome->second.isEmpty()) {
            m_tdm.ShowNotice(tr("The report was not updated"), outcome->second);
        } else if (outcome->first == intake::RefreshOutcome::NotAtLaboratory) {
            m_tdm.ShowNotice(tr("The laboratory does not hold this report"),
                             tr("The stored report was left as it was."));
        } else if (outcome->first == intake::RefreshOutcome::Updated) {
            statusBar()->showMessage(tr("Updated: released again by the laboratory, now unprinted."), 8000);
        } else if (outcome->first == intake::RefreshOutcome::Unchanged) {
            statusBar()->showMessage(tr("The stored report is current."), 8000);
        }
        reopenList(std::pair(key.labId, key.genericCode));
        emit refreshFinished();
    };
    runLab(tr("Updating the patient's report"), true, job, done);
}

static store::Channel channelOf(const store::ReportList& list)
{
    return list.referenceMode() ? store::Channel::Reference : store::Channel::Normal;
}

void TfMain::btSeeRequestClick()
{
    if (!m_copyPanel->isHidden()) {
        m_copyPanel->raise();
        return;
    }
    m_requestBatch = intake::sessionNow();
    m_copyPanel->open(m_requestBatch, m_tdm.today());
}

void TfMain::btRequestCopyClick()
{
    const std::optional<QString> value = m_copyPanel->searchValue();
    if (!value) {
        m_tdm.ShowNotice(intake::kNameSearchInstruction, intake::kNameSearchContent);
        return;
    }
    const store::Channel channel = channelOf(m_session->list());
    const intake::CopySearchKind kind = m_copyPanel->kind();
    auto answer = std::make_shared<std::optional<remote::Rowset>>();
    const auto job = [answer, channel, kind, value = *value](LabCall& call) {
        intake::IntakeContext intake{call.remote, call.db, call.account, call.notice, intake::sessionNow};
        if (intake::searchLabReports(intake, channel, value, kind)) *answer = call.remote.vt();
    };
    const auto done = [this, answer](bool) {
        // A failed search keeps what the grid showed.
        if (*answer) {
            m_copyPanel->model()->setRows(std::move(**answer));
            m_copyPanel->grid()->setFocus();
            if (m_copyPanel->model()->rowCount() > 0) m_copyPanel->grid()->selectRow(0);
        }
        emit copySearchFinished();
    };
    runLab(tr("Searching the laboratory's reports"), true, job, done);
}

void TfMain::btGetCopyClick()
{
    const int row = m_copyPanel->chosenRow();
    const remote::Rowset& rows = m_copyPanel->model()->rows();
    if (row < 0 || row >= rows.rows.size()) {
        m_tdm.ShowNotice(tr("No report is chosen"), tr("Search the laboratory's reports, choose one, then Get Copy."));
        return;
    }
    const QString text = QStringLiteral("Add Requested record\r%1\r%2 %3")
                             .arg(rows.value(row, QStringLiteral("NAME")).toString(),
                                  rows.value(row, QStringLiteral("GENERICCODE")).toString(),
                                  rows.value(row, QStringLiteral("DESCRIPTION")).toString());
    if (!prompts.confirm(text)) return;
    // The row travels alone: the worker's client answers nothing else.
    remote::Rowset one;
    one.fields = rows.fields;
    one.rows = {rows.rows.at(row)};
    const store::Channel channel = channelOf(m_session->list());
    const QDateTime batch = m_requestBatch;
    auto error = std::make_shared<QString>();
    auto stored = std::make_shared<bool>(false);
    const auto job = [one, channel, batch, error, stored](LabCall& call) {
        call.remote.vt() = one;
        intake::IntakeContext intake{call.remote, call.db, call.account, call.notice, intake::sessionNow};
        *stored = intake::addRequestedReport(intake, channel, 0, batch, error.get());
    };
    const auto done = [this, error, stored](bool) {
        if (!*stored)
            m_tdm.ShowNotice(tr("The copy was not stored"), *error);
        else
            statusBar()->showMessage(tr("The copy was added to the request's batch."), 6000);
        emit copyAdded(*stored);
    };
    runLab(tr("Storing the copy"), false, job, done);
}

void TfMain::lbCloseCopyClick()
{
    m_copyPanel->model()->clear();
    const QDateTime batch = m_requestBatch;
    m_session->list().setPickerDate(batch.date());
    afterListing(m_session->openList([batch](store::ReportList& list) { return list.ListByBatch(batch); }));
}

void TfMain::btSampleStatusClick()
{
    if (!m_statusPanel->isHidden()) {
        m_statusPanel->raise();
        return;
    }
    m_statusPanel->open(m_tdm.today());
}

void TfMain::btReqStatusClick()
{
    const status::StatusPage page = m_statusPanel->page();
    const status::StatusInput input = m_statusPanel->input();
    const QDate today = m_tdm.today();
    // Incomplete input is told at once; nothing goes to the laboratory.
    const status::StatusStatement statement = status::sampleStatusStatement(page, input, m_tdm.Account.toInt(), today);
    if (statement.sql.isEmpty()) {
        m_tdm.ShowNotice(statement.notice, QString());
        return;
    }
    auto answer = std::make_shared<std::optional<remote::Rowset>>();
    const auto job = [answer, page, input, today](LabCall& call) {
        if (status::requestSampleStatus(call.remote, call.notice, page, input, call.account, today))
            *answer = call.remote.vt();
    };
    const auto done = [this, answer](bool) {
        if (*answer) m_statusPanel->showRows(std::move(**answer));
        emit statusFinished();
    };
    runLab(tr("Asking for the samples' status"), true, job, done);
}

void TfMain::btSettingsClick()
{
    if (!m_proxyPanel->isHidden()) {
        m_proxyPanel->hide();
        Label30Click();
        return;
    }
    const auto get = [this](const char* key) { return m_tdm.GetConfig(QString::fromLatin1(key)); };
    m_proxyPanel->open({get("PROXY.SERVER"), get("PROXY.USER"), get("PROXY.PASS"), get("PROXY.PORT"),
                        get("PROXY.SHOW") == QLatin1String("T"), get("PROXY.USE") == QLatin1String("T")});
}

void TfMain::Label30Click()
{
    const ProxyFields typed = m_proxyPanel->fields();
    QString failed;
    const remote::ConfigRead read = [this](const QString& key) { return m_tdm.GetConfig(key); };
    const remote::ConfigWrite write = [this, &failed](const QString& key, const QString& value) {
        if (const store::StoreResult stored = m_tdm.config.addConfig(key, value); !stored.ok && failed.isEmpty())
            failed = stored.message;
    };
    // Each laboratory call makes its client from the stored keys: this client only checks the save.
    remote::HttpClient check;
    remote::saveProxySettings(read, write, check, typed.server, typed.user, typed.use, typed.show, typed.port,
                              typed.password);
    if (!failed.isEmpty()) m_tdm.ShowNotice(tr("The proxy settings could not be stored"), failed);
}

void TfMain::refreshReferenceButton()
{
    m_reference->setStyleSheet(m_tdm.NewReferenceResults ? QStringLiteral("color: #d00000; font-weight: bold;")
                                                         : QStringLiteral("color: #0030c0; font-weight: bold;"));
}

int TfMain::currentRow() const
{
    return m_listPage->currentListRow();
}

void TfMain::afterListing(bool listed, std::optional<std::pair<int, QString>> keepKey)
{
    store::ReportList& list = m_session->list();
    m_listPage->showRows(list.isOpen() ? &list.rows() : nullptr, list.tabs());
    if (!listed) {
        dsRep1DataChange(-1);
        m_session->showListError();
        return;
    }
    const int row = keepKey ? m_session->findRow(keepKey->first, keepKey->second) : -1;
    const int first = m_listPage->shownRowCount() > 0
                          ? m_listPage->grid()->model()->index(0, 0).data(ReportListModel::ListRowRole).toInt()
                          : -1;
    m_listPage->selectListRow(row >= 0 ? row : first);
    if (m_listPage->shownRowCount() == 0) dsRep1DataChange(-1);
    statusBar()->showMessage(tr("Reports listed: %1").arg(list.rows().rows.size()), 4000);
}

void TfMain::reopenList(std::optional<std::pair<int, QString>> keepKey)
{
    afterListing(m_session->reopenList(), std::move(keepKey));
}

void TfMain::dsRep1DataChange(int row)
{
    const store::ReportList& list = m_session->list();
    m_detail->showRow(list.isOpen() ? &list.rows() : nullptr, row);
    m_session->renderRow(row);
    m_previewPage->setPageTabs(m_session->renderer().pageTabs());
}

void TfMain::btnReferenceClick()
{
    m_offsetsPanel->hide();
    const bool listed = m_session->switchReferenceMode();
    m_referenceLabel->setVisible(m_session->list().referenceMode());
    m_header->webUrlLabel()->setText(m_tdm.LastServer);
    afterListing(listed);
}

QPoint TfMain::pagesTopLeft() const
{
    return m_pages->mapTo(centralWidget(), QPoint(0, 0));
}

void TfMain::btSelPrintClick()
{
    if (!m_session->list().isOpen()) return;
    m_printPanel->fill(exports::printEntries(m_session->list().rows()));
    if (m_printPanel->isHidden()) m_printPanel->showAt(pagesTopLeft());
}

exports::PrintRunOptions TfMain::runOptions() const
{
    exports::PrintRunOptions options;
    options.print = m_printPanel->printResults();
    options.exportResults = m_printPanel->exportResults();
    options.referenceMode = m_session->list().referenceMode();
    options.exportPath = m_tdm.ExportPath;
    options.appFolder = m_tdm.AppFolder;
    options.extraFieldsInit = m_tdm.ExtraFieldsInit;
    options.countDay = m_tdm.today();
    return options;
}

void TfMain::btPrintAllClick(bool all)
{
    if (m_progress) return; // one run at a time
    const exports::PrintRunOptions options = runOptions();
    if (options.exportResults && !options.referenceMode && options.exportPath.isEmpty()) {
        m_tdm.ShowNotice(tr("No export folder is set"),
                         tr("Choose the folder for the HL7 files with \"Change Export Dir\", then start again."));
        return;
    }
    std::vector<exports::PrintEntry> chosen;
    for (const exports::PrintEntry& entry : m_printPanel->entries())
        if (all || entry.checked) chosen.push_back(entry);
    m_progress =
        std::make_unique<PrintProgress>(*m_printRun, m_session->list().rows(), std::move(chosen), options, this);
    connect(m_progress.get(), &PrintProgress::finished, this, &TfMain::runFinished, Qt::QueuedConnection);
    m_progress->start();
}

void TfMain::runFinished(const PrintProgressResult& result)
{
    m_progress.reset();
    const int row = currentRow();
    std::optional<std::pair<int, QString>> key;
    if (row >= 0)
        key = std::pair(m_session->list().rows().value(row, u"LABID").toInt(),
                        m_session->list().rows().value(row, u"GENERICCODE").toString());
    if (!result.error.isEmpty())
        m_tdm.ShowNotice(tr("The run stopped: %1").arg(result.error),
                         tr("Reports printed before it stopped: %1; they are marked and counted. Nothing after it was "
                            "printed or marked.")
                             .arg(result.printed));
    countAndRelist(key);
    if (!m_printPanel->isHidden()) btSelPrintClick();
    statusBar()->showMessage(
        result.cancelled ? tr("Run cancelled after %1 report(s); %2 printed.").arg(result.done).arg(result.printed)
                         : tr("Reports printed: %1.").arg(result.printed),
        8000);
    emit printFinished(result.printed, result.error, result.cancelled);
}

void TfMain::countAndRelist(std::optional<std::pair<int, QString>> keepKey)
{
    // The run counted each report as it marked it; the month's counter is written even when none was.
    if (const store::StoreResult counted = exports::addToPrintCount(m_tdm.config, m_tdm.today(), 0); !counted.ok)
        m_tdm.ShowNotice(tr("The month's print count could not be written"), counted.message);
    reopenList(std::move(keepKey));
}

void TfMain::FlatButton2Click()
{
    const int row = currentRow();
    if (row < 0) {
        m_tdm.ShowNotice(tr("No report is chosen"), tr("Choose a report in the Patient List, then print it."));
        return;
    }
    const store::Rows& rows = m_session->list().rows();
    const std::pair key(rows.value(row, u"LABID").toInt(), rows.value(row, u"GENERICCODE").toString());
    const exports::PrintRunResult result = m_printRun->printOne(rows, row, runOptions());
    if (!result.error.isEmpty()) m_tdm.ShowNotice(tr("The report was not printed"), result.error);
    countAndRelist(key);
    emit printFinished(result.error.isEmpty() ? result.printed : 0, result.error, false);
}

void TfMain::btSetOffsetClick()
{
    if (!m_offsetsPanel->isHidden()) {
        m_offsetsPanel->hide();
        dsRep1DataChange(currentRow());
        return;
    }
    const exports::StoredOffsets stored = exports::readOffsets(m_tdm.config, m_session->list().referenceMode());
    if (!stored.ok) {
        m_tdm.ShowNotice(tr("The stored print offsets cannot be read"), stored.message);
        return;
    }
    m_offsetsPanel->setPositions(stored.x, stored.y);
    const QPoint pages = pagesTopLeft();
    m_offsetsPanel->adjustSize();
    m_offsetsPanel->showAt(
        QPoint(pages.x() + std::max(0, m_pages->width() - m_offsetsPanel->width() - 24), pages.y() + 60));
}

void TfMain::btChangeExpDirClick()
{
    const std::optional<QString> answer = prompts.password(tr("Change Export Path"), tr("Password"));
    if (!answer || !exports::exportPasswordMatches(*answer, m_tdm.Account, m_tdm.today())) return;
    const QString folder = prompts.folder(QStringLiteral("Export Directory"));
    if (folder.isEmpty()) return;
    const QString path = exports::includeTrailingSeparator(folder);
    if (const store::StoreResult stored = m_tdm.config.addConfig(QStringLiteral("EXPORT.PATH"), path); !stored.ok) {
        m_tdm.ShowNotice(tr("The export folder could not be stored"), stored.message);
        return;
    }
    m_tdm.ExportPath = path;
    m_printPanel->setExportPath(path);
}

void TfMain::btFindClick()
{
    if (!m_searchPanel->isHidden())
        m_searchPanel->hide();
    else
        m_searchPanel->showCentred();
}

void TfMain::LMDNImage1DblClick()
{
    QLabel* server = m_header->webUrlLabel();
    server->setText(m_tdm.LastServer);
    server->setVisible(server->isHidden());
    if (!m_tablesPanel->isHidden())
        m_tablesPanel->hide();
    else
        m_tablesPanel->showAt(QPoint(20, 150));
}

void TfMain::btHelpClick()
{
    if (!m_help) m_help = new HelpWindow(m_helpEntries, this);
    m_help->exec();
}

} // namespace tv::ui
