#include "ui/MailWindow.h"

#include "app/Tdm.h"
#include "page/PagePrinter.h"
#include "page/widgets/PagePreview.h"
#include "ui/NewMailWindow.h"
#include "ui/RowsetModel.h"
#include "ui/WindowTitleBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace tv::ui {

namespace {

const QColor kPageBackground(0x80, 0x80, 0xc0);

// "$" lime on blue, "L" yellow on green, anything else the grid's own.
std::optional<RowColours> messageColours(const remote::Rowset& rows, int row)
{
    const QString type = rows.value(row, QStringLiteral("MTYPE")).toString() + QLatin1Char(' ');
    if (type.startsWith(QLatin1Char('$'))) return RowColours{QColor(0x00, 0xff, 0x00), QColor(0x00, 0x00, 0xff)};
    if (type.startsWith(QLatin1Char('L'))) return RowColours{QColor(0xff, 0xff, 0x00), QColor(0x00, 0x80, 0x00)};
    return std::nullopt;
}

remote::Rowset gridRows(const QList<messages::StoredMessage>& messages)
{
    remote::Rowset rows;
    rows.fields = {{QStringLiteral("WDATE"), remote::FieldType::Date},
                   {QStringLiteral("TITLE"), remote::FieldType::Text, 255},
                   {QStringLiteral("MTYPE"), remote::FieldType::Text, 2}};
    for (const messages::StoredMessage& m : messages)
        rows.rows.append({m.received, m.title, m.type});
    return rows;
}

// The type's colours stay on the current row as well, so it reads as the grid's other rows of its
// type; a navy outline marks it instead of the selection's fill. Rows of no type are selected as usual.
class MessageRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!(option.state & QStyle::State_Selected) || !index.data(Qt::BackgroundRole).isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        painter->save();
        painter->setPen(QPen(QColor(0x2f, 0x4b, 0x73), 2));
        const QRect r = option.rect.adjusted(0, 1, 0, -1);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (index.column() == 0) painter->drawLine(r.topLeft(), r.bottomLeft());
        if (index.column() == index.model()->columnCount() - 1) painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

QPushButton* button(const QString& caption, const char* name, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setMinimumWidth(96);
    return b;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #2f4b73;"));
    return label;
}

} // namespace

