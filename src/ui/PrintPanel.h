// The print panel " Print and Export Results": one checkable entry per listed report (each
// carrying its report's key), "All" and "Selected", "Print Results" / "Export Results", and the
// export folder with its change behind the password.
#pragma once

#include "export/PrintRun.h"
#include "ui/FloatingPanel.h"

class QCheckBox;
class QLabel;
class QListWidget;

namespace tv::ui {

class PrintPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit PrintPanel(QWidget* parent);

    /// btSelPrintClick's refill: one unchecked entry per row, in list order.
    void fill(const std::vector<exports::PrintEntry>& entries);
    /// The entries with their check marks as the person left them.
    std::vector<exports::PrintEntry> entries() const;
    bool printResults() const;
    bool exportResults() const;
    void setExportPath(const QString& path);

signals:
    /// btPrintAllClick: `all` for "All", else the checked entries.
    void runRequested(bool all);
    /// btChangeExpDirClick
    void exportFolderChangeRequested();

private:
    QListWidget* m_list = nullptr;
    QCheckBox* m_print = nullptr;
    QCheckBox* m_export = nullptr;
    QLabel* m_exportPath = nullptr;
    std::vector<exports::PrintEntry> m_entries;
};

} // namespace tv::ui
