// The system's printers for the windows: the printer chosen in the printer set-up dialog is used
// by every later print; each document goes out as one job with the page printer's progress window.
#pragma once

#include "render/PrintOutlet.h"

#include <memory>

class QPrinter;
class QWidget;

namespace tv::page {
class PagePrinter;
}

namespace tv::ui {

class DesktopPrinters : public render::PrintOutlet {
public:
    DesktopPrinters();
    ~DesktopPrinters() override;

    /// The page printer whose documents are printed, and the window the progress is shown over.
    void attach(page::PagePrinter& pages, QWidget* window);
    /// btSetupClick: Qt's print dialog on the current printer; false when cancelled.
    bool setUp(QWidget* parent);

    QStringList printerNames() const override;
    QString currentPrinter() const override;
    std::optional<page::PageDevice> selectPrinter(const QString& name) override;
    QString print(const page::PageDocument& document) override;

private:
    std::unique_ptr<QPrinter> m_printer;
    page::PagePrinter* m_pages = nullptr;
    QWidget* m_window = nullptr;
};

} // namespace tv::ui