TfMail::TfMail(app::Tdm& tdm, QWidget* parent)
    : QDialog(parent), m_tdm(tdm), m_pages(std::make_unique<page::PagePrinter>())
{
    setObjectName(QStringLiteral("TfMail"));
    setWindowTitle(QStringLiteral("Messages"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    resize(1040, 720);
    messages::setUpMessagePage(*m_pages);

    auto* title = new WindowTitleBar(QStringLiteral("Label5"), QStringLiteral(" Messages"), this);
    auto* print = button(tr("&Print"), "AdvGlowButton1", tr("Print the message shown"), this);
    auto* setup = button(tr("Set&up"), "AdvGlowButton2", tr("Choose the printer"), this);
    auto* write = button(tr("&Write Mail"), "AdvGlowButton4", tr("Write a message to the laboratory"), this);
    auto* close = button(tr("&Close"), "AdvGlowButton3", tr("Close the mailbox"), this);

    m_model = new RowsetModel({{QStringLiteral("WDATE"), tr("Date"), QColor(0x80, 0x80, 0x00)},
                               {QStringLiteral("TITLE"), tr("Title"), QColor(0x00, 0x00, 0xff)}},
                              this);
    m_model->rowColours = messageColours;
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 92);
    m_grid->setColumnWidth(1, 159);
    m_grid->setItemDelegate(new MessageRowDelegate(m_grid));
    m_grid->setMinimumWidth(360);
    m_grid->setMaximumWidth(400);

    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("DBText1"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("DBText2"));
    for (QLabel* value : {m_date, m_title}) {
        value->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold;"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_title->setWordWrap(true);

    m_preview = new page::PagePreview(*m_pages, this);
    m_preview->setObjectName(QStringLiteral("mPage"));
    QPalette background = m_preview->palette();
    background.setColor(QPalette::Dark, kPageBackground);
    background.setColor(QPalette::Window, kPageBackground);
    m_preview->setPalette(background);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("mPageScroll"));
    m_scroll->setWidget(m_preview);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setPalette(background);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->setWidgetResizable(false);

    m_zoom = new QSlider(Qt::Horizontal, this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setRange(70, 120);
    m_zoom->setTickInterval(10);
    m_zoom->setTickPosition(QSlider::TicksBelow);
    m_zoom->setSingleStep(10);
    m_zoom->setPageStep(10);
    m_zoom->setValue(70);
    m_zoom->setMaximumWidth(220);
    auto* zoomText = new QLabel(QStringLiteral("70 %"), this);
    zoomText->setObjectName(QStringLiteral("zoomText"));
    zoomText->setMinimumWidth(48);
    m_preview->setZoom(70);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(print);
    bar->addWidget(setup);
    bar->addWidget(write);
    bar->addStretch(1);
    auto* zoomLabel = caption(tr("&Zoom"), this);
    zoomLabel->setBuddy(m_zoom);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoom);
    bar->addWidget(zoomText);
    bar->addSpacing(16);
    bar->addWidget(close);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(2);
    fields->addWidget(caption(tr("Date"), this), 0, 0);
    fields->addWidget(m_date, 0, 1);
    fields->addWidget(caption(tr("Title"), this), 1, 0);
    fields->addWidget(m_title, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addLayout(fields);
    right->addWidget(m_scroll, 1);
    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    body->addWidget(m_grid);
    body->addLayout(right, 1);

    // The outer layout has no spacing (the title bar meets the frame); the inner ones set their own.
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(10, 8, 10, 10);
    inner->setSpacing(8);
    inner->addLayout(bar);
    inner->addLayout(body, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addLayout(inner, 1);

    setTabOrder(m_grid, print);
    setTabOrder(print, setup);
    setTabOrder(setup, write);
    setTabOrder(write, m_zoom);
    setTabOrder(m_zoom, close);

    m_compose = new TfNewMail(this);

    connect(print, &QPushButton::clicked, this, &TfMail::btPrnClick);
    connect(setup, &QPushButton::clicked, this, &TfMail::btSetupClick);
    connect(write, &QPushButton::clicked, this, &TfMail::FlatButton1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);                // btCloseClick
    connect(m_zoom, &QSlider::valueChanged, this, [this, zoomText](int percent) { // zoomChange
        m_preview->setZoom(percent);
        m_preview->adjustSize();
        zoomText->setText(QStringLiteral("%1 %").arg(percent));
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { dsMess1DataChange(current.isValid() ? current.row() : -1); });
}

TfMail::~TfMail() = default;

void TfMail::FormShow()
{
    const messages::MailboxRead read = messages::readMailbox(m_tdm.ibDB);
    if (!read.error.isEmpty()) m_tdm.ShowNotice(tr("The stored messages cannot be read"), read.error);
    m_messages = read.messages;
    if (prompts.device) m_pages->setDevice(prompts.device());
    m_model->setRows(gridRows(m_messages));
    show();
    raise();
    activateWindow();
    m_grid->setFocus(); // DBGrid1Enter
    if (m_messages.isEmpty())
        dsMess1DataChange(-1);
    else
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void TfMail::dsMess1DataChange(int row)
{
    const messages::StoredMessage* message = row >= 0 && row < m_messages.size() ? &m_messages.at(row) : nullptr;
    m_date->setText(message ? message->received.toString(QStringLiteral("MM/dd/yyyy")) : QString());
    m_title->setText(message ? message->title : QString());
    m_preview->beginUpdate();
    messages::drawMessagePage(*m_pages, message);
    m_preview->showPage(1);
    m_preview->endUpdate();
    m_preview->adjustSize();
    m_scroll->verticalScrollBar()->setValue(0);
}

void TfMail::btPrnClick()
{
    if (!prompts.print) return;
    if (const QString error = prompts.print(m_pages->document()); !error.isEmpty())
        m_tdm.ShowNotice(tr("The message was not printed"), error);
}

void TfMail::btSetupClick()
{
    if (!prompts.printerSetup || !prompts.printerSetup(this)) return;
    // The page is laid out again on the chosen printer's paper.
    if (prompts.device) m_pages->setDevice(prompts.device());
    dsMess1DataChange(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1);
}

void TfMail::FlatButton1Click()
{
    m_compose->FormShow();
}

void TfMail::done(int result)
{
    if (const store::StoreResult cleared = messages::clearNewMail(m_tdm.config); !cleared.ok)
        m_tdm.ShowNotice(tr("The messages could not be marked as read"), cleared.message);
    QDialog::done(result);
}

void TfMail::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    drawWindowEdge(*this);
}

} // namespace tv::ui
