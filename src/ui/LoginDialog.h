// The login TfPass: user name and password before the main window becomes usable. The
// laboratory's pair (USER.REMOTE_USER/PASS) wins when both are set; otherwise the user store
// decides. The Enter key retries after a notice; the "Enter" button, closing the window and F4
// end the program when the pair is wrong (F4 always).
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tv::app {
class Tdm;
}

namespace tv::ui {

class TfPass : public QDialog {
    Q_OBJECT
public:
    explicit TfPass(app::Tdm& tdm, QWidget* parent = nullptr);

    /// After exec(): true when a user was confirmed; false means the program ends.
    bool confirmed() const { return m_confirmed; }
    bool CheckUser();
    /// The window's opacity level, 0 to 255 (the fade-in stops at 240).
    int opacityLevel() const { return m_opacity; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void eKeyKeyPress();
    void btCloseClick();
    void endProgram();
    void SetOpacity(int level);

    app::Tdm& m_tdm;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_key = nullptr;
    QPushButton* m_enter = nullptr;
    QTimer* m_fade = nullptr;
    int m_opacity = 0;
    bool m_confirmed = false;
    bool m_decided = false;
};

} // namespace tv::ui
