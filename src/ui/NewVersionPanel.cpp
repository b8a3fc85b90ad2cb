#include "ui/NewVersionPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::ui {

NewVersionPanel::NewVersionPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("NewVersion"), QStringLiteral(" New Version"), QString(), parent)
{
    auto* product = new QLabel(QStringLiteral("TallyvaneWeb"), this);
    product->setAlignment(Qt::AlignCenter);
    product->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #2f4b73;"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lbUpdate"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(340);
    m_text->setStyleSheet(QStringLiteral("color: #800000; font-size: 14px; padding: 8px;"));
    auto* update = new QPushButton(tr("&Download and Update"), this);
    update->setObjectName(QStringLiteral("btNewVersion"));
    update->setDefault(true);
    auto* later = new QPushButton(tr("Update &Later"), this);
    later->setObjectName(QStringLiteral("btDownCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(update);
    buttons->addWidget(later);
    body()->addWidget(product);
    body()->addWidget(m_text);
    body()->addLayout(buttons);
    setTabOrder(update, later);
    connect(update, &QPushButton::clicked, this, [this] {
        hide();
        emit updateRequested();
    });
    connect(later, &QPushButton::clicked, this, [this] {
        hide();
        emit laterRequested();
    });
    connect(this, &FloatingPanel::closedByMark, this, &NewVersionPanel::laterRequested);
}

void NewVersionPanel::offer(const QString& text)
{
    m_text->setText(text);
    showCentred();
}

} // namespace tv::ui
