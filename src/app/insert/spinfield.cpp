/*
 * Puts a line edit and a vertical scroll bar side by side with no gaps. The bar is as tall as the
 * box and never takes the focus, which the widget hands on to the box. Only the bounded
 * constructor connects the bar to Spin::spinText; the other leaves the stepping to the owner.
 */
#include "app/insert/spinfield.h"

#include "app/widgets/spintext.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>

SpinField::SpinField(QWidget *parent)
    : QWidget(parent), m_box(new QLineEdit(this)), m_arrows(new QScrollBar(Qt::Vertical, this))
{
    // Only the arrows are used: a range wide enough that they never stop.
    m_arrows->setRange(-1000000, 1000000);
    m_arrows->setValue(0);
    // A page step of 1 makes a click on the bar's track move the value by one, as an arrow does.
    m_arrows->setPageStep(1);
    m_arrows->setFocusPolicy(Qt::NoFocus);
    m_arrows->setFixedSize(m_arrows->sizeHint().width(), m_box->sizeHint().height());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_box);
    layout->addWidget(m_arrows);
    setFocusProxy(m_box);
}

SpinField::SpinField(qint32 lowest, qint32 highest, QWidget *parent)
    : SpinField(parent)
{
    connect(m_arrows, &QScrollBar::valueChanged, this,
            [this, lowest, highest] { Spin::spinText(m_box, m_arrows, lowest, highest); });
}

QString SpinField::text() const { return m_box->text(); }

void SpinField::setText(const QString &text) { m_box->setText(text); }
