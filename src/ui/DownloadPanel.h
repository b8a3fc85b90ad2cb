// The panel " Download Options" (panel4): since the last release stored, today's STAT releases,
// or one working day picked in the calendar. Each button asks the main window for its mode.
#pragma once

#include "intake/DownloadWindow.h"
#include "ui/FloatingPanel.h"

class QDateEdit;
class QPushButton;

namespace tv::ui {

class DownloadPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit DownloadPanel(QWidget* parent);

    /// The since-last button's caption names the start of its window.
    void setSinceLast(const QDateTime& lastProcess);
    QDate downDate() const;
    void setDownDate(const QDate& date);

signals:
    void downloadRequested(intake::DownloadMode mode); ///< btDownClick

private:
    QDateEdit* m_date = nullptr;
    QPushButton* m_last = nullptr;
};

} // namespace tv::ui
