// The panel " Proxy Settings" (pnProxy): the customer's web proxy. Closing it saves the six
// keys; every laboratory call makes its client from them, so the new state counts at once.
#pragma once

#include "ui/FloatingPanel.h"

class QCheckBox;
class QLineEdit;

namespace tv::ui {

struct ProxyFields {
    QString server;
    QString user;
    QString password;
    QString port;
    bool show = false;
    bool use = false;
};

class ProxyPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit ProxyPanel(QWidget* parent);

    /// btSettingsClick: the stored values, the password hidden unless "Show Password" was saved.
    void open(const ProxyFields& stored);
    ProxyFields fields() const;

signals:
    void saveRequested(); ///< Label30Click: the panel is already hidden

private:
    QCheckBox* m_use = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_pass = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_show = nullptr;
};

} // namespace tv::ui
