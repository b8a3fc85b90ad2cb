#include "ui/DesktopPrinters.h"

#include "page/PagePrinter.h"
#include "page/widgets/PagePrintJob.h"
#include "page/widgets/PrinterChoice.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tv::ui {

DesktopPrinters::DesktopPrinters() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    const page::PrinterChoice choice; // the system's default printer
    if (!choice.selected().isEmpty()) m_printer->setPrinterName(choice.selected());
}

DesktopPrinters::~DesktopPrinters() = default;

void DesktopPrinters::attach(page::PagePrinter& pages, QWidget* window)
{
    m_pages = &pages;
    m_window = window;
    if (!currentPrinter().isEmpty()) m_pages->setDevice(page::PrinterChoice::deviceOf(*m_printer));
}

bool DesktopPrinters::setUp(QWidget* parent)
{
    QPrintDialog dialog(m_printer.get(), parent);
    dialog.setObjectName(QStringLiteral("printerSetup"));
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    if (dialog.exec() != QDialog::Accepted) return false;
    // Later layouts measure on the chosen printer, as they will print on it.
    if (m_pages) m_pages->setDevice(page::PrinterChoice::deviceOf(*m_printer));
    return true;
}

QStringList DesktopPrinters::printerNames() const
{
    return page::PrinterChoice::available();
}

QString DesktopPrinters::currentPrinter() const
{
    return m_printer->outputFormat() == QPrinter::NativeFormat ? m_printer->printerName() : QString();
}

std::optional<page::PageDevice> DesktopPrinters::selectPrinter(const QString& name)
{
    if (!printerNames().contains(name)) return std::nullopt;
    m_printer->setPrinterName(name);
    return page::PrinterChoice::deviceOf(*m_printer);
}

QString DesktopPrinters::print(const page::PageDocument& document)
{
    if (m_printer->outputFormat() == QPrinter::NativeFormat && m_printer->printerName().isEmpty())
        return QStringLiteral("There is no printer installed on this computer.");
    // The reports' page printer may still have its document open; other documents (a message's
    // page) come finished.
    if (m_pages && &document == &m_pages->document()) return page::printDocument(*m_pages, *m_printer, m_window).error;
    // Shown over the window that asked (a modal mailbox), where its Cancel can be pressed.
    QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : m_window;
    return page::printDocument(document, *m_printer, over).error;
}

} // namespace tv::ui
