// The application object of the desktop program: an error that escapes an event handler is
// shown in a dialog (the default error report) and the program goes on with the next event.
#pragma once

#include <QApplication>

namespace tv::ui {

class DesktopApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;

    /// The dialog of the default error report.
    static void reportError(const QString& message);
};

} // namespace tv::ui
