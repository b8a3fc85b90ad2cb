#include "ui/HeaderBar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tv::ui {

namespace {

/// The program's mark: a vane over a tally, drawn, so it stays sharp on any screen.
QPixmap logoPicture(qreal ratio)
{
    const QSize size(241, 64);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x4b, 0x73));
    p.drawRoundedRect(QRectF(4, 6, 52, 52), 10, 10);
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    QPainterPath vane;
    vane.moveTo(14, 44);
    vane.lineTo(30, 14);
    vane.lineTo(46, 44);
    vane.lineTo(30, 36);
    vane.closeSubpath();
    p.drawPath(vane);
    QFont title(QStringLiteral("Liberation Sans"), 17, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(0x2f, 0x4b, 0x73));
    p.drawText(QRectF(64, 4, 180, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tallyvane"));
    QFont sub(QStringLiteral("Liberation Sans"), 10);
    p.setFont(sub);
    p.setPen(QColor(0x5a, 0x6e, 0x8c));
    p.drawText(QRectF(64, 34, 180, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Results"));
    return pixmap;
}

QLabel* link(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

} // namespace

HeaderBar::HeaderBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("header"));
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("LMDNImage1"));
    m_logo->setPixmap(logoPicture(devicePixelRatioF()));
    m_logo->setToolTip(tr("Tallyvane Results"));
    m_logo->installEventFilter(this);

    auto* accountCaption = new QLabel(tr("Account"), this);
    accountCaption->setObjectName(QStringLiteral("lbAccount"));
    accountCaption->setStyleSheet(QStringLiteral("color: #5a6e8c;"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lbName"));
    m_name->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold; color: #2f4b73;"));
    m_webUrl = new QLabel(this);
    m_webUrl->setObjectName(QStringLiteral("lbWebURL"));
    m_webUrl->setStyleSheet(QStringLiteral("color: #5a6e8c;"));
    m_webUrl->hide();
    auto* account = new QVBoxLayout;
    account->setSpacing(0);
    account->addWidget(accountCaption);
    account->addWidget(m_name);
    account->addWidget(m_webUrl);

    m_url = link(QStringLiteral("url"), this);
    m_release = new QLabel(this);
    m_release->setObjectName(QStringLiteral("lbRelease"));
    auto* support = link(QStringLiteral("OvcURL1"), this);
    support->setText(QStringLiteral("<a href=\"https://www.tallyvane.example/orvalis_support.html\">Orvalis Systems "
                                    "Support</a>"));
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(m_url, 0, Qt::AlignRight);
    right->addWidget(m_release, 0, Qt::AlignRight);
    right->addWidget(support, 0, Qt::AlignRight);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 12, 4);
    layout->addWidget(m_logo);
    layout->addSpacing(24);
    layout->addLayout(account);
    layout->addStretch(1);
    layout->addLayout(right);
}

void HeaderBar::setIdentity(const QString& release, const QString& labName, const QString& web)
{
    m_release->setText(QStringLiteral("File Release : ") + release);
    m_name->setText(labName);
    const QString address = web.trimmed();
    const bool usable = !address.isEmpty() && address != QLatin1String("NO-VALUE");
    m_url->setText(usable
                       ? QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), address.toHtmlEscaped())
                       : QString());
}

bool HeaderBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_logo && event->type() == QEvent::MouseButtonDblClick) {
        emit logoDoubleClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tv::ui
