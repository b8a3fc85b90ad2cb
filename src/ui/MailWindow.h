// The mailbox window TfMail " Messages": the stored messages newest first, coloured by type, the
// chosen one drawn as a page by its own page printer (so the preview is what prints), a zoom
// slider, printing, the printer set-up and the compose window. Closing it by any way marks the
// messages as seen.
#pragma once

#include "messages/Mailbox.h"
#include "page/PageDevice.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QSlider;
class QTableView;

namespace tv::app {
class Tdm;
}
namespace tv::page {
class PagePrinter;
class PagePreview;
struct PageDocument;
} // namespace tv::page

namespace tv::ui {

class RowsetModel;
class TfNewMail;

class TfMail : public QDialog {
    Q_OBJECT
public:
    TfMail(app::Tdm& tdm, QWidget* parent);
    ~TfMail() override;

    /// What the window needs from the desk's printers; tests answer without a printer.
    struct Prompts {
        std::function<QString(const page::PageDocument&)> print; ///< an error message or empty
        std::function<bool(QWidget* parent)> printerSetup;       ///< false: cancelled
        std::function<page::PageDevice()> device;                ///< the current printer's page
    };
    Prompts prompts;

    /// FormShow: reads the messages afresh and shows the newest.
    void FormShow();
    TfNewMail* composeWindow() const { return m_compose; }
    page::PagePrinter& pages() { return *m_pages; }
    RowsetModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }

    void btPrnClick();
    void btSetupClick();
    void FlatButton1Click();

    /// FormClose: MAIL.MESSAGES "F", whichever way the window closes.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void dsMess1DataChange(int row);

    app::Tdm& m_tdm;
    std::unique_ptr<page::PagePrinter> m_pages;
    QList<messages::StoredMessage> m_messages;
    RowsetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_title = nullptr;
    page::PagePreview* m_preview = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSlider* m_zoom = nullptr;
    TfNewMail* m_compose = nullptr;
};

} // namespace tv::ui
