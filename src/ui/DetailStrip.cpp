#include "ui/DetailStrip.h"

#include "store/Connection.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QToolButton>

namespace tv::ui {

namespace {

struct Field {
    const char* column;
    const char* caption;
    int row;
    int col;
    int span;
};

const Field kFields[] = {
    {"LABID", "Lab ID", 0, 0, 1},
    {"NAME", "Patient Name", 0, 1, 2},
    {"SS", "SS/Patient ID", 0, 3, 1},
    {"GENERICCODE", "Code", 1, 0, 1},
    {"DESCRIPTION", "Procedure Description", 1, 1, 2},
    {"PRINTED", "Reported", 1, 3, 1},
    {"PHYSICIAN", "Physician", 2, 0, 1},
    {"LOCATION", "Location", 2, 1, 2},
    {"EXLABID", "External ID", 2, 3, 1},
};

QString fieldText(const QVariant& value)
{
    if (value.isNull()) return {};
    static const QLocale english(QLocale::English);
    if (value.typeId() == QMetaType::QDateTime)
        return english.toString(value.toDateTime(), QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
    if (value.typeId() == QMetaType::QDate) return english.toString(value.toDate(), QStringLiteral("MMM/dd/yyyy"));
    return value.toString();
}

} // namespace

DetailStrip::DetailStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("detailStrip"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    for (const Field& f : kFields) {
        auto* caption = new QLabel(QString::fromLatin1(f.caption), this);
        caption->setStyleSheet(QStringLiteral("color: #5a6e8c; font-size: 8pt;"));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.column));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: #f4f6f9; border: 1px solid #c8d0dc; }"));
        grid->addWidget(caption, f.row * 2, f.col, 1, f.span);
        grid->addWidget(edit, f.row * 2 + 1, f.col, 1, f.span);
        m_fields << edit;
    }
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 3);

    auto* navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("DBAdvNavigator1"));
    auto* nav = new QHBoxLayout(navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    const struct {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* tip;
        int step;
    } moves[] = {{"navFirst", QStyle::SP_MediaSkipBackward, "First report", -2},
                 {"navPrior", QStyle::SP_MediaSeekBackward, "Previous report", -1},
                 {"navNext", QStyle::SP_MediaSeekForward, "Next report", 1},
                 {"navLast", QStyle::SP_MediaSkipForward, "Last report", 2}};
    for (const auto& m : moves) {
        auto* button = new QToolButton(navigator);
        button->setObjectName(QString::fromLatin1(m.name));
        button->setIcon(style()->standardIcon(m.icon));
        button->setToolTip(tr(m.tip));
        button->setFocusPolicy(Qt::NoFocus); // the grid's own keys move the row
        const int step = m.step;
        connect(button, &QToolButton::clicked, this, [this, step] { emit moveRequested(step); });
        nav->addWidget(button);
    }
    auto* search = new QToolButton(navigator);
    search->setObjectName(QStringLiteral("navSearch"));
    search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    search->setToolTip(tr("Search panel"));
    search->setFocusPolicy(Qt::NoFocus);
    connect(search, &QToolButton::clicked, this, &DetailStrip::searchRequested);
    nav->addWidget(search);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid, 1);
    layout->addWidget(navigator, 0, Qt::AlignBottom);
}

void DetailStrip::showRow(const store::Rows* rows, int row)
{
    const bool valid = rows && row >= 0 && row < int(rows->rows.size());
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(valid ? fieldText(rows->value(row, QString::fromLatin1(kFields[i].column))) : QString());
    for (QLineEdit* field : m_fields)
        field->setCursorPosition(0);
}

} // namespace tv::ui
