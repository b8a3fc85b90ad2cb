// The print and export run over the listed reports and the single print of the current one. Each
// entry carries its report's LABID and GENERICCODE, so a run never reads them back from the entry's
// text. The first failure stops the run where it is: nothing after it is marked or counted
// (unless the run is told to go on past it). An unprinted report is printed only under its print
// claim (store/PrintClaim.h), so two programs on one store never both print it.
#pragma once

#include "store/Connection.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace tv::render {
class PrintOutlet;
class ReportRenderer;
} // namespace tv::render

namespace tv::store {
class ConfigStore;
}

namespace tv::exports {

struct PrintEntry {
    int labId = 0;
    QString genericCode;
    QString text; ///< what the panel shows
    bool checked = false;
};

/// One unchecked entry per row, in list order.
std::vector<PrintEntry> printEntries(const store::Rows& rows);

struct PrintRunOptions {
    bool all = false;  ///< "All": every entry, checked or not
    bool print = true; ///< "Print Results"
    bool exportResults = false;
    bool referenceMode = false;
    QString exportPath; ///< the HL7 folder
    QString appFolder;  ///< EXPORT.INI and REFERENCE live here
    QString extraFieldsInit;
    /// When set, each report is counted in this day's month as it is marked printed (one transaction),
    /// and the caller adds nothing at the end.
    QDate countDay;
    /// A report that fails is skipped (its claim dropped, its error kept) and the run goes on.
    bool keepGoing = false;
    /// Asked before each report; true ends the run there.
    std::function<bool()> stopRequested;
};

struct PrintRunResult {
    QString error;   ///< empty when the run went through
    int printed = 0; ///< the run count
    /// The files the export program put in place (or the reference HL7 texts).
    QSet<QString> hl7Files;
    int reportFiles = 0; ///< page pictures and value texts put in place
    /// The reports (LABID, GENERICCODE) exported while the export program wrote no file.
    std::vector<std::pair<int, QString>> notExported;
    int done = 0;         ///< reports that went through (printed, or exported without printing)
    int taken = 0;        ///< unprinted reports another program claimed or printed first: left to it
    QStringList failures; ///< with keepGoing: each failed report's error (`error` is the first)
    bool stopped = false; ///< stopRequested ended the run before its last report
};

class PrintRun {
public:
    PrintRun(store::Connection& db, render::ReportRenderer& renderer, render::PrintOutlet& outlet)
        : m_db(db), m_renderer(renderer), m_outlet(outlet)
    {
    }

    /// btPrintAllClick over `rows` (the report list). The month's counter is not touched.
    PrintRunResult run(const store::Rows& rows, const std::vector<PrintEntry>& entries, const PrintRunOptions& options);
    /// FlatButton2Click on row `row`, which the renderer already shows.
    PrintRunResult printOne(const store::Rows& rows, int row, const PrintRunOptions& options);

private:
    QString runRow(const store::Rows& rows, int row, const PrintRunOptions& options, PrintRunResult& result);
    /// Claims an unprinted report, runs it and drops the claim unless marking the report did.
    QString claimedRow(const store::Rows& rows, int row, const PrintRunOptions& options, PrintRunResult& result);
    QString referenceRow(const store::Rows& rows, int row, const PrintRunOptions& options, PrintRunResult& result);
    QString exportFiles(const store::Rows& rows, int row, const PrintRunOptions& options, int* written = nullptr);
    /// SET_PRINTED(_LC) when `mark`, and n added to countDay's counter, together or not at all.
    QString markAndCount(const store::Rows& rows, int row, const PrintRunOptions& options, bool mark, int n);
    QString markAndCountOnce(const store::Rows& rows, int row, const PrintRunOptions& options, bool mark, int n,
                             store::StoreFailure& failure);
    static constexpr int kConflictAttempts = 10;
    /// Once per print run object: temporaries a killed earlier run left in the run's folders.
    void removeStaleFiles(const PrintRunOptions& options);

    store::Connection& m_db;
    render::ReportRenderer& m_renderer;
    render::PrintOutlet& m_outlet;
    bool m_swept = false;
    bool m_claimed = false; ///< the current report's claim is held
};

/// AddToPrintCount: adds n (even 0) to PRINT.COUNT.<YYMM of today>; a value that is no number counts as 0.
store::StoreResult addToPrintCount(const store::ConfigStore& config, const QDate& today, int n);

} // namespace tv::exports
