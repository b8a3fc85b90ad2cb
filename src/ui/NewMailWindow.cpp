#include "ui/NewMailWindow.h"

#include "ui/WindowTitleBar.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::ui {

TfNewMail::TfNewMail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfNewMail"));
    setWindowTitle(QStringLiteral("Message to Lab"));
    // A window of its own: it stays open when the mailbox closes and never blocks it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setModal(false);
    resize(520, 420);

    auto* title = new WindowTitleBar(QStringLiteral("lbTitle"), QStringLiteral(" Message to Lab"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("Edit1"));
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("Memo1"));
    m_message->setTabChangesFocus(true);
    m_send = new QPushButton(tr("&Mail"), this);
    m_send->setObjectName(QStringLiteral("AdvGlowButton1"));
    m_send->setToolTip(tr("Send the message to the laboratory's customer service"));
    m_send->setAutoDefault(false);
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("AdvGlowButton3"));
    close->setToolTip(tr("Close without sending"));
    close->setAutoDefault(false);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("wiiBar"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(12);
    m_busy->hide();

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #2f4b73;"));
        return l;
    };
    form->addRow(label(tr("Customer &Name:"), m_name), m_name);
    form->addRow(label(tr("&Subject:"), m_subject), m_subject);
    form->addRow(label(tr("M&essage:"), m_message), m_message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_busy, 1);
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    buttons->addWidget(close);
    // The outer layout has no spacing (the title bar meets the frame); the inner ones set their own.
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(10);
    inner->addLayout(form, 1);
    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addLayout(inner, 1);

    setTabOrder(m_name, m_subject);
    setTabOrder(m_subject, m_message);
    setTabOrder(m_message, m_send);
    setTabOrder(m_send, close);

    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_message->toPlainText();
        if (text.size() <= kMaxMessage) return;
        m_message->setPlainText(text.left(kMaxMessage));
        m_message->moveCursor(QTextCursor::End);
    });
    connect(m_send, &QPushButton::clicked, this, &TfNewMail::FlatButton1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject); // btCloseClick
}

void TfNewMail::FormShow()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    m_name->clear();
    m_subject->clear();
    m_message->clear();
    sendEnded(false);
    show();
    raise();
    activateWindow();
    m_name->setFocus();
}

bool TfNewMail::sending() const
{
    return !m_busy->isHidden();
}

void TfNewMail::FlatButton1Click()
{
    if (sending()) return;
    m_busy->show();
    m_send->setEnabled(false);
    emit sendRequested(m_name->text(), m_subject->text(), m_message->toPlainText());
}

void TfNewMail::sendEnded(bool taken)
{
    m_busy->hide();
    m_send->setEnabled(true);
    if (taken) accept();
}

void TfNewMail::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    drawWindowEdge(*this);
}

} // namespace tv::ui
