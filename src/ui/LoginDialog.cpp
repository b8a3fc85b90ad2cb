#include "ui/LoginDialog.h"

#include "app/Tdm.h"
#include "ui/UpperCaseValidator.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tv::ui {

namespace {

QLineEdit* field(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new UpperCaseValidator(edit));
    edit->setMinimumWidth(260);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(94,215,255); border: none; padding: 5px;"
                                       " font-size: 15px; lineedit-password-character: 120; }"));
    return edit;
}

} // namespace

TfPass::TfPass(app::Tdm& tdm, QWidget* parent) : QDialog(parent), m_tdm(tdm)
{
    setObjectName(QStringLiteral("TfPass"));
    setWindowTitle(QStringLiteral("Tallyvane Results"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(620, 400);

    auto* version = new QLabel(tdm.FileRelease, this);
    version->setObjectName(QStringLiteral("lbVersion"));
    version->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    auto* title = new QLabel(QStringLiteral("TallyvaneWeb-10.0"), this);
    title->setObjectName(QStringLiteral("Label6"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 30px; font-weight: bold;"));
    auto* word = new QLabel(tr("version"), this);
    word->setObjectName(QStringLiteral("Label7"));
    word->setStyleSheet(QStringLiteral("color: #d8e6f5; font-size: 13px;"));
    auto* tagline = new QLabel(tr("Laboratory results for your office"), this);
    tagline->setStyleSheet(QStringLiteral("color: #d8e6f5; font-size: 14px;"));

    m_user = field("eUser", this);
    m_key = field("eKey", this);
    m_key->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(tr("&USER"), this);
    userLabel->setObjectName(QStringLiteral("Label1"));
    userLabel->setBuddy(m_user);
    auto* keyLabel = new QLabel(tr("&PASSWORD"), this);
    keyLabel->setObjectName(QStringLiteral("Label2"));
    keyLabel->setBuddy(m_key);
    for (QLabel* label : {userLabel, keyLabel})
        label->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_enter = new QPushButton(tr("Enter"), this);
    m_enter->setObjectName(QStringLiteral("btClose"));
    m_enter->setAutoDefault(false);
    m_enter->setMinimumWidth(110);
    auto* bottom = new QLabel(tr("Enter: log in    F4: leave the program"), this);
    bottom->setObjectName(QStringLiteral("lbKeys"));
    bottom->setStyleSheet(QStringLiteral("color: #2f4b73; background: #e8eef6; padding: 6px;"));

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(title);
    titles->addWidget(tagline);
    top->addLayout(titles, 1);
    auto* versionBox = new QVBoxLayout;
    versionBox->addWidget(word, 0, Qt::AlignRight);
    versionBox->addWidget(version, 0, Qt::AlignRight);
    versionBox->addStretch(1);
    top->addLayout(versionBox);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(12);
    form->addRow(userLabel, m_user);
    form->addRow(keyLabel, m_key);
    form->addRow(QString(), m_enter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(32, 28, 32, 18);
    inner->addLayout(top);
    inner->addStretch(1);
    auto* formRow = new QHBoxLayout;
    formRow->addStretch(1);
    formRow->addLayout(form);
    formRow->addStretch(1);
    inner->addLayout(formRow);
    inner->addStretch(1);
    layout->addLayout(inner, 1);
    layout->addWidget(bottom);

    setTabOrder(m_user, m_key);
    setTabOrder(m_key, m_enter);
    m_user->installEventFilter(this);
    m_key->installEventFilter(this);
    connect(m_enter, &QPushButton::clicked, this, &TfPass::btCloseClick);

    // FormCreate: invisible, then a fade-in to 240 in steps of 20 every 100 ms.
    m_fade = new QTimer(this);
    m_fade->setObjectName(QStringLiteral("Timer1"));
    m_fade->setInterval(100);
    connect(m_fade, &QTimer::timeout, this, [this] {
        m_opacity += 20;
        SetOpacity(m_opacity);
        if (m_opacity >= 240) m_fade->stop();
    });
    SetOpacity(0);
    m_fade->start();
    m_user->setFocus();
}

void TfPass::SetOpacity(int level)
{
    // Platforms without per-window opacity (no display, remote frame buffers) keep it opaque.
    static const bool supported =
        !QStringList{QStringLiteral("offscreen"), QStringLiteral("minimal"), QStringLiteral("vnc")}.contains(
            QGuiApplication::platformName());
    if (supported) setWindowOpacity(level / 255.0);
}

bool TfPass::CheckUser()
{
    const QString user = m_tdm.GetConfig(QStringLiteral("USER.REMOTE_USER"));
    const QString pass = m_tdm.GetConfig(QStringLiteral("USER.REMOTE_PASS"));
    if (!user.isEmpty() && !pass.isEmpty()) return m_user->text() == user && m_key->text() == pass;
    const QString stored = m_tdm.ReadUserEntry(m_user->text());
    return !stored.isEmpty() && m_key->text() == stored;
}

void TfPass::eKeyKeyPress()
{
    if (CheckUser()) {
        m_confirmed = true;
        m_decided = true;
        accept();
        return;
    }
    m_tdm.ShowNotice(QStringLiteral("User confirmation error"), QStringLiteral("Program will close"));
    m_key->setFocus();
    m_key->selectAll();
}

void TfPass::btCloseClick()
{
    close();
}

void TfPass::endProgram()
{
    m_confirmed = false;
    m_decided = true;
    reject();
}

bool TfPass::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_user || watched == m_key) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                eKeyKeyPress();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4 &&
                   !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            endProgram();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfPass::keyPressEvent(QKeyEvent* event)
{
    // Escape is a way to close, so it ends the program unless the pair is right.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        eKeyKeyPress();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfPass::closeEvent(QCloseEvent* event)
{
    // FormCloseQuery: every close checks the pair; a wrong one ends the program.
    if (!m_decided) {
        m_decided = true;
        m_confirmed = CheckUser();
    }
    done(m_confirmed ? Accepted : Rejected);
    event->accept();
}

void TfPass::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient sky(rect().topLeft(), rect().bottomRight());
    sky.setColorAt(0, QColor(0x1d, 0x3f, 0x6e));
    sky.setColorAt(1, QColor(0x3d, 0x8b, 0xc9));
    painter.fillRect(rect(), sky);
    painter.setPen(QColor(0x9c, 0xb8, 0xd8));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace tv::ui
