// The panel " Adjust Print Image": two track bars that shift the printed image in sixteenths of
// an inch, stored per mode at every move; the report programs get the new texts at once.
#pragma once

#include "ui/FloatingPanel.h"

class QLabel;
class QSlider;

namespace tv::ui {

class OffsetsPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit OffsetsPanel(QWidget* parent);

    /// btSetOffsetClick's reading of the stored positions.
    void setPositions(int x, int y);

signals:
    void xChanged(int position); ///< xxOffChange
    void yChanged(int position); ///< yyOffChange
    /// "Setup Image" pressed again or "Done": the panel is hidden and the report redrawn.
    void doneRequested();

private:
    QSlider* m_x = nullptr;
    QSlider* m_y = nullptr;
    QLabel* m_xLabel = nullptr;
    QLabel* m_yLabel = nullptr;
};

} // namespace tv::ui
