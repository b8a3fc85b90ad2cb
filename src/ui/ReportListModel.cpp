#include "ui/ReportListModel.h"

#include <QColor>
#include <QDate>
#include <QLocale>

namespace tv::ui {

namespace {

struct Column {
    const char16_t* name;
    const char* title;
};

const Column kGridColumns[] = {
    {u"WDATE", "WDate"},           {u"LABID", "LABID"}, {u"NAME", "Patient's Name"}, {u"GENERICCODE", "Code"},
    {u"DESCRIPTION", "Procedure"}, {u"SEX", "Sex"},     {u"bdate2", "BDate"},        {u"AGEY", "Age"}};

QString displayText(const QVariant& value)
{
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::QDate) {
        static const QLocale english(QLocale::English);
        return english.toString(value.toDate(), QStringLiteral("MMM/dd/yyyy"));
    }
    return value.toString();
}

} // namespace

const QColor ReportListModel::kPrintedBackground(223, 223, 255);
const QColor ReportListModel::kPrintedText(0, 0, 128);

void ReportListModel::setRows(const store::Rows* rows)
{
    beginResetModel();
    m_rows = rows;
    if (m_rows) {
        for (int c = 0; c < kColumns; ++c)
            m_source[c] = m_rows->columnIndex(kGridColumns[c].name);
        m_printed = m_rows->columnIndex(u"PRINTED");
    }
    endResetModel();
}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_rows ? 0 : int(m_rows->rows.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!m_rows || !index.isValid()) return {};
    const QVariantList& row = m_rows->rows.at(index.row());
    const int source = m_source[index.column()];
    const bool printed = m_printed >= 0 && !row.at(m_printed).isNull();
    switch (role) {
    case Qt::DisplayRole:
        return source < 0 ? QVariant() : displayText(row.at(source));
    case SortRole:
        return source < 0 ? QVariant() : row.at(source);
    case ListRowRole:
        return index.row();
    case Qt::BackgroundRole:
        return printed ? QVariant(kPrintedBackground) : QVariant();
    case Qt::ForegroundRole:
        return printed ? QVariant(kPrintedText) : QVariant();
    default:
        return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < kColumns ? QString::fromLatin1(kGridColumns[section].title) : QVariant();
}

} // namespace tv::ui
