#include "ui/RowsetModel.h"

#include <QDate>
#include <QDateTime>

namespace tv::ui {

RowsetModel::RowsetModel(QList<RowsetColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RowsetModel::setRows(remote::Rowset rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int RowsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rows.size()) return {};
    const RowsetColumn& column = m_columns.at(index.column());
    const QVariant value = m_rows.value(index.row(), column.field);
    switch (role) {
    case Qt::DisplayRole:
        if (value.typeId() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime moment = value.toDateTime();
            return moment.time() == QTime(0, 0) ? moment.toString(QStringLiteral("MM/dd/yyyy"))
                                                : moment.toString(QStringLiteral("MM/dd/yyyy hh:mm AP"));
        }
        return value.toString();
    case Qt::EditRole: // sorting: dates and numbers as themselves
        return value;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.align);
    case Qt::BackgroundRole:
        if (rowColours)
            if (const std::optional<RowColours> colours = rowColours(m_rows, index.row())) return colours->background;
        return {};
    case Qt::ForegroundRole:
        if (rowColours)
            if (const std::optional<RowColours> colours = rowColours(m_rows, index.row())) return colours->text;
        return column.text.isValid() ? QVariant(column.text) : QVariant();
    case RowRole:
        return index.row();
    default:
        return {};
    }
}

QVariant RowsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns.at(section).title;
    if (role == Qt::ForegroundRole) return QColor(0x80, 0, 0);
    return {};
}

} // namespace tv::ui
