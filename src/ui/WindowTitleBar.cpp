#include "ui/WindowTitleBar.h"

#include <QMouseEvent>

namespace tv::ui {

WindowTitleBar::WindowTitleBar(const QString& name, const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setObjectName(name);
    setMinimumHeight(30);
    setStyleSheet(QStringLiteral("background: rgb(0,128,255); color: white; font-family: 'Times New Roman';"
                                 " font-size: 17px; font-weight: bold; padding: 3px 6px;"));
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

} // namespace tv::ui
