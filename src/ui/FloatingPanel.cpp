#include "ui/FloatingPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::ui {

FloatingPanel::FloatingPanel(const QString& name, const QString& caption, const QString& closeMarkName, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#%1 { background: #f4f6f9; border: 1px solid #5a6e8c; }").arg(name));

    auto* captionBar = new QWidget(this);
    captionBar->setObjectName(name + QStringLiteral("Caption"));
    captionBar->setAutoFillBackground(true);
    captionBar->setStyleSheet(QStringLiteral("background: #2f4b73; color: white;"));
    auto* bar = new QHBoxLayout(captionBar);
    bar->setContentsMargins(6, 2, 2, 2);
    auto* title = new QLabel(caption, captionBar);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    bar->addWidget(title, 1);
    if (!closeMarkName.isEmpty()) {
        auto* mark = new QToolButton(captionBar);
        mark->setObjectName(closeMarkName);
        mark->setText(QStringLiteral("x"));
        mark->setToolTip(tr("Close (Esc)"));
        mark->setAutoRaise(true);
        mark->setFocusPolicy(Qt::NoFocus);
        mark->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        connect(mark, &QToolButton::clicked, this, &FloatingPanel::closeByMark);
        bar->addWidget(mark);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    outer->addWidget(captionBar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(m_body);
    hide();
}

void FloatingPanel::showAt(const QPoint& topLeft)
{
    QWidget* focus = QApplication::focusWidget();
    if (!isAncestorOf(focus)) m_returnFocus = focus;
    adjustSize();
    move(topLeft);
    show();
    raise();
    // The first control the Tab key would reach, not the caption bar, so Enter and the arrows act at once.
    for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(this) &&
            next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

void FloatingPanel::setVisible(bool visible)
{
    const bool hadFocus = !visible && isVisible() && isAncestorOf(QApplication::focusWidget());
    QFrame::setVisible(visible);
    // Hiding alone would pass the keys on to whatever follows the panel (a link in the header).
    if (hadFocus && m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::OtherFocusReason);
}

void FloatingPanel::showCentred()
{
    adjustSize();
    const QWidget* area = parentWidget();
    showAt(area ? QPoint((area->width() - width()) / 2, (area->height() - height()) / 2) : QPoint());
}

void FloatingPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeByMark();
        return;
    }
    // Enter presses the panel's default button, as in a dialog (a frame has no default of its own).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
    QFrame::keyPressEvent(event);
}

void FloatingPanel::closeByMark()
{
    hide();
    emit closedByMark();
}

} // namespace tv::ui
