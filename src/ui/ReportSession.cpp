#include "ui/ReportSession.h"

#include "app/Tdm.h"
#include "export/ExportProgramFile.h"
#include "intake/AccountSync.h"
#include "page/PagePrinter.h"
#include "render/PageScript.h"
#include "ui/ListLoader.h"

namespace tv::ui {

ReportSession::ReportSession(app::Tdm& tdm, render::PrintOutlet& outlet)
    : m_tdm(tdm), m_outlet(outlet), m_list(tdm.ibDB),
      m_renderer([&tdm](const QString& instruction, const QString& content) { tdm.ShowNotice(instruction, content); },
                 &outlet)
{
    m_renderer.setAppFolder(tdm.AppFolder);
    m_renderer.setConfigReader([&tdm](const QString& key) { return tdm.config.getConfig(key).text; });
    m_renderer.setOffsetTexts(tdm.XOffsetText, tdm.YOffsetText);
}

ListLoader& ReportSession::loader()
{
    if (!m_loader) m_loader = std::make_unique<ListLoader>(m_tdm.ibDB.location());
    return *m_loader;
}

ReportSession::~ReportSession() = default;

bool ReportSession::setUpEngines()
{
    m_tdm.ExtraFieldsInit = intake::readExtraFieldsInit(m_tdm.AppFolder);
    m_renderer.setExtraFieldsInit(m_tdm.ExtraFieldsInit);
    const render::PageScript script =
        render::getPageScript([this](const QString& key) { return m_tdm.GetConfigIni(key); });
    bool ok = true;
    if (!script.error.isEmpty()) {
        m_tdm.ShowNotice(QStringLiteral("The stored page script cannot be used"), script.error);
        ok = false;
    } else if (!script.text.trimmed().isEmpty()) {
        // A compile error has shown its "REPORT" notice; the list still works without previews.
        ok = m_renderer.setPageScript(script.text);
    }
    const exports::ExportProgramText program = exports::loadExportProgram(m_tdm.AppFolder);
    if (!program.error.isEmpty())
        m_tdm.ShowNotice(program.fromFile ? QStringLiteral("EXPORT.DAT cannot be read")
                                          : QStringLiteral("EXPORT.DAT cannot be saved"),
                         program.error);
    if (!program.text.isEmpty()) ok = m_renderer.setExportProgram(program.text) && ok;
    return ok;
}

bool ReportSession::openList(const std::function<bool(store::ReportList&)>& listing)
{
    m_lastListing = listing;
    return loader().run(m_list, listing);
}

bool ReportSession::reopenList()
{
    return m_lastListing && loader().run(m_list, m_lastListing);
}

void ReportSession::showListError()
{
    if (m_list.error() == store::ReportList::kLabIdNotice)
        m_tdm.ShowNotice(m_list.error(), QStringLiteral("Type the sample number as digits only, then press Enter."));
    else
        m_tdm.ShowNotice(QStringLiteral("The report list could not be read"), m_list.error());
}

bool ReportSession::renderRow(int row)
{
    const store::Rows& rows = m_list.rows();
    const auto emptyPreview = [this] {
        m_renderer.pagePrinter().beginDoc();
        m_renderer.pagePrinter().endDoc();
    };
    if (row < 0 || row >= int(rows.rows.size())) {
        emptyPreview();
        return true;
    }
    const store::ReportProgram program =
        m_list.program(rows.value(row, u"LABID").toInt(), rows.value(row, u"GENERICCODE").toString());
    if (!program.ok) {
        // The previous report must not stay on screen under this one's header.
        emptyPreview();
        m_tdm.ShowNotice(QStringLiteral("The report could not be read"), program.message);
        return false;
    }
    return m_renderer.rowChanged({program.code, !rows.value(row, u"PRINTED").isNull()});
}

bool ReportSession::switchReferenceMode()
{
    m_tdm.ReferenceMode = !m_list.referenceMode();
    m_renderer.setReferenceMode(m_tdm.ReferenceMode);
    const QDate today = m_tdm.today();
    m_list.setPickerDate(today);
    // The switch itself lists today's downloads; later reopenings list the same.
    m_lastListing = [today](store::ReportList& list) { return list.ListByBatchDate(today); };
    return loader().run(m_list, [today](store::ReportList& list) { return list.switchReferenceMode(today); });
}

void ReportSession::setOffsetTexts(const QString& x, const QString& y)
{
    m_tdm.XOffsetText = x;
    m_tdm.YOffsetText = y;
    m_renderer.setOffsetTexts(x, y);
}

int ReportSession::findRow(int labId, const QString& genericCode) const
{
    const store::Rows& rows = m_list.rows();
    for (int row = 0; row < int(rows.rows.size()); ++row)
        if (rows.value(row, u"LABID").toInt() == labId && rows.value(row, u"GENERICCODE").toString() == genericCode)
            return row;
    return -1;
}

} // namespace tv::ui
