// The header of the main window: the logo (a double click toggles the table viewer), the
// account's name, the release, the laboratory's links and the server last used.
#pragma once

#include <QWidget>

class QLabel;

namespace tv::ui {

class HeaderBar : public QWidget {
    Q_OBJECT
public:
    explicit HeaderBar(QWidget* parent);

    /// lbRelease, lbName and the link `url` ("ORVALIS.WEB").
    void setIdentity(const QString& release, const QString& labName, const QString& web);
    QLabel* webUrlLabel() const { return m_webUrl; }

signals:
    void logoDoubleClicked(); ///< LMDNImage1DblClick

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_logo = nullptr;
    QLabel* m_release = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_url = nullptr;
    QLabel* m_webUrl = nullptr;
};

} // namespace tv::ui
