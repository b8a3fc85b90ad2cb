#include "ui/SearchPanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::ui {

SearchPanel::SearchPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("Panel5"), QStringLiteral(" Search"), QStringLiteral("Label21"), parent)
{
    auto* form = new QFormLayout;
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("wdate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    m_dateType = new QComboBox(this);
    m_dateType->setObjectName(QStringLiteral("cb1"));
    m_dateType->addItems({QStringLiteral("by Download Date"), QStringLiteral("by Working Date")});
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("cbFilter"));
    m_filter->addItems({QStringLiteral("ALL"), QStringLiteral("PRINTED"), QStringLiteral("NON PRINTED")});
    form->addRow(tr("&Date:"), m_date);
    form->addRow(tr("&Type:"), m_dateType);
    form->addRow(tr("&Filter Reports:"), m_filter);
    body()->addLayout(form);

    auto* list = new QPushButton(tr("&List Reports"), this);
    list->setObjectName(QStringLiteral("btList"));
    list->setDefault(true);
    body()->addWidget(list, 0, Qt::AlignRight);

    connect(this, &FloatingPanel::closedByMark, this, &SearchPanel::listRequested);
    connect(list, &QPushButton::clicked, this, [this] {
        hide();
        emit listRequested();
    });
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { emit filterChanged(filter()); });
    setTabOrder(m_date, m_dateType);
    setTabOrder(m_dateType, m_filter);
    setTabOrder(m_filter, list);
}

QDate SearchPanel::date() const
{
    return m_date->date();
}

void SearchPanel::setDate(const QDate& date)
{
    m_date->setDate(date);
}

bool SearchPanel::byDownloadDate() const
{
    return m_dateType->currentText().contains(QLatin1String("Down"));
}

store::PrintedFilter SearchPanel::filter() const
{
    switch (m_filter->currentIndex()) {
    case 1:
        return store::PrintedFilter::Printed;
    case 2:
        return store::PrintedFilter::NonPrinted;
    default:
        return store::PrintedFilter::All;
    }
}

void SearchPanel::resetFilter()
{
    m_filter->setCurrentIndex(0);
}

} // namespace tv::ui
