#include "ui/DesktopApplication.h"

#include <QMessageBox>
#include <exception>

namespace tv::ui {

bool DesktopApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportError(tr("An unknown error stopped the last action."));
    }
    return false;
}

void DesktopApplication::reportError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tallyvane Results"), message, QMessageBox::Ok,
                    activeWindow());
    box.setObjectName(QStringLiteral("errorReport"));
    box.setInformativeText(tr("The action was stopped; the program goes on."));
    box.exec();
}

} // namespace tv::ui
