// Reads report lists on a thread of its own, over a connection of its own, so that the window keeps
// painting while a large day loads (100,000 reports take seconds). The caller waits in a local event
// loop that leaves the person's input queued: nothing they do runs in the middle of a listing.
#pragma once

#include "store/ReportList.h"

#include <functional>
#include <memory>

namespace tv::ui {

using Listing = std::function<bool(store::ReportList&)>;

class ListLoader {
public:
    /// `location`: the store the window's list reads, opened again for the loader's thread.
    explicit ListLoader(const QString& location);
    ~ListLoader();
    ListLoader(const ListLoader&) = delete;
    ListLoader& operator=(const ListLoader&) = delete;

    /// Runs `listing` on a list set as `target` is, then gives `target` the outcome. Runs on `target`
    /// itself when the store cannot be opened a second time. A listing overtaken by a later one while
    /// it waited leaves `target` to the later one.
    bool run(store::ReportList& target, const Listing& listing);

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
    unsigned m_serial = 0;
};

} // namespace tv::ui
