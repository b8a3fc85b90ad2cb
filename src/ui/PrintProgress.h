// A print and export run that keeps the window alive: one report per turn of the event loop,
// a progress window with Cancel, and a stop between two reports when cancelled. What was
// printed before the stop is marked (by the run) and counted; nothing after it is touched.
#pragma once

#include "export/PrintRun.h"

#include <QObject>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace tv::ui {

struct PrintProgressResult {
    QString error;          ///< the failure that stopped the run, empty otherwise
    int printed = 0;        ///< the run count so far
    bool cancelled = false; ///< stopped by Cancel between two reports
    int done = 0;           ///< reports processed
};

class PrintProgress : public QObject {
    Q_OBJECT
public:
    /// The run works on `rows` and the entries to process (already chosen: checked, or all).
    PrintProgress(exports::PrintRun& run, const store::Rows& rows, std::vector<exports::PrintEntry> chosen,
                  exports::PrintRunOptions options, QWidget* window);
    ~PrintProgress() override;

    /// Starts; `finished` comes when the run ended, failed or was cancelled.
    void start();
    void cancel() { m_cancelled = true; }
    QProgressDialog* dialog() const;

signals:
    void finished(const tv::ui::PrintProgressResult& result);
    /// About to process entry `index` (tests use it to act between two reports).
    void reportStarting(int index);

private:
    void step();
    void finish();

    exports::PrintRun& m_run;
    const store::Rows& m_rows;
    std::vector<exports::PrintEntry> m_chosen;
    exports::PrintRunOptions m_options;
    QPointer<QProgressDialog> m_dialog;
    PrintProgressResult m_result;
    size_t m_next = 0;
    bool m_cancelled = false;
};

} // namespace tv::ui
