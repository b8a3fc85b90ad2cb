#include "ui/ProxyPanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace tv::ui {

ProxyPanel::ProxyPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("pnProxy"), QStringLiteral(" Proxy Settings"), QStringLiteral("Label30"), parent)
{
    m_use = new QCheckBox(tr("&Use Proxy settings to connect"), this);
    m_use->setObjectName(QStringLiteral("cbProxy"));
    const auto edit = [this](const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setMinimumWidth(220);
        return field;
    };
    m_server = edit("eServer");
    m_user = edit("eUser");
    m_pass = edit("ePass");
    m_pass->setStyleSheet(QStringLiteral("lineedit-password-character: 120;"));
    m_port = edit("ePort");
    m_port->setText(QStringLiteral("8080"));
    m_show = new QCheckBox(tr("Show Pass&word"), this);
    m_show->setObjectName(QStringLiteral("cbShow"));
    auto* hint = new QLabel(tr("In case of an error default port 8080"), this);
    hint->setStyleSheet(QStringLiteral("color: #666;"));
    auto* closing = new QLabel(tr("Closing the panel (x or Esc) saves and applies the settings."), this);
    closing->setStyleSheet(QStringLiteral("color: #666;"));

    auto* form = new QFormLayout;
    form->addRow(m_use);
    form->addRow(tr("&Server"), m_server);
    form->addRow(tr("User&name"), m_user);
    form->addRow(tr("&Password"), m_pass);
    form->addRow(tr("P&ort"), m_port);
    form->addRow(m_show);
    form->addRow(hint);
    form->addRow(closing);
    body()->addLayout(form);
    setTabOrder(m_use, m_server);
    setTabOrder(m_server, m_user);
    setTabOrder(m_user, m_pass);
    setTabOrder(m_pass, m_port);
    setTabOrder(m_port, m_show);
    connect(this, &FloatingPanel::closedByMark, this, &ProxyPanel::saveRequested);
}

void ProxyPanel::open(const ProxyFields& stored)
{
    m_server->setText(stored.server);
    m_user->setText(stored.user);
    m_pass->setText(stored.password);
    m_port->setText(stored.port);
    m_show->setChecked(stored.show);
    m_use->setChecked(stored.use);
    // As saved: ticking "Show Password" counts from the next opening.
    m_pass->setEchoMode(stored.show ? QLineEdit::Normal : QLineEdit::Password);
    showCentred();
}

ProxyFields ProxyPanel::fields() const
{
    return {m_server->text(), m_user->text(), m_pass->text(), m_port->text(), m_show->isChecked(), m_use->isChecked()};
}

} // namespace tv::ui
