// The caption bar of a borderless window: a coloured strip with the window's title that moves
// the window when dragged, since the system draws no frame to hold; and the thin line the
// window draws round itself in the bar's colour.
#pragma once

#include <QLabel>

namespace tv::ui {

class WindowTitleBar : public QLabel {
public:
    /// `name` is the object name the window's controls use for its caption.
    WindowTitleBar(const QString& name, const QString& caption, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_grab; ///< the press point relative to the window's top-left; null while not dragging
    bool m_dragging = false;
};

/// Draws the one-pixel edge of `window` (from its paintEvent; its layout leaves a margin of 1).
void drawWindowEdge(QWidget& window);

} // namespace tv::ui
