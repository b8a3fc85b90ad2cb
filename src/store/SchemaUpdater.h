// Brings a store up to date at every start: each step looks up, one by one, the objects its
// script creates and creates those the catalogue lacks, so a store that lost one object of a
// group (or whose earlier update stopped part-way) gets it back at the next start.
// It works on a connection of its own, open only while a step runs.
#pragma once

#include "store/Connection.h"

#include <QStringList>

namespace tv::store {

class SchemaUpdater {
public:
    explicit SchemaUpdater(QString location) : m_location(std::move(location)) {}

    static constexpr int kLastStep = 4;

    /// Step 1 adds EXTERNAL_REPORT_LC with its indexes, trigger and two procedures; step 2 adds
    /// GET_TODAY_BATCHS_LC and SET_PRINTED_LC; step 3 adds REPORT_HISTORY and the triggers that
    /// remove a report's history with the report; step 4 adds REPORT_CLAIM, the print claims. A
    /// procedure found with other parameters than the step's is reported, never replaced. A failure
    /// names the object; what was created before it stays, and the next run creates the rest.
    StoreResult runUpdateStep(int step);
    /// Every step in order, up to the first that fails.
    StoreResult runAllSteps();
    /// True once a step has created an object.
    bool updated() const { return !m_created.isEmpty(); }
    /// "table EXTERNAL_REPORT_LC", "procedure SET_PRINTED_LC", … in the order they were created.
    const QStringList& created() const { return m_created; }

private:
    QString m_location;
    QStringList m_created;
};

} // namespace tv::store
