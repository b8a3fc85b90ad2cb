#include "ui/TableViewerPanel.h"

#include "export/ReportFiles.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tv::ui {

/// The rows of a rowset, read-only.
class RowsetTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRowset(const remote::Rowset* rowset)
    {
        beginResetModel();
        m_rowset = rowset;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_rowset ? 0 : int(m_rowset->rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_rowset ? 0 : int(m_rowset->fields.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_rowset || role != Qt::DisplayRole) return {};
        const QVariant& value = m_rowset->rows.at(index.row()).at(index.column());
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("(%1 bytes)").arg(value.toByteArray().size());
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        if (value.typeId() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
        // Long texts (report programs) would make rows pages high: show their first line.
        const QString text = value.toString();
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        return end < 0 ? text : text.left(end).trimmed() + QStringLiteral(" ...");
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && m_rowset && section < m_rowset->fields.size())
            return m_rowset->fields.at(section).name;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const remote::Rowset* m_rowset = nullptr;
};

TableViewerPanel::TableViewerPanel(store::Connection& db, QWidget* parent)
    : FloatingPanel(QStringLiteral("pnTables"), QStringLiteral(" Tables View"), QStringLiteral("Label25"), parent),
      m_db(db)
{
    m_tables = new QComboBox(this);
    m_tables->setObjectName(QStringLiteral("cbTables"));
    m_tables->setEditable(true);
    m_tables->setInsertPolicy(QComboBox::NoInsert);
    m_tables->addItems({QStringLiteral("CONFIG"), QStringLiteral("EXTERNAL_REPORT"), QStringLiteral("MESSAGES")});
    m_tables->setCurrentText(QStringLiteral("CONFIG"));
    m_tables->setMinimumWidth(220);
    auto* tablesLabel = new QLabel(tr("T&able:"), this);
    tablesLabel->setBuddy(m_tables);
    auto* save = new QPushButton(tr("Save &Table..."), this);
    save->setObjectName(QStringLiteral("btSaveTable"));
    auto* top = new QHBoxLayout;
    top->addWidget(tablesLabel);
    top->addWidget(m_tables);
    top->addWidget(save);
    top->addStretch(1);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbTableMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #a00000;"));

    m_model = new RowsetTableModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setMinimumSize(720, 320);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);

    body()->addLayout(top);
    body()->addWidget(m_message);
    body()->addWidget(m_grid, 1);
    setTabOrder(m_tables, save);
    setTabOrder(save, m_grid);

    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Export Directory"), QString());
    };
    connect(this, &FloatingPanel::closedByMark, this, &TableViewerPanel::clear);
    connect(m_tables, &QComboBox::currentTextChanged, this, &TableViewerPanel::showTable);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString folder = chooseFolder ? chooseFolder() : QString();
        if (folder.isEmpty()) return;
        if (const QString error = saveTable(folder); !error.isEmpty()) m_message->setText(error);
    });
}

void TableViewerPanel::showTable(const QString& typed)
{
    m_model->setRowset(nullptr);
    m_table = readStoreTable(m_db, typed);
    m_model->setRowset(m_table.ok ? &m_table.rowset : nullptr);
    m_message->setText(m_table.ok ? tr("%1: %2 rows").arg(m_table.name).arg(m_table.rowset.rows.size())
                                  : m_table.message);
    m_message->setStyleSheet(m_table.ok ? QStringLiteral("color: #2f4b73;") : QStringLiteral("color: #a00000;"));
}

QString TableViewerPanel::saveTable(const QString& folder)
{
    if (!m_table.ok) return tr("Choose a table first: there are no rows to save.");
    const QString path = QDir(folder).filePath(m_table.name + QStringLiteral(".XML"));
    if (const QString error = exports::writeFileWhole(path, remote::writeRowsetXml(m_table.rowset)); !error.isEmpty())
        return error;
    m_message->setText(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
    return {};
}

void TableViewerPanel::clear()
{
    m_model->setRowset(nullptr);
    m_table = StoreTable();
    m_message->clear();
}

} // namespace tv::ui
