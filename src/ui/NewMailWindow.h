// The compose window TfNewMail " Message to Lab": the customer's name, a subject and a message of
// at most 1023 characters, sent to the laboratory's customer service. The window only asks for the
// sending (the main window runs it on the laboratory worker) and keeps the typed text until the
// laboratory took it.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tv::ui {

class TfNewMail : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxMessage = 1023;

    explicit TfNewMail(QWidget* parent);

    /// Shows the window with empty fields; one already open is only brought forward.
    void FormShow();
    /// The sending ended: taken, the window closes; not taken, it stays with the text for another try.
    void sendEnded(bool taken);
    bool sending() const;

signals:
    /// FlatButton1Click: the three fields as typed (untrimmed).
    void sendRequested(const QString& customerName, const QString& subject, const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FlatButton1Click();

    QLineEdit* m_name = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QPushButton* m_send = nullptr;
    QProgressBar* m_busy = nullptr;
};

} // namespace tv::ui
