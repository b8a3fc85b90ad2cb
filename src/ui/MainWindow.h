// The main window TfMain: header, detail strip of the current report, the column of command
// buttons, the pages "Patient List" and "Print Preview", and the floating panels. Each handler
// is a few lines that call the layers below through the report session and show the outcome.
#pragma once

#include "export/PrintRun.h"
#include "ui/HelpEntries.h"

#include <QDateTime>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace tv::app {
class Tdm;
}
namespace tv::render {
class PrintOutlet;
}
namespace tv::intake {
enum class DownloadMode;
}

namespace tv::ui {

class CopyPanel;
class DetailStrip;
class DownloadPanel;
class HeaderBar;
class LabWorker;
class NewVersionPanel;
class ProgressPanel;
class ProxyPanel;
class StatusPanel;
struct LabCall;
class HelpWindow;
class OffsetsPanel;
class PatientListPage;
class PreviewPage;
class PrintPanel;
class PrintProgress;
class ReportSession;
class SearchPanel;
class TableViewerPanel;
class TfMail;
struct PrintProgressResult;

class TfMain : public QMainWindow {
    Q_OBJECT
public:
    /// The data module must have started; `outlet` must outlive the window.
    TfMain(app::Tdm& tdm, render::PrintOutlet& outlet, QWidget* parent = nullptr);
    ~TfMain() override;

    /// What the window asks the person outside its own controls; tests answer without dialogs.
    struct Prompts {
        std::function<std::optional<QString>(const QString& title, const QString& label)> password;
        std::function<QString(const QString& caption)> folder; ///< empty: cancelled
        std::function<bool(QWidget* parent)> printerSetup;     ///< btSetupClick; false: cancelled
        std::function<bool(const QString& address)> openUrl;   ///< the system's browser, not waited for
        std::function<void()> endProgram;                      ///< a disabled account, an accepted update
        std::function<bool(const QString& text)> confirm;      ///< Yes / No
    };
    Prompts prompts;

    /// The four laboratory buttons, locked until the account check has run.
    void setNetworkEnabled(bool enabled);
    /// Arms the one-shot account check (Timer1, 3 s); the program does it after the login.
    void startAccountCheck();
    /// Runs `job` on the laboratory worker with the busy panel up; `done` on this thread after.
    /// False (and a line in the status bar) while another laboratory operation runs.
    bool runLab(const QString& what, bool cancellable, std::function<void(LabCall&)> job,
                std::function<void(bool cancelled)> done);
    LabWorker& labWorker() { return *m_lab; }
    /// Mail highlighted exactly when MAIL.MESSAGES is "T".
    void setMailLook();
    /// "Reference" red after a download stored reference-laboratory reports, blue otherwise.
    void refreshReferenceButton();
    /// Lists again as last listed and returns to the report with this key when it is still there.
    void reopenList(std::optional<std::pair<int, QString>> keepKey = std::nullopt);

    ReportSession& session() { return *m_session; }
    /// The list row current in the grid, or -1.
    int currentRow() const;
    /// The print run in progress, if any (tests cancel it).
    PrintProgress* runningPrint() const { return m_progress.get(); }
    /// The mailbox window, made with the main window and shown by the Mail button.
    TfMail* mailbox() const { return m_mail; }

    // Handlers, by their names.
    void btnReferenceClick();
    void btSelPrintClick();
    void btPrintAllClick(bool all);
    void FlatButton2Click();
    void btSetOffsetClick();
    void btChangeExpDirClick();
    void btFindClick();
    void LMDNImage1DblClick();
    void btHelpClick();
    void Timer1Timer();
    void CheckNewVersion();
    void btNewVersionClick();
    void btDown1Click();
    void btDownClick(intake::DownloadMode mode);
    void btUpdatesClick();
    void btSeeRequestClick();
    void btRequestCopyClick();
    void btGetCopyClick();
    void lbCloseCopyClick();
    void btSampleStatusClick();
    void btReqStatusClick();
    void btSettingsClick();
    void Label30Click();
    void btMessageClick();

signals:
    /// A print run or single print ended (after the list was read again).
    void printFinished(int printed, const QString& error, bool cancelled);
    /// The account check ran (the buttons are unlocked unless the account is disabled).
    void accountChecked();
    /// A download press ended and the list shows its outcome.
    void downloadFinished(bool cancelled);
    /// Update Patient ended and the list is back on the report.
    void refreshFinished();
    /// A copy search or a status query ended (its grid shows the answer, if one came).
    void copySearchFinished();
    void copyAdded(bool stored);
    void statusFinished();
    /// The mailbox window is open (after the fetch of new messages, whatever it brought).
    void mailboxShown();
    /// The mailbox closed and the Mail button shows the flag again.
    void mailboxClosed();
    /// A message from the compose window ended at the laboratory: taken or not.
    void mailSent(bool taken);

private:
    QWidget* buildButtonColumn();
    void wire();
    void afterListing(bool listed, std::optional<std::pair<int, QString>> keepKey = std::nullopt);
    void dsRep1DataChange(int row);
    void runFinished(const PrintProgressResult& result);
    void countAndRelist(std::optional<std::pair<int, QString>> keepKey);
    exports::PrintRunOptions runOptions() const;
    QPoint pagesTopLeft() const;
    void buildMailbox();
    void openMailbox();
    void sendMail(const QString& customerName, const QString& subject, const QString& message);

    app::Tdm& m_tdm;
    render::PrintOutlet& m_outlet;
    std::unique_ptr<ReportSession> m_session;
    std::unique_ptr<exports::PrintRun> m_printRun;
    std::unique_ptr<PrintProgress> m_progress;
    QList<HelpEntry> m_helpEntries;
    HelpWindow* m_help = nullptr;

    HeaderBar* m_header = nullptr;
    DetailStrip* m_detail = nullptr;
    QTabWidget* m_pages = nullptr;
    PatientListPage* m_listPage = nullptr;
    PreviewPage* m_previewPage = nullptr;
    SearchPanel* m_searchPanel = nullptr;
    PrintPanel* m_printPanel = nullptr;
    OffsetsPanel* m_offsetsPanel = nullptr;
    TableViewerPanel* m_tablesPanel = nullptr;
    QLabel* m_referenceLabel = nullptr;
    QPushButton* m_reference = nullptr;
    QList<QPushButton*> m_networkButtons;
    LabWorker* m_lab = nullptr;
    ProgressPanel* m_progressPanel = nullptr;
    DownloadPanel* m_downloadPanel = nullptr;
    NewVersionPanel* m_newVersion = nullptr;
    QTimer* m_accountTimer = nullptr;
    CopyPanel* m_copyPanel = nullptr;
    StatusPanel* m_statusPanel = nullptr;
    ProxyPanel* m_proxyPanel = nullptr;
    TfMail* m_mail = nullptr;
    QPushButton* m_mailButton = nullptr;
    QProgressBar* m_mailBusy = nullptr; ///< wii2, in the Mail button's place while new mail is fetched
    QDateTime m_requestBatch;           ///< RequestBatchTime of the open copy request
};

} // namespace tv::ui
