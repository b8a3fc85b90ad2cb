#include "ui/DialogNotices.h"

#include <QMessageBox>
#include <QTimer>

namespace tv::ui {

void DialogNotices::showNotice(const QString& instruction, const QString& content)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tallyvane Results"), instruction, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("noticeBox"));
    box.setInformativeText(content);
    box.exec();
}

void DialogNotices::showTimedNotice(const QString& title, const QString& text, int seconds)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("timedNoticeBox"));
    QTimer::singleShot(seconds * 1000, &box, &QMessageBox::accept);
    box.exec();
}

} // namespace tv::ui
