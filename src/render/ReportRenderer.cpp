#include "render/ReportRenderer.h"

#include "page/PagePrinter.h"
#include "page/WmfReader.h"
#include "render/PrintOutlet.h"
#include "render/PrnPage.h"
#include "render/ReferencePages.h"
#include "script/ScriptEngine.h"
#include "text/Cp1252.h"

#include <QDir>
#include <QSaveFile>
#include <QScopeGuard>

namespace tv::render {

namespace {

bool callsInit(const QString& program)
{
    return program.toUpper().contains(QLatin1String(" INIT()"));
}

// The texts a failing line may belong to, as error reports name them.
const QString kPageScript = QStringLiteral("page script");
const QString kReportProgram = QStringLiteral("report program");
const QString kExportProgram = QStringLiteral("export program");

QString shownFolder(const QString& folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

script::FileAccess reportFileAccess(const QString& appFolder)
{
    if (appFolder.isEmpty())
        return script::FileAccess::confined(
            {}, {}, QStringLiteral("page scripts and report programs may read and write no files here"));
    return script::FileAccess::confined(
        {appFolder}, {},
        QStringLiteral("page scripts and report programs may read files only inside the installation folder %1 "
                       "and write none")
            .arg(shownFolder(appFolder)));
}

script::FileAccess exportFileAccess(const QString& appFolder, const QStringList& exportFolders)
{
    QStringList shown;
    for (const QString& folder : exportFolders)
        if (!folder.isEmpty()) shown.append(shownFolder(folder));
    const QString reads = appFolder.isEmpty()
                              ? QString()
                              : QStringLiteral(" and inside the installation folder %1").arg(shownFolder(appFolder));
    const QString rule =
        shown.isEmpty()
            ? QStringLiteral("export programs may write files only inside the export folder of a print run, and read "
                             "them there%1")
                  .arg(reads)
            : QStringLiteral("export programs may write files only inside the export folder %1, and read them there%2")
                  .arg(shown.join(QLatin1String(", ")), reads);
    return script::FileAccess::confined({appFolder}, exportFolders, rule);
}

/// Lines as the engine counts them: CR LF, CR and LF each end one.
int lineCount(const QString& text)
{
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        if (text[i] == u'\r' || text[i] == u'\n') ++lines;
    }
    return lines;
}

} // namespace

QString ReportRenderer::failurePlaceOf(const script::ErrorInfo& error) const
{
    if (error.line <= 0) return {};
    QString name = error.sourceName;
    int line = error.line;
    // The report program runs behind the extra fields' lines: count lines as its author does.
    if (name == kReportProgram) {
        const int prefix = lineCount(m_extraFieldsInit);
        if (line <= prefix)
            name = QStringLiteral("extra fields");
        else
            line -= prefix;
    }
    const QString text = error.sourceLine.trimmed();
    if (name.isEmpty()) return QStringLiteral("Line %1: %2").arg(line).arg(text);
    name[0] = name[0].toUpper();
    return QStringLiteral("%1, line %2: %3").arg(name).arg(line).arg(text);
}

ReportRenderer::ReportRenderer(NoticeFunction notice, PrintOutlet* outlet)
    : m_notice(std::move(notice)), m_printer(std::make_unique<page::PagePrinter>()),
      m_report(std::make_unique<script::ScriptEngine>()), m_export(std::make_unique<script::ScriptEngine>())
{
    if (!outlet) {
        m_ownOutlet = std::make_unique<NoPrinters>();
        outlet = m_ownOutlet.get();
    }
    const auto handler = [this](const char* prefix) {
        return [this, prefix](const script::ErrorInfo& error) {
            // A failure inside a nested OnNewPage() also fails the call that opened the page:
            // the user hears about the first one only.
            if (m_stepFailed) return;
            m_stepFailed = true;
            m_failure = error.description;
            m_failurePlace = failurePlaceOf(error);
            notify(QLatin1String(prefix) + error.description,
                   m_failurePlace.isEmpty() ? error.source : error.source + QLatin1Char('\n') + m_failurePlace);
        };
    };
    updateFileAccess();
    m_report->setErrorHandler(handler("REPORT "));
    m_export->setErrorHandler(handler("EXPORT "));
    auto* prnPage = new PrnPage(*m_printer, *outlet);
    m_prnPage = prnPage;
    m_report->addObject(QStringLiteral("PRN_PAGE"), script::Ref<script::ScriptObject>(prnPage), true);
    m_printer->setNewPageHandler([this] { onNewPage(); });
}

ReportRenderer::~ReportRenderer() = default;

void ReportRenderer::notify(const QString& instruction, const QString& content) const
{
    if (m_notice) m_notice(instruction, content);
}

bool ReportRenderer::setPageScript(const QString& text)
{
    m_pageScript = text;
    m_stepFailed = false;
    m_failurePlace.clear();
    return m_report->addCode(text, kPageScript);
}

bool ReportRenderer::setExportProgram(const QString& text)
{
    m_exportProgram = text;
    m_stepFailed = false;
    m_failurePlace.clear();
    return m_export->addCode(text, kExportProgram);
}

void ReportRenderer::setAppFolder(const QString& folder)
{
    m_appFolder = folder;
    updateFileAccess();
}

void ReportRenderer::setExportFolders(const QStringList& folders)
{
    m_exportFolders = folders;
    updateFileAccess();
}

void ReportRenderer::updateFileAccess()
{
    m_report->setFileAccess(reportFileAccess(m_appFolder));
    m_export->setFileAccess(exportFileAccess(m_appFolder, m_exportFolders));
}

void ReportRenderer::setOffsetTexts(const QString& x, const QString& y)
{
    m_xOffsetText = x;
    m_yOffsetText = y;
}

bool ReportRenderer::run(script::ScriptEngine& engine, const QString& statement, const QString& name)
{
    if (m_depth == 0) {
        m_stepFailed = false;
        m_failurePlace.clear();
    }
    ++m_depth;
    // The report program's text runs in the export engine with the report engine's rights.
    std::optional<script::FileAccess> exportAccess;
    if (&engine == m_export.get() && name == kReportProgram) {
        exportAccess = engine.fileAccess();
        engine.setFileAccess(m_report->fileAccess());
    }
    const bool ok = engine.executeStatement(statement, name);
    if (exportAccess) engine.setFileAccess(*std::move(exportAccess));
    --m_depth;
    // A document left open by a failed drawing would refuse the next report's margins.
    if (!ok && m_depth == 0 && m_printer->isPrinting()) m_printer->endDoc();
    return ok;
}

bool ReportRenderer::runReportStatement(const QString& statement)
{
    return run(*m_report, statement);
}

bool ReportRenderer::runExportStatement(const QString& statement)
{
    return run(*m_export, statement);
}

void ReportRenderer::onNewPage()
{
    if (m_referenceMode || m_depth == 0) return;
    if (!run(*m_report, QStringLiteral("OnNewPage()"))) m_prnPage->failCurrentCall(m_failure);
}

bool ReportRenderer::rowChanged(const ReportRow& row)
{
    if (m_referenceMode) return renderReferenceReport(row.code);
    const QString program = m_extraFieldsInit + QLatin1String("\r\n") + row.code;
    return run(*m_report, QLatin1String("xOffSet=") + m_xOffsetText) &&
           run(*m_report, QLatin1String("yOffSet=") + m_yOffsetText) &&
           (!callsInit(m_pageScript) || run(*m_report, QStringLiteral("Init()"))) &&
           run(*m_report, program, kReportProgram) &&
           (!callsInit(m_exportProgram) || run(*m_export, QStringLiteral("Init()"))) &&
           run(*m_export, program, kReportProgram) &&
           run(*m_report, row.printed ? QStringLiteral("main(vbTrue)") : QStringLiteral("main(vbFalse)"));
}

QStringList ReportRenderer::pageTabs() const
{
    QStringList tabs;
    for (int page = 1; page <= m_printer->pageCount(); ++page)
        tabs.append(QStringLiteral("Page %1").arg(page));
    return tabs;
}

double ReportRenderer::referenceOffset(const char* key) const
{
    bool ok = false;
    const int sixteenths = m_config ? m_config(QLatin1String(key)).trimmed().toInt(&ok) : 0;
    return ok ? sixteenths / 16.0 : 0.0;
}

bool ReportRenderer::renderReferenceReport(const QString& text)
{
    // Pictures are drawn by the system itself: the page script's OnNewPage() must not run.
    const bool referenceMode = std::exchange(m_referenceMode, true);
    const auto restore = qScopeGuard([&] { m_referenceMode = referenceMode; });
    if (text.size() < kShortestReferenceText) {
        m_printer->beginDoc();
        m_printer->endDoc();
        return true;
    }
    const double xo = referenceOffset("PRINT.XOFFSET.LC");
    const double yo = referenceOffset("PRINT.YOFFSET.LC");
    const QStringList pages = splitReferencePages(text);
    for (int k = 0; k < pages.size(); ++k) {
        if (const QString error = savePageText(QStringLiteral("P%1.txt").arg(k), pages[k]); !error.isEmpty()) {
            notify(QStringLiteral("The report's pages could not be saved"), error);
            return false;
        }
    }
    m_printer->beginDoc();
    bool ok = true;
    for (int k = 0; k < pages.size() && ok; ++k) {
        if (k > 0) m_printer->newPage();
        ok = drawReferencePage(pages[k], k, xo, yo);
    }
    m_printer->endDoc();
    return ok;
}

bool ReportRenderer::drawReferencePage(const QString& pageText, int k, double xo, double yo)
{
    QString error = decodePagePicture(pageText, k);
    std::shared_ptr<const page::WmfPicture> picture;
    if (error.isEmpty()) {
        page::WmfReadResult read = page::readWmfFile(QDir(m_appFolder).filePath(QStringLiteral("p%1.wmf").arg(k)));
        picture = read.picture;
        error = read.error;
    }
    if (!picture) {
        notify(QStringLiteral("Page %1 of the report cannot be shown").arg(k + 1), error);
        return false;
    }
    const page::PageDevice& device = m_printer->device();
    const QPoint topLeft(device.lx(xo + 0.25), device.ly(yo + 0.25));
    const QPoint bottomRight(device.lx(xo + 8.2), device.ly(yo + 10.35));
    m_printer->canvas().drawPicture(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())),
                                    picture);
    return true;
}

QString ReportRenderer::decodePagePicture(const QString& pageText, int k) const
{
    const auto bytes = decodePageText(pageText);
    if (!bytes) return QStringLiteral("The page picture is not Base64 text.");
    return saveFile(QStringLiteral("p%1.wmf").arg(k), *bytes);
}

QString ReportRenderer::savePageText(const QString& name, const QString& text) const
{
    return saveFile(name, text::toCp1252(text));
}

QString ReportRenderer::saveFile(const QString& name, const QByteArray& bytes) const
{
    QSaveFile file(QDir(m_appFolder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
    return {};
}

} // namespace tv::render
