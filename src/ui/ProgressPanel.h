// The busy panel " Downloading..." (Panel2): a running indicator and the line "Connecting..."
// with the time, while a laboratory operation runs on the worker. Where the operation can be
// stopped it offers Cancel (Escape too); the window stays usable around it.
#pragma once

#include "ui/FloatingPanel.h"

#include <QDateTime>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tv::ui {

class ProgressPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent);

    /// Centred, animated; `cancellable` shows Cancel.
    void begin(const QString& what, bool cancellable);
    void end();
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

signals:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dprogProgressUpdate();

    QLabel* m_what = nullptr;
    QLabel* m_prog = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_tick = nullptr;
};

} // namespace tv::ui
