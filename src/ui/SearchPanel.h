// The search panel " Search": the list date, which date it means (working or download date) and
// the printed filter. Closing it lists the chosen day; Enter or "List Reports" does the same.
#pragma once

#include "store/ReportListSql.h"
#include "ui/FloatingPanel.h"

class QComboBox;
class QDateEdit;

namespace tv::ui {

class SearchPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit SearchPanel(QWidget* parent);

    QDate date() const;
    void setDate(const QDate& date);
    bool byDownloadDate() const;
    store::PrintedFilter filter() const;
    /// Searches reset the filter to "ALL".
    void resetFilter();

signals:
    /// Label21Click: the panel is hidden; list by the chosen date and date type.
    void listRequested();
    /// cbFilterChange
    void filterChanged(store::PrintedFilter filter);

private:
    QDateEdit* m_date = nullptr;
    QComboBox* m_dateType = nullptr;
    QComboBox* m_filter = nullptr;
};

} // namespace tv::ui
