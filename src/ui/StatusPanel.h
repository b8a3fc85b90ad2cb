// The panel " Request Samples Status" (pnStatus): three search pages and the status grid,
// released rows silver, processed light green, waiting ones plain. Nothing is stored.
#pragma once

#include "status/SampleStatus.h"
#include "ui/FloatingPanel.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;

namespace tv::ui {

class RowsetModel;

class StatusPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent);

    /// btSampleStatusClick: the date reset to today, the grid emptied.
    void open(const QDate& today);
    status::StatusPage page() const;
    status::StatusInput input() const;
    void showRows(remote::Rowset rows);
    RowsetModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }

signals:
    void requestStatus(); ///< btReqStatusClick

private:
    QTabWidget* m_pages = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_labId = nullptr;
    QLineEdit* m_exLabId = nullptr;
    QLineEdit* m_pat = nullptr;
    QLineEdit* m_mat = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_grid = nullptr;
    RowsetModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
};

} // namespace tv::ui
