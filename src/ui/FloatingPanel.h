// A floating panel inside the main window: a framed box with a caption bar and a close mark "x"
// in its top-right corner, hidden until a button shows it. It does not block the rest of the
// window; Escape inside it closes it as the close mark does.
#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tv::ui {

class FloatingPanel : public QFrame {
    Q_OBJECT
public:
    /// `closeMarkName` is the close mark's object name (e.g. "Label20"); empty: no close mark.
    FloatingPanel(const QString& name, const QString& caption, const QString& closeMarkName, QWidget* parent);

    /// The area below the caption bar.
    QVBoxLayout* body() { return m_body; }
    /// Shows the panel at `topLeft` of its parent, raised, sized to its contents, focus inside.
    void showAt(const QPoint& topLeft);
    /// Centred on the parent (CenterPanel).
    void showCentred();
    /// Hidden with the keys inside, the panel hands them back to where they were when it showed.
    void setVisible(bool visible) override;

signals:
    /// The close mark was clicked or Escape pressed; the panel is already hidden.
    void closedByMark();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// The control that had the keys before the panel showed, if it still exists.
    QWidget* returnFocus() const { return m_returnFocus; }

private:
    void closeByMark();

    QVBoxLayout* m_body = nullptr;
    QPointer<QWidget> m_returnFocus;
};

} // namespace tv::ui
