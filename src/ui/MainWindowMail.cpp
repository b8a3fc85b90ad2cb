// The main window's side of the message exchange: the Mail button fetches new messages on the
// laboratory worker and then opens the mailbox, whatever the fetch did; the compose window's
// message goes out on the worker too; the button shows the new-mail flag.
#include "app/Tdm.h"
#include "intake/LabLink.h"
#include "messages/MessageSync.h"
#include "page/PagePrinter.h"
#include "render/PrintOutlet.h"
#include "ui/LabWorker.h"
#include "ui/MailWindow.h"
#include "ui/MainWindow.h"
#include "ui/NewMailWindow.h"
#include "ui/ReportSession.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace tv::ui {

void TfMain::buildMailbox()
{
    m_mail = new TfMail(m_tdm, this);
    m_mail->prompts.print = [this](const page::PageDocument& document) { return m_outlet.print(document); };
    m_mail->prompts.printerSetup = [this](QWidget* parent) {
        return prompts.printerSetup && prompts.printerSetup(parent);
    };
    // The reports' page printer follows the chosen printer; the message's page uses the same paper.
    m_mail->prompts.device = [this] { return m_session->renderer().pagePrinter().nextDevice(); };
    connect(m_mail, &QDialog::finished, this, [this] {
        setMailLook();
        emit mailboxClosed();
    });
    connect(m_mail->composeWindow(), &TfNewMail::sendRequested, this, &TfMain::sendMail);
    connect(m_mailButton, &QPushButton::clicked, this, &TfMain::btMessageClick);
}

void TfMain::setMailLook()
{
    const bool newMail = store::isFlagSet(m_tdm.GetConfig(QStringLiteral("MAIL.MESSAGES")));
    m_mailButton->setProperty("newMail", newMail);
    m_mailButton->setStyleSheet(newMail ? QStringLiteral("background: #ffd24a; color: #5a3a00; font-weight: bold;")
                                        : QString());
    m_mailButton->setToolTip(newMail ? tr("New messages from the laboratory")
                                     : tr("Messages from and to the laboratory"));
    m_mailButton->update();
}

void TfMain::btMessageClick()
{
    if (m_mail->isVisible()) {
        m_mail->raise();
        return;
    }
    m_mailButton->hide();
    m_mailBusy->show();
    auto fetch = std::make_shared<messages::MessageFetch>();
    const auto job = [fetch](LabCall& call) {
        messages::MessageContext mail{call.remote, call.db, call.account, intake::sessionNow};
        *fetch = messages::syncMessages(mail, true);
    };
    const auto done = [this, fetch](bool) {
        if (!fetch->error.isEmpty()) m_tdm.ShowNotice(tr("The new messages were not stored"), fetch->error);
        openMailbox();
    };
    // Busy or refused, the mailbox still shows what was stored before.
    if (!runLab(tr("Fetching new messages"), true, job, done)) openMailbox();
}

void TfMain::openMailbox()
{
    m_mailBusy->hide();
    m_mailButton->show();
    m_mail->FormShow();
    emit mailboxShown();
}

void TfMain::sendMail(const QString& customerName, const QString& subject, const QString& message)
{
    TfNewMail* compose = m_mail->composeWindow();
    auto taken = std::make_shared<bool>(false);
    const auto job = [taken, customerName, subject, message](LabCall& call) {
        messages::MessageContext mail{call.remote, call.db, call.account, intake::sessionNow};
        *taken = messages::sendMessage(mail, customerName, subject, message);
    };
    const auto done = [this, compose, taken](bool) {
        // Not taken: the notice has told why, and the text stays for another try.
        compose->sendEnded(*taken);
        if (*taken) statusBar()->showMessage(tr("Your message was sent to the laboratory."), 8000);
        emit mailSent(*taken);
    };
    if (!runLab(tr("Sending your message"), false, job, done)) {
        if (m_lab->busy())
            m_tdm.ShowNotice(tr("The laboratory is still busy with the last request"),
                             tr("Your message was not sent; send it again when the request has ended."));
        compose->sendEnded(false);
        emit mailSent(false);
    }
}

} // namespace tv::ui
