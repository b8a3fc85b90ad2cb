// A laboratory answer (the remote answer table) shown in a grid: chosen columns with their
// titles, dates in the US order, and row colours a panel decides from the row's values.
#pragma once

#include "remote/Rowset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <optional>

namespace tv::ui {

struct RowsetColumn {
    QString field;
    QString title;
    QColor text; ///< invalid: the grid's colour
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

struct RowColours {
    QColor background;
    QColor text;
};

class RowsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RowsetModel(QList<RowsetColumn> columns, QObject* parent);

    void setRows(remote::Rowset rows);
    void clear() { setRows({}); }
    const remote::Rowset& rows() const { return m_rows; }
    /// Colours a whole row; nothing keeps the grid's own.
    std::function<std::optional<RowColours>(const remote::Rowset&, int row)> rowColours;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// The answer's row of a grid row (the row itself; sorting happens in a proxy).
    static constexpr int RowRole = Qt::UserRole + 1;

private:
    QList<RowsetColumn> m_columns;
    remote::Rowset m_rows;
};

} // namespace tv::ui
