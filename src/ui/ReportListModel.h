// The report grid's model over the rows the report list loaded: eight columns in the grid's
// order, texts as the list shows them, the raw value for sorting, and printed rows coloured.
// It never queries: sorting and filtering happen in a proxy over the loaded rows.
#pragma once

#include "store/Connection.h"

#include <QAbstractTableModel>
#include <array>

namespace tv::ui {

class ReportListModel : public QAbstractTableModel {
public:
    /// The value a column sorts by (dates as dates, numbers as numbers).
    static constexpr int SortRole = Qt::UserRole;
    /// The row's index in the list's rows.
    static constexpr int ListRowRole = Qt::UserRole + 1;

    static const QColor kPrintedBackground;
    static const QColor kPrintedText;

    explicit ReportListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    /// Shows `rows` (which must stay alive until the next call); null empties the grid.
    void setRows(const store::Rows* rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static constexpr int kColumns = 8;
    const store::Rows* m_rows = nullptr;
    std::array<int, kColumns> m_source{};
    int m_printed = -1;
};

} // namespace tv::ui
