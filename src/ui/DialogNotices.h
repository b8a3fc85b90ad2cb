// The notice window of the desktop program: each notice is a modal message box over the main
// window, with the instruction as its main text and the content below it.
#pragma once

#include "app/NoticeSink.h"

#include <QPointer>
#include <QWidget>

namespace tv::ui {

class DialogNotices : public app::NoticeSink {
public:
    /// The window notices are shown over; none before the main window exists.
    void setParentWindow(QWidget* window) { m_parent = window; }
    void showNotice(const QString& instruction, const QString& content) override;
    void showTimedNotice(const QString& title, const QString& text, int seconds) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace tv::ui
