// The page "Patient List": the two search fields, the report grid over a sort/filter proxy with
// its in-memory filter and record count, and the batch tabs along the bottom. It shows what the
// list loaded and says what the person asked for; the main window runs the listings.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabBar;
class QTableView;

namespace tv::store {
struct Rows;
}

namespace tv::ui {

class ReportListModel;

class PatientListPage : public QWidget {
    Q_OBJECT
public:
    explicit PatientListPage(QWidget* parent);

    /// Shows freshly loaded rows and tabs; the grid's sort order and filter stay.
    void showRows(const store::Rows* rows, const QStringList& tabs);
    /// Marks the batch tab that was listed, without listing it again.
    void setCurrentTab(int tab);
    /// The list row shown current in the grid, or -1.
    int currentListRow() const;
    /// Makes list row `row` current (nothing when it is filtered out).
    void selectListRow(int row);
    /// The grid in list order would be; the number of rows the grid shows (after the filter).
    int shownRowCount() const;

    QTableView* grid() const { return m_grid; }
    QLineEdit* labIdField() const { return m_labId; }
    QLineEdit* nameField() const { return m_name; }

signals:
    void labIdSearch(const QString& typed); ///< Edit2KeyPress, Enter
    void nameSearch(const QString& typed);  ///< Edit1KeyPress, Enter
    void searchPanelRequested();            ///< btFindClick
    void printCurrentRequested();           ///< FlatButton2Click
    void currentRowChanged(int listRow);    ///< dsRep1DataChange; -1 when nothing is current
    void batchChosen(int tab);              ///< tBatchsChange
    void openRequested();                   ///< Enter or a double click on a row

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCount();

    QLineEdit* m_labId = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_filter = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_grid = nullptr;
    QTabBar* m_tabs = nullptr;
    ReportListModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    int m_lastRow = -2;
    bool m_refilling = false;
};

} // namespace tv::ui
