// The offer of the release the laboratory publishes (" New Version"): the offer text and the
// choice between opening the published address and updating later.
#pragma once

#include "ui/FloatingPanel.h"

class QLabel;

namespace tv::ui {

class NewVersionPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit NewVersionPanel(QWidget* parent);
    void offer(const QString& text);

signals:
    void updateRequested(); ///< btNewVersionClick
    void laterRequested();  ///< btDownCancelClick (Escape too)

private:
    QLabel* m_text = nullptr;
};

} // namespace tv::ui
