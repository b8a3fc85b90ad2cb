#include "ui/WindowTitleBar.h"

#include <QMouseEvent>
#include <QPainter>

namespace tv::ui {

namespace {

const QColor kBarColour(0, 128, 255);

} // namespace

WindowTitleBar::WindowTitleBar(const QString& name, const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setObjectName(name);
    setMinimumHeight(30);
    setStyleSheet(QStringLiteral("background: %1; color: white; font-family: 'Times New Roman';"
                                 " font-size: 17px; font-weight: bold; padding: 3px 6px;")
                      .arg(kBarColour.name()));
}

void WindowTitleBar::mousePressEvent(QMouseEvent* event)
{
    m_dragging = event->button() == Qt::LeftButton;
    if (m_dragging) m_grab = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    QLabel::mousePressEvent(event);
}

void WindowTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) window()->move(event->globalPosition().toPoint() - m_grab);
    QLabel::mouseMoveEvent(event);
}

void drawWindowEdge(QWidget& window)
{
    QPainter painter(&window);
    painter.setPen(kBarColour);
    painter.drawRect(window.rect().adjusted(0, 0, -1, -1));
}

} // namespace tv::ui
