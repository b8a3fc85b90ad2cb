#include "ui/DownloadPanel.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tv::ui {

DownloadPanel::DownloadPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("panel4"), QStringLiteral(" Download Options"), QStringLiteral("Label18"), parent)
{
    m_last = new QPushButton(this);
    m_last->setObjectName(QStringLiteral("btLastDownload"));
    m_last->setDefault(true);
    m_last->setMinimumHeight(52);
    m_last->setToolTip(tr("Everything released since the newest report stored (Enter, Alt+L)"));
    setSinceLast(QDateTime(QDate::currentDate(), QTime(0, 0)));
    auto* stat = new QPushButton(tr("&STAT Download"), this);
    stat->setObjectName(QStringLiteral("btStatDown"));
    stat->setToolTip(tr("Today's releases from 05:30 until now"));
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("DownDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dddd, MMMM dd, yyyy"));
    auto* day = new QPushButton(tr("Dail&y Download"), this);
    day->setObjectName(QStringLiteral("btDayDown"));
    day->setToolTip(tr("The working day picked: from 05:30 the day before to 05:30 that day"));
    auto* dayLabel = new QLabel(tr("Working &day:"), this);
    dayLabel->setBuddy(m_date);

    auto* grid = new QGridLayout;
    grid->addWidget(m_last, 0, 0, 1, 3);
    grid->addWidget(stat, 1, 0, 1, 3);
    grid->addWidget(dayLabel, 2, 0);
    grid->addWidget(m_date, 2, 1);
    grid->addWidget(day, 2, 2);
    body()->addLayout(grid);
    setTabOrder(m_last, stat);
    setTabOrder(stat, m_date);
    setTabOrder(m_date, day);

    connect(m_last, &QPushButton::clicked, this, [this] { emit downloadRequested(intake::DownloadMode::SinceLast); });
    connect(stat, &QPushButton::clicked, this, [this] { emit downloadRequested(intake::DownloadMode::Stat); });
    connect(day, &QPushButton::clicked, this, [this] { emit downloadRequested(intake::DownloadMode::Daily); });
}

void DownloadPanel::setSinceLast(const QDateTime& lastProcess)
{
    m_last->setText(intake::sinceLastCaption(lastProcess));
    // The caption has no letter to underline; setText dropped the key.
    m_last->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
}

QDate DownloadPanel::downDate() const
{
    return m_date->date();
}

void DownloadPanel::setDownDate(const QDate& date)
{
    m_date->setDate(date);
}

} // namespace tv::ui
