#include "ui/PrintPanel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::ui {

PrintPanel::PrintPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("panel3"), QStringLiteral(" Print and Export Results"), QStringLiteral("Label20"),
                    parent)
{
    auto* all = new QPushButton(tr("&All"), this);
    all->setObjectName(QStringLiteral("btPrintAllPats"));
    all->setToolTip(tr("Every listed report, checked or not"));
    auto* selected = new QPushButton(tr("&Selected"), this);
    selected->setObjectName(QStringLiteral("btPrintSelPats"));
    selected->setToolTip(tr("Only the checked reports"));
    m_print = new QCheckBox(tr("Print Res&ults"), this);
    m_print->setObjectName(QStringLiteral("cbPrint"));
    m_print->setChecked(true);
    m_export = new QCheckBox(tr("E&xport Results"), this);
    m_export->setObjectName(QStringLiteral("cbExport"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(selected);
    buttons->addSpacing(16);
    buttons->addWidget(m_print);
    buttons->addWidget(m_export);
    buttons->addStretch(1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("pList"));
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_list->setMinimumSize(860, 320);

    auto* pathCaption = new QLabel(tr("Export Path:"), this);
    m_exportPath = new QLabel(this);
    m_exportPath->setObjectName(QStringLiteral("lbExport"));
    m_exportPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* change = new QPushButton(tr("Change Export &Dir..."), this);
    change->setObjectName(QStringLiteral("btChangeExpDir"));
    auto* path = new QHBoxLayout;
    path->addWidget(pathCaption);
    path->addSpacing(6);
    path->addWidget(m_exportPath, 1);
    path->addWidget(change);

    body()->addLayout(buttons);
    body()->addWidget(m_list, 1);
    body()->addLayout(path);

    setTabOrder(all, selected);
    setTabOrder(selected, m_print);
    setTabOrder(m_print, m_export);
    setTabOrder(m_export, m_list);
    setTabOrder(m_list, change);

    connect(all, &QPushButton::clicked, this, [this] { emit runRequested(true); });
    connect(selected, &QPushButton::clicked, this, [this] { emit runRequested(false); });
    // cbPrintClick: a person who stops printing means to export, and the other way round.
    connect(m_print, &QCheckBox::clicked, this, [this](bool checked) { m_export->setChecked(!checked); });
    connect(change, &QPushButton::clicked, this, &PrintPanel::exportFolderChangeRequested);
}

void PrintPanel::fill(const std::vector<exports::PrintEntry>& entries)
{
    m_entries = entries;
    m_list->clear();
    for (const exports::PrintEntry& entry : m_entries) {
        auto* item = new QListWidgetItem(entry.text, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    }
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

std::vector<exports::PrintEntry> PrintPanel::entries() const
{
    std::vector<exports::PrintEntry> out = m_entries;
    for (int i = 0; i < int(out.size()) && i < m_list->count(); ++i)
        out[size_t(i)].checked = m_list->item(i)->checkState() == Qt::Checked;
    return out;
}

bool PrintPanel::printResults() const
{
    return m_print->isChecked();
}

bool PrintPanel::exportResults() const
{
    return m_export->isChecked();
}

void PrintPanel::setExportPath(const QString& path)
{
    m_exportPath->setText(path.isEmpty() ? tr("(none set)") : path);
}

} // namespace tv::ui
