// The panel " Request Copy" (pnRequest): searches the laboratory's reports by working date,
// identifier or name, shows the answer, and adds the chosen report to the store under the
// request's batch. The main window runs the searches and the adding.
#pragma once

#include "intake/CopySearch.h"
#include "ui/FloatingPanel.h"

#include <QDateTime>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace tv::ui {

class RowsetModel;

class CopyPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit CopyPanel(QWidget* parent);

    /// A new copy request: its batch stamp is named in the panel.
    void open(const QDateTime& batch, const QDate& today);
    intake::CopySearchKind kind() const;
    /// The active page's search value; nothing when the name page lacks a complete form.
    std::optional<QString> searchValue() const;
    RowsetModel* model() const { return m_model; }
    /// The answer's row chosen in the grid, or -1.
    int chosenRow() const;
    QTableView* grid() const { return m_grid; }

signals:
    void searchRequested(); ///< btRequestCopyClick
    void getRequested();    ///< btGetCopyClick

private:
    QTabWidget* m_pages = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_labId = nullptr;
    QLineEdit* m_last1 = nullptr;
    QLineEdit* m_last2 = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_batch = nullptr;
    QTableView* m_grid = nullptr;
    RowsetModel* m_model = nullptr;
};

} // namespace tv::ui
