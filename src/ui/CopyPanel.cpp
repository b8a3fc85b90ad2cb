#include "ui/CopyPanel.h"

#include "ui/RowsetModel.h"
#include "ui/UpperCaseValidator.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace tv::ui {

namespace {

QLineEdit* upperField(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new UpperCaseValidator(edit));
    return edit;
}

} // namespace

CopyPanel::CopyPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("pnRequest"), QStringLiteral(" Request Copy"), QStringLiteral("lbCloseCopy"), parent)
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pnSearchCopy"));
    auto* byDate = new QWidget(m_pages);
    auto* dateForm = new QFormLayout(byDate);
    m_date = new QDateEdit(QDate::currentDate(), byDate);
    m_date->setObjectName(QStringLiteral("SearchDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dateForm->addRow(tr("&Working Date"), m_date);
    auto* byId = new QWidget(m_pages);
    auto* idForm = new QFormLayout(byId);
    m_labId = upperField("SearchLabID", byId);
    idForm->addRow(tr("&LabID or RLabID"), m_labId);
    auto* byName = new QWidget(m_pages);
    auto* nameForm = new QFormLayout(byName);
    m_last1 = upperField("Last1", byName);
    m_last2 = upperField("Last2", byName);
    m_name = upperField("pName", byName);
    nameForm->addRow(tr("&Paternal"), m_last1);
    nameForm->addRow(tr("&Maternal"), m_last2);
    nameForm->addRow(tr("&Name"), m_name);
    m_pages->addTab(byDate, tr("Search by Working Date"));
    m_pages->addTab(byId, tr("Search by Labid"));
    m_pages->addTab(byName, tr("Search By Name"));

    auto* search = new QPushButton(tr("&Request Copy"), this);
    search->setObjectName(QStringLiteral("btRequestCopy"));
    search->setDefault(true);
    auto* get = new QPushButton(tr("&Get Copy"), this);
    get->setObjectName(QStringLiteral("btGetCopy"));
    m_batch = new QLabel(this);
    m_batch->setObjectName(QStringLiteral("lbRequestBatch"));
    m_batch->setStyleSheet(QStringLiteral("color: #2f4b73;"));

    m_model = new RowsetModel({{QStringLiteral("WDATE"), tr("WDate"), {}, Qt::AlignRight | Qt::AlignVCenter},
                               {QStringLiteral("LABID"), QStringLiteral("LABID"), {}, Qt::AlignCenter},
                               {QStringLiteral("NAME"), tr("Patient's Name"), QColor(Qt::blue)},
                               {QStringLiteral("GENERICCODE"), tr("Code"), QColor(0, 0x80, 0)},
                               {QStringLiteral("DESCRIPTION"), tr("Procedure"), QColor(0, 0x80, 0)},
                               {QStringLiteral("SEX"), tr("Sex"), QColor(0, 0, 0x80)},
                               {QStringLiteral("BDATE"), tr("BDate"), QColor(0, 0, 0x80)}},
                              this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("SGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumSize(760, 240);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* top = new QHBoxLayout;
    top->addWidget(m_pages, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(search);
    buttons->addWidget(get);
    buttons->addStretch(1);
    top->addLayout(buttons);
    body()->addLayout(top);
    body()->addWidget(m_batch);
    body()->addWidget(m_grid, 1);

    setTabOrder(m_pages, m_date);
    setTabOrder(m_date, m_labId);
    setTabOrder(m_labId, m_last1);
    setTabOrder(m_last1, m_last2);
    setTabOrder(m_last2, m_name);
    setTabOrder(m_name, search);
    setTabOrder(search, get);
    setTabOrder(get, m_grid);
    connect(search, &QPushButton::clicked, this, &CopyPanel::searchRequested);
    connect(get, &QPushButton::clicked, this, &CopyPanel::getRequested);
    connect(m_grid, &QTableView::doubleClicked, this, &CopyPanel::getRequested);
}

void CopyPanel::open(const QDateTime& batch, const QDate& today)
{
    m_date->setDate(today);
    m_model->clear();
    m_batch->setText(
        tr("Copies are added as the batch of %1.").arg(batch.toString(QStringLiteral("MMM/dd/yyyy hh:mm:ss"))));
    showAt(QPoint(144, 232));
}

intake::CopySearchKind CopyPanel::kind() const
{
    return static_cast<intake::CopySearchKind>(m_pages->currentIndex());
}

std::optional<QString> CopyPanel::searchValue() const
{
    switch (kind()) {
    case intake::CopySearchKind::WorkDate:
        return intake::workDateValue(m_date->date());
    case intake::CopySearchKind::LabId:
        return m_labId->text();
    case intake::CopySearchKind::Name:
        return intake::copyNameValue(m_last1->text(), m_last2->text(), m_name->text());
    }
    return std::nullopt;
}

int CopyPanel::chosenRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

} // namespace tv::ui
