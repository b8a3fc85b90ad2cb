#include "ui/ProgressPanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tv::ui {

ProgressPanel::ProgressPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("Panel2"), QStringLiteral(" Downloading..."), QString(), parent)
{
    m_what = new QLabel(this);
    m_what->setObjectName(QStringLiteral("lbWhat"));
    m_what->setStyleSheet(QStringLiteral("font-weight: bold; color: #2f4b73;"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("dprog"));
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(320);
    m_prog = new QLabel(this);
    m_prog->setObjectName(QStringLiteral("lbProg"));
    m_cancel = new QPushButton(tr("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btCancelLab"));
    m_cancel->setToolTip(tr("Stop the transfer; nothing of an unfinished part is stored (Esc)"));
    body()->addWidget(m_what);
    body()->addWidget(m_bar);
    body()->addWidget(m_prog);
    body()->addWidget(m_cancel, 0, Qt::AlignRight);
    m_tick = new QTimer(this);
    m_tick->setInterval(100);
    connect(m_tick, &QTimer::timeout, this, &ProgressPanel::dprogProgressUpdate);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        m_prog->setText(tr("Stopping..."));
        m_tick->stop();
        emit cancelRequested();
    });
}

void ProgressPanel::begin(const QString& what, bool cancellable)
{
    m_what->setText(what);
    m_cancel->setVisible(cancellable);
    m_cancel->setEnabled(cancellable);
    dprogProgressUpdate();
    m_tick->start();
    showCentred();
    // With nothing to press here, the keys stay where the person was.
    if (cancellable)
        m_cancel->setFocus();
    else if (returnFocus())
        returnFocus()->setFocus();
}

void ProgressPanel::end()
{
    m_tick->stop();
    hide();
}

void ProgressPanel::dprogProgressUpdate()
{
    m_prog->setText(tr("Connecting...") + now().toString(QStringLiteral("MMM/dd/yyyy hh:mm:ss AP ")));
}

void ProgressPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape stops the operation instead of hiding the only sign that it runs.
    if (event->key() == Qt::Key_Escape) {
        if (m_cancel->isVisible() && m_cancel->isEnabled()) m_cancel->click();
        return;
    }
    FloatingPanel::keyPressEvent(event);
}

} // namespace tv::ui
