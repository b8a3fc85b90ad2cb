#include "ui/PrintProgress.h"

#include <QProgressDialog>
#include <QTimer>

namespace tv::ui {

PrintProgress::PrintProgress(exports::PrintRun& run, const store::Rows& rows, std::vector<exports::PrintEntry> chosen,
                             exports::PrintRunOptions options, QWidget* window)
    : m_run(run), m_rows(rows), m_chosen(std::move(chosen)), m_options(std::move(options))
{
    for (exports::PrintEntry& entry : m_chosen)
        entry.checked = true;
    m_options.all = false;
    m_dialog = new QProgressDialog(tr("Printing and exporting the reports..."), tr("&Cancel"), 0, int(m_chosen.size()),
                                   window);
    m_dialog->setObjectName(QStringLiteral("printProgress"));
    m_dialog->setWindowTitle(tr("Print and Export Results"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, &PrintProgress::cancel);
}

PrintProgress::~PrintProgress()
{
    delete m_dialog;
}

QProgressDialog* PrintProgress::dialog() const
{
    return m_dialog.data();
}

void PrintProgress::start()
{
    m_dialog->setValue(0);
    m_dialog->show();
    QTimer::singleShot(0, this, &PrintProgress::step);
}

void PrintProgress::step()
{
    if (m_cancelled) {
        m_result.cancelled = true;
        finish();
        return;
    }
    if (m_next >= m_chosen.size()) {
        finish();
        return;
    }
    const size_t index = m_next++;
    emit reportStarting(int(index));
    if (m_cancelled) { // cancelled while the signal ran
        m_result.cancelled = true;
        finish();
        return;
    }
    const exports::PrintEntry& entry = m_chosen[index];
    m_dialog->setLabelText(
        tr("Report %1 of %2: %3 %4").arg(index + 1).arg(m_chosen.size()).arg(entry.labId).arg(entry.genericCode));
    // One entry per turn: the window paints and Cancel is read between two reports.
    const exports::PrintRunResult one = m_run.run(m_rows, {entry}, m_options);
    m_result.printed += one.printed;
    ++m_result.done;
    if (m_dialog) m_dialog->setValue(int(index + 1));
    if (!one.error.isEmpty()) {
        m_result.error = one.error;
        finish();
        return;
    }
    QTimer::singleShot(0, this, &PrintProgress::step);
}

void PrintProgress::finish()
{
    if (m_dialog) m_dialog->hide();
    emit finished(m_result);
}

} // namespace tv::ui
