// The page "Print Preview": the page printer's preview at 95 %, a bar with "Print" and
// "Setup Image", and one tab per page of the report along the bottom.
#pragma once

#include <QWidget>

class QPushButton;
class QScrollArea;
class QTabBar;

namespace tv::page {
class PagePrinter;
class PagePreview;
} // namespace tv::page

namespace tv::ui {

class PreviewPage : public QWidget {
    Q_OBJECT
public:
    PreviewPage(page::PagePrinter& printer, QWidget* parent);

    /// One tab per page ("Page 1" ...), page 1 shown.
    void setPageTabs(const QStringList& tabs);
    page::PagePreview* preview() const { return m_preview; }

signals:
    void printRequested();       ///< FlatButton2Click
    void offsetPanelRequested(); ///< btSetOffsetClick

private:
    page::PagePreview* m_preview = nullptr;
    QScrollArea* m_scroll = nullptr;
    QTabBar* m_tabs = nullptr;
};

} // namespace tv::ui
