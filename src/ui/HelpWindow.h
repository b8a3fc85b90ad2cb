// The help window: the laboratory's help documents as a column of entries on the left and the
// chosen document in a browser pane filling the rest. Shown modally from the main window.
#pragma once

#include "ui/HelpEntries.h"

#include <QDialog>

class QWebEngineView;

namespace tv::ui {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const QList<HelpEntry>& entries, QWidget* parent);

    /// GoToHelpClick on entry n (from 1).
    void goToHelp(int n);
    QWebEngineView* browser() const { return m_browser; }

private:
    QList<HelpEntry> m_entries;
    QWebEngineView* m_browser = nullptr;
};

} // namespace tv::ui
