// What the main window works on: the report list, the current row, and the renderer whose page
// printer the preview shows, set up as the program sets up its engines (page script, export
// program, extra fields, offsets). The window calls these operations and shows their results.
#pragma once

#include "render/ReportRenderer.h"
#include "store/ReportList.h"

#include <functional>
#include <memory>

namespace tv::app {
class Tdm;
}
namespace tv::render {
class PrintOutlet;
}

namespace tv::ui {

class ListLoader;

class ReportSession {
public:
    /// `outlet` must outlive the session; notices go to the data module's notice window.
    ReportSession(app::Tdm& tdm, render::PrintOutlet& outlet);
    ~ReportSession();

    /// GetPageScript and the export program into the engines; a failure has shown its notice.
    bool setUpEngines();

    app::Tdm& tdm() { return m_tdm; }
    store::ReportList& list() { return m_list; }
    render::ReportRenderer& renderer() { return m_renderer; }
    render::PrintOutlet& outlet() { return m_outlet; }

    /// Runs a listing (off the window thread, the window painting meanwhile) and remembers it, so
    /// the same list can be read again after a print run.
    bool openList(const std::function<bool(store::ReportList&)>& listing);
    /// The last listing again (fresh PRINTED values); false when nothing was listed yet.
    bool reopenList();
    /// The list's error as a notice; used after a listing failed.
    void showListError();

    /// dsRep1DataChange on `row` of the list (-1: nothing current, the preview is emptied).
    bool renderRow(int row);
    /// Switches the mode in the list and the renderer and lists today's downloads of the new channel.
    bool switchReferenceMode();
    /// Offsets as the report programs receive them; stored by the offsets panel.
    void setOffsetTexts(const QString& x, const QString& y);

    /// The list row whose LABID and GENERICCODE are these, or -1.
    int findRow(int labId, const QString& genericCode) const;

private:
    ListLoader& loader();

    app::Tdm& m_tdm;
    render::PrintOutlet& m_outlet;
    store::ReportList m_list;
    render::ReportRenderer m_renderer;
    std::function<bool(store::ReportList&)> m_lastListing;
    std::unique_ptr<ListLoader> m_loader;
};

} // namespace tv::ui
