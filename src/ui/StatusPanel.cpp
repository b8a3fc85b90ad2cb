#include "ui/StatusPanel.h"

#include "ui/RowsetModel.h"
#include "ui/UpperCaseValidator.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>

namespace tv::ui {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kLightGreen(0x80, 0xFF, 0x80);
const QColor kNavy(0, 0, 0x80);

QLineEdit* upperField(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new UpperCaseValidator(edit));
    return edit;
}

QLabel* legend(const char* name, const QString& text, const QColor& background)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(80);
    label->setStyleSheet(background.isValid()
                             ? QStringLiteral("background: %1; color: #000080; padding: 2px; border: 1px solid #999;")
                                   .arg(background.name())
                             : QStringLiteral("padding: 2px; border: 1px solid #999;"));
    return label;
}

} // namespace

StatusPanel::StatusPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("pnStatus"), QStringLiteral(" Request Samples Status"), QStringLiteral("Label28"),
                    parent)
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pnSearchPage"));
    auto* byDate = new QWidget(m_pages);
    byDate->setObjectName(QStringLiteral("pgByDate"));
    auto* dateForm = new QFormLayout(byDate);
    m_date = new QDateEdit(QDate::currentDate(), byDate);
    m_date->setObjectName(QStringLiteral("StatusDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dateForm->addRow(tr("&Working Date"), m_date);
    auto* byId = new QWidget(m_pages);
    byId->setObjectName(QStringLiteral("pgByLabID"));
    auto* idForm = new QFormLayout(byId);
    m_labId = upperField("eLabID", byId);
    m_exLabId = upperField("eExLabID", byId);
    idForm->addRow(tr("&LabID"), m_labId);
    idForm->addRow(tr("E&xternal ID"), m_exLabId);
    auto* byName = new QWidget(m_pages);
    byName->setObjectName(QStringLiteral("pgByName"));
    auto* nameForm = new QFormLayout(byName);
    m_pat = upperField("ePat", byName);
    m_mat = upperField("eMat", byName);
    m_name = upperField("eName", byName);
    nameForm->addRow(tr("&Paternal"), m_pat);
    nameForm->addRow(tr("&Maternal"), m_mat);
    nameForm->addRow(tr("&Name"), m_name);
    m_pages->addTab(byDate, tr("Search by Working Date"));
    m_pages->addTab(byId, tr("Search by Labid/ExternalID"));
    m_pages->addTab(byName, tr("Search By Name"));
    m_pages->setCurrentIndex(2);

    auto* request = new QPushButton(tr("Request &Status"), this);
    request->setObjectName(QStringLiteral("btReqStatus"));
    request->setDefault(true);

    m_model = new RowsetModel({{QStringLiteral("WDATE"), tr("WDate"), {}, Qt::AlignRight | Qt::AlignVCenter},
                               {QStringLiteral("LABID"), QStringLiteral("LABID"), {}, Qt::AlignCenter},
                               {QStringLiteral("NAME"), tr("Patient's Name"), QColor(Qt::blue)},
                               {QStringLiteral("GENERICCODE"), tr("Code"), QColor(0, 0x80, 0)},
                               {QStringLiteral("DESCRIPTION"), tr("Procedure"), QColor(0, 0x80, 0)},
                               {QStringLiteral("SEX"), tr("Sex"), kNavy},
                               {QStringLiteral("BDATE"), tr("BDate"), kNavy},
                               {QStringLiteral("PRINTED"), tr("Released"), {}}},
                              this);
    m_model->rowColours = [](const remote::Rowset& rows, int row) -> std::optional<RowColours> {
        switch (status::sampleState(rows, row)) {
        case status::SampleState::Released:
            return RowColours{kSilver, kNavy};
        case status::SampleState::Processed:
            return RowColours{kLightGreen, kNavy};
        case status::SampleState::Waiting:
            break;
        }
        return std::nullopt;
    };
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(Qt::EditRole);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gdStatus"));
    m_grid->setModel(m_proxy);
    m_grid->setSortingEnabled(true);
    m_grid->sortByColumn(-1, Qt::AscendingOrder);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumSize(900, 260);
    const int widths[] = {80, 74, 200, 70, 180, 30, 80, 150};
    for (int c = 0; c < 8; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbStatusCount"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_pages, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(request);
    side->addStretch(1);
    top->addLayout(side);
    auto* legends = new QHBoxLayout;
    legends->addWidget(legend("Label46", tr("Processed"), kLightGreen));
    legends->addWidget(legend("Label47", tr("Released"), kSilver));
    legends->addWidget(legend("Label48", tr("Waiting"), QColor()));
    legends->addStretch(1);
    legends->addWidget(m_count);
    body()->addLayout(top);
    body()->addWidget(m_grid, 1);
    body()->addLayout(legends);

    setTabOrder(m_pages, m_date);
    setTabOrder(m_date, m_labId);
    setTabOrder(m_labId, m_exLabId);
    setTabOrder(m_exLabId, m_pat);
    setTabOrder(m_pat, m_mat);
    setTabOrder(m_mat, m_name);
    setTabOrder(m_name, request);
    setTabOrder(request, m_grid);
    connect(request, &QPushButton::clicked, this, &StatusPanel::requestStatus);
    connect(this, &FloatingPanel::closedByMark, m_model, &RowsetModel::clear);
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_count->setText(tr("%1 sample report(s)").arg(m_model->rowCount())); });
}

void StatusPanel::open(const QDate& today)
{
    m_date->setDate(today);
    m_model->clear();
    showAt(QPoint(144, 232));
    if (QWidget* first = m_pages->currentWidget()->findChild<QLineEdit*>()) first->setFocus();
    if (m_pages->currentIndex() == 0) m_date->setFocus();
}

status::StatusPage StatusPanel::page() const
{
    return static_cast<status::StatusPage>(m_pages->currentIndex());
}

status::StatusInput StatusPanel::input() const
{
    return {m_date->date(), m_labId->text(), m_exLabId->text(), m_pat->text(), m_mat->text(), m_name->text()};
}

void StatusPanel::showRows(remote::Rowset rows)
{
    m_model->setRows(std::move(rows));
}

} // namespace tv::ui
