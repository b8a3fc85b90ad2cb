#include "ui/PatientListPage.h"

#include "store/Connection.h"
#include "ui/ReportListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tv::ui {

namespace {

QLineEdit* searchField(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    return field;
}

} // namespace

PatientListPage::PatientListPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PatPage"));
    m_labId = searchField(QStringLiteral("Edit2"), tr("sample number, then Enter"), this);
    m_labId->setMaximumWidth(170);
    m_name = searchField(QStringLiteral("Edit1"), tr("LAST NAME, then Enter"), this);
    auto* labIdLabel = new QLabel(tr("Search Lab&ID"), this);
    labIdLabel->setBuddy(m_labId);
    auto* nameLabel = new QLabel(tr("Search &Name"), this);
    nameLabel->setBuddy(m_name);
    auto* search = new QPushButton(tr("S&earch..."), this);
    search->setObjectName(QStringLiteral("btMainSearch"));
    search->setToolTip(tr("Choose the day, the kind of date and the printed filter"));
    auto* printOne = new QPushButton(tr("Selected"), this);
    printOne->setObjectName(QStringLiteral("btPrintOneSel"));
    printOne->setToolTip(tr("Print the selected report (Ctrl+P)"));

    auto* top = new QHBoxLayout;
    top->addWidget(labIdLabel);
    top->addWidget(m_labId);
    top->addSpacing(8);
    top->addWidget(nameLabel);
    top->addWidget(m_name, 1);
    top->addWidget(search);
    top->addWidget(printOne);

    m_model = new ReportListModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setObjectName(QStringLiteral("dbgridProxy"));
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(ReportListModel::SortRole);
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dbgrid"));
    m_grid->setModel(m_proxy);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(true);
    m_grid->sortByColumn(-1, Qt::AscendingOrder); // the list's own order until a title is clicked
    m_grid->setAlternatingRowColors(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsMovable(false);
    m_grid->setWordWrap(false);
    const int widths[] = {95, 80, 230, 70, 190, 40, 95, 60};
    for (int c = 0; c < 8; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->installEventFilter(this);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("eFilter"));
    m_filter->setPlaceholderText(tr("filter the listed reports"));
    m_filter->setClearButtonEnabled(true);
    auto* filterLabel = new QLabel(tr("&Filter"), this);
    filterLabel->setBuddy(m_filter);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbRecordCount"));

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tBatchs"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    // The bar sits in a row with other fields; without a floor the row's layout squeezes it flat.
    m_tabs->setMinimumHeight(m_tabs->fontMetrics().height() + 14);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_tabs, 1);
    bottom->addWidget(filterLabel);
    bottom->addWidget(m_filter);
    bottom->addWidget(m_count);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    setTabOrder(m_labId, m_name);
    setTabOrder(m_name, search);
    setTabOrder(search, printOne);
    setTabOrder(printOne, m_grid);
    setTabOrder(m_grid, m_tabs);
    setTabOrder(m_tabs, m_filter);

    connect(m_labId, &QLineEdit::returnPressed, this, [this] { emit labIdSearch(m_labId->text()); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { emit nameSearch(m_name->text()); });
    connect(search, &QPushButton::clicked, this, &PatientListPage::searchPanelRequested);
    connect(printOne, &QPushButton::clicked, this, &PatientListPage::printCurrentRequested);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_proxy->setFilterFixedString(text);
        updateCount();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_refilling) return;
        const int row = currentListRow();
        if (row == m_lastRow) return;
        m_lastRow = row;
        emit currentRowChanged(row);
    });
    // A click on the tab already chosen lists it again; any other choice comes as a change.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0) emit batchChosen(tab);
    });
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0 && tab == m_tabs->currentIndex()) emit batchChosen(tab);
    });
    connect(m_grid, &QTableView::doubleClicked, this, &PatientListPage::openRequested);
    updateCount();
}

void PatientListPage::showRows(const store::Rows* rows, const QStringList& tabs)
{
    m_refilling = true;
    m_model->setRows(rows);
    m_refilling = false;
    m_lastRow = -2;
    const QSignalBlocker quiet(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    for (const QString& tab : tabs)
        m_tabs->addTab(tab);
    updateCount();
}

void PatientListPage::setCurrentTab(int tab)
{
    const QSignalBlocker quiet(m_tabs);
    if (tab >= 0 && tab < m_tabs->count()) m_tabs->setCurrentIndex(tab);
}

int PatientListPage::currentListRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.data(ReportListModel::ListRowRole).toInt() : -1;
}

void PatientListPage::selectListRow(int row)
{
    const QModelIndex shown = m_proxy->mapFromSource(m_model->index(row, 0));
    if (!shown.isValid()) {
        m_grid->setCurrentIndex({});
        if (m_lastRow != -1) {
            m_lastRow = -1;
            emit currentRowChanged(-1);
        }
        return;
    }
    m_grid->setCurrentIndex(shown);
    m_grid->scrollTo(shown);
    if (m_lastRow != row) { // the selection model stays quiet when the index is the same
        m_lastRow = row;
        emit currentRowChanged(row);
    }
}

int PatientListPage::shownRowCount() const
{
    return m_proxy->rowCount();
}

void PatientListPage::updateCount()
{
    const int shown = m_proxy->rowCount();
    const int all = m_model->rowCount();
    m_count->setText(shown == all ? (all == 1 ? tr("1 report") : tr("%1 reports").arg(all))
                                  : tr("%1 of %2 reports").arg(shown).arg(all));
}

bool PatientListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit openRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tv::ui
