#include "ui/HelpWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace tv::ui {

HelpWindow::HelpWindow(const QList<HelpEntry>& entries, QWidget* parent) : QDialog(parent), m_entries(entries)
{
    setObjectName(QStringLiteral("TfHelp"));
    setWindowTitle(tr("Help Documents"));
    setStyleSheet(QStringLiteral("#TfHelp { background: white; }"));
    resize(1100, 760);

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setFixedHeight(94);
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral(
        "#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f3a5f, stop:1 #4f7cb3); }"));
    auto* heading = new QLabel(tr("Help Documents"), banner);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setStyleSheet(QStringLiteral("color: white; font-size: 20pt; font-weight: bold;"));
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(24, 0, 24, 0);
    bannerLayout->addWidget(heading);

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("Panel1"));
    column->setFixedWidth(201);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(6, 10, 6, 10);
    columnLayout->setSpacing(0);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    QWidget* previous = nullptr;
    for (int n = 1; n <= m_entries.size(); ++n) {
        auto* picture = new QToolButton(column);
        picture->setObjectName(QStringLiteral("i%1").arg(n));
        picture->setIcon(icon);
        picture->setIconSize(QSize(28, 28));
        picture->setAutoRaise(true);
        picture->setFocusPolicy(Qt::NoFocus);
        picture->setCursor(Qt::PointingHandCursor);
        auto* link = new QPushButton(m_entries[n - 1].caption, column);
        link->setObjectName(QStringLiteral("lb%1").arg(n));
        link->setToolTip(m_entries[n - 1].address);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: #808080; font-family: 'Times New "
                                           "Roman'; font-size: 10pt; border: none; }"
                                           "QPushButton:hover, QPushButton:focus { color: #ff0000; }"));
        connect(picture, &QToolButton::clicked, this, [this, n] { goToHelp(n); });
        connect(link, &QPushButton::clicked, this, [this, n] { goToHelp(n); });
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(picture);
        row->addWidget(link, 1);
        auto* holder = new QWidget(column);
        holder->setFixedHeight(40);
        holder->setLayout(row);
        row->setContentsMargins(0, 0, 0, 0);
        columnLayout->addWidget(holder);
        if (previous) setTabOrder(previous, link);
        previous = link;
    }
    columnLayout->addStretch(1);
    auto* close = new QPushButton(tr("&Close"), column);
    close->setObjectName(QStringLiteral("btClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    columnLayout->addWidget(close);
    if (previous) setTabOrder(previous, close);

    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("wb"));

    auto* lower = new QHBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(column);
    lower->addWidget(m_browser, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addLayout(lower, 1);
}

void HelpWindow::goToHelp(int n)
{
    if (n < 1 || n > m_entries.size()) return;
    m_browser->setUrl(QUrl::fromUserInput(m_entries[n - 1].address));
}

} // namespace tv::ui
