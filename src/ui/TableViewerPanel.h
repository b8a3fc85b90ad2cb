// The hidden panel " Tables View": the raw rows of one local table or view, read-only, and
// "Save Table" writing them as rowset XML. Only the store's own tables and views are read.
#pragma once

#include "ui/FloatingPanel.h"
#include "ui/StoreTableReader.h"

#include <functional>

class QComboBox;
class QLabel;
class QTableView;

namespace tv::store {
class Connection;
}

namespace tv::ui {

class RowsetTableModel;

class TableViewerPanel : public FloatingPanel {
    Q_OBJECT
public:
    TableViewerPanel(store::Connection& db, QWidget* parent);

    /// Asks for the folder "Save Table" writes to; empty when the person cancels.
    std::function<QString()> chooseFolder;

    /// cbTablesChange: reads the named table; a refused name empties the grid and says why.
    void showTable(const QString& typed);
    /// btSaveTableClick into `folder`: "<TABLE>.XML"; an error or empty.
    QString saveTable(const QString& folder);
    /// Label25Click: forget the rows.
    void clear();

    const StoreTable& table() const { return m_table; }

private:
    store::Connection& m_db;
    QComboBox* m_tables = nullptr;
    QLabel* m_message = nullptr;
    QTableView* m_grid = nullptr;
    RowsetTableModel* m_model = nullptr;
    StoreTable m_table;
};

} // namespace tv::ui
