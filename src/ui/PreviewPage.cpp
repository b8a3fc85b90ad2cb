#include "ui/PreviewPage.h"

#include "page/widgets/PagePreview.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace tv::ui {

PreviewPage::PreviewPage(page::PagePrinter& printer, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPage"));
    auto* print = new QPushButton(tr("P&rint"), this);
    print->setObjectName(QStringLiteral("btPrintOne"));
    print->setToolTip(tr("Print this report (Ctrl+P)"));
    auto* offsets = new QPushButton(tr("Setup &Image"), this);
    offsets->setObjectName(QStringLiteral("btSetOffset"));
    offsets->setToolTip(tr("Shift the printed image"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(print);
    bar->addWidget(offsets);
    bar->addStretch(1);

    m_preview = new page::PagePreview(printer, this);
    m_preview->setObjectName(QStringLiteral("Page"));
    m_preview->setZoom(95);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    m_scroll->setWidget(m_preview);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidgetResizable(false);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setMinimumHeight(m_tabs->fontMetrics().height() + 14);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_tabs);

    setTabOrder(print, offsets);
    setTabOrder(offsets, m_scroll);
    setTabOrder(m_scroll, m_tabs);

    connect(print, &QPushButton::clicked, this, &PreviewPage::printRequested);
    connect(offsets, &QPushButton::clicked, this, &PreviewPage::offsetPanelRequested);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab < 0) return;
        m_preview->showPage(tab + 1); // TabSet1Change
        m_scroll->verticalScrollBar()->setValue(0);
    });
}

void PreviewPage::setPageTabs(const QStringList& tabs)
{
    {
        const QSignalBlocker quiet(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(m_tabs->count() - 1);
        for (const QString& tab : tabs)
            m_tabs->addTab(tab);
        m_tabs->setCurrentIndex(tabs.isEmpty() ? -1 : 0);
    }
    if (!tabs.isEmpty()) m_preview->showPage(1);
    m_preview->adjustSize();
    m_scroll->verticalScrollBar()->setValue(0);
}

} // namespace tv::ui
