#include "export/PdfFileOutlet.h"

#include "export/FileNamePart.h"
#include "page/PagePlayer.h"
#include "text/WholeFile.h"

#include <QDir>

namespace tv::exports {

namespace {

const QString kPrinterName = QStringLiteral("PDF files");

} // namespace

PdfFileOutlet::PdfFileOutlet(QString folder) : m_folder(std::move(folder))
{
    text::removeStaleTemporaries(m_folder);
}

QStringList PdfFileOutlet::printerNames() const
{
    return {kPrinterName};
}

QString PdfFileOutlet::currentPrinter() const
{
    return kPrinterName;
}

std::optional<page::PageDevice> PdfFileOutlet::selectPrinter(const QString& name)
{
    return name == kPrinterName ? std::optional(page::PageDevice::fallback()) : std::nullopt;
}

void PdfFileOutlet::reportStarting(int labId, const QString& genericCode)
{
    m_named = true;
    m_labId = labId;
    m_genericCode = genericCode;
    m_jobs = 0;
}

QString PdfFileOutlet::fileName(int labId, const QString& genericCode, int job)
{
    const QString suffix = job > 1 ? QStringLiteral("-%1").arg(job) : QString();
    return QStringLiteral("%1_%2%3.pdf").arg(labId).arg(fileNamePart(genericCode), suffix);
}

QString PdfFileOutlet::print(const page::PageDocument& document)
{
    if (!m_named) return QStringLiteral("No report has been named for the PDF file.");
    const QString path = QDir(m_folder).filePath(fileName(m_labId, m_genericCode, m_jobs + 1));
    if (const QString error = page::saveDocumentPdf(document, path); !error.isEmpty()) return error;
    ++m_jobs;
    m_written.append(path);
    return {};
}

} // namespace tv::exports
