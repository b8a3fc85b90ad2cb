#include "ui/OffsetsPanel.h"

#include "export/PrintOffsets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace tv::ui {

namespace {

QSlider* trackBar(Qt::Orientation orientation, const QString& name, QWidget* parent)
{
    auto* bar = new QSlider(orientation, parent);
    bar->setObjectName(name);
    bar->setRange(-16, 16);
    bar->setPageStep(4);
    bar->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    bar->setTickInterval(4);
    return bar;
}

} // namespace

OffsetsPanel::OffsetsPanel(QWidget* parent)
    : FloatingPanel(QStringLiteral("Panel6"), QStringLiteral(" Adjust Print Image"), QStringLiteral("Label22"), parent)
{
    m_x = trackBar(Qt::Horizontal, QStringLiteral("xxOff"), this);
    m_x->setMinimumWidth(200);
    m_x->setToolTip(tr("Left and right, in sixteenths of an inch"));
    m_y = trackBar(Qt::Vertical, QStringLiteral("yyOff"), this);
    m_y->setMinimumHeight(200);
    m_y->setInvertedAppearance(true); // a higher position moves the image up
    m_y->setToolTip(tr("Up and down, in sixteenths of an inch"));
    m_xLabel = new QLabel(QStringLiteral("0/16"), this);
    m_xLabel->setObjectName(QStringLiteral("xLabel"));
    m_yLabel = new QLabel(QStringLiteral("0/16"), this);
    m_yLabel->setObjectName(QStringLiteral("yLabel"));
    auto* page = new QLabel(tr("Report"), this);
    page->setObjectName(QStringLiteral("Panel7"));
    page->setAlignment(Qt::AlignCenter);
    page->setMinimumSize(150, 190);
    page->setStyleSheet(QStringLiteral("background: white; border: 1px solid #888; color: #444; font-size: 16pt;"));
    auto* done = new QPushButton(tr("D&one"), this);
    done->setObjectName(QStringLiteral("btOffsetsDone"));
    done->setDefault(true);
    done->setToolTip(tr("Close and redraw the report with the new offsets"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_y, 0, 0, 2, 1);
    grid->addWidget(m_yLabel, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(page, 1, 1);
    grid->addWidget(m_x, 2, 1);
    grid->addWidget(m_xLabel, 3, 1, Qt::AlignHCenter);
    grid->addWidget(done, 4, 1, Qt::AlignRight);
    body()->addLayout(grid);

    setTabOrder(m_x, m_y);
    setTabOrder(m_y, done);

    connect(m_x, &QSlider::valueChanged, this, [this](int position) {
        m_xLabel->setText(exports::xOffsetText(position));
        emit xChanged(position);
    });
    connect(m_y, &QSlider::valueChanged, this, [this](int position) {
        m_yLabel->setText(exports::yOffsetText(position));
        emit yChanged(position);
    });
    connect(done, &QPushButton::clicked, this, [this] {
        hide();
        emit doneRequested();
    });
}

void OffsetsPanel::setPositions(int x, int y)
{
    const QSignalBlocker quietX(m_x);
    const QSignalBlocker quietY(m_y);
    m_x->setValue(x);
    m_y->setValue(y);
    m_xLabel->setText(exports::xOffsetText(x));
    m_yLabel->setText(exports::yOffsetText(y));
}

} // namespace tv::ui
