// SPDX-License-Identifier: GPL-3.0-or-later
#include "datacontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace quiz {

namespace {
enum class Arrow { First, Previous, Next, Last };

// Triangle arrows, with a bar for the first and last record.
QIcon arrowIcon(Arrow arrow)
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const bool left = arrow == Arrow::First || arrow == Arrow::Previous;
    const bool bar = arrow == Arrow::First || arrow == Arrow::Last;
    const qreal tip = left ? 2 : 8;
    const qreal base = left ? 8 : 2;
    painter.drawPolygon(QPolygonF({QPointF(tip, 5), QPointF(base, 1), QPointF(base, 9)}));
    if (bar)
        painter.drawRect(QRectF(left ? 0.5 : 8, 1, 1.5, 8));
    return QIcon(pixmap);
}

QToolButton* makeArrow(QWidget* parent, const char* name, Arrow arrow)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // An arrow shows no text: a screen reader needs its name.
    static const char* const spoken[] = {"First record", "Previous record", "Next record",
                                         "Last record"};
    button->setAccessibleName(QString::fromLatin1(spoken[int(arrow)]));
    button->setIcon(arrowIcon(arrow));
    button->setIconSize(QSize(10, 10));
    // The browse control never takes the keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(16);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}
} // namespace

DataControl::DataControl(const QString& name, const QString& caption, QWidget* parent)
    : QFrame(parent)
    , m_recordset(this)
    , m_caption(new QLabel(caption, this))
    , m_first(makeArrow(this, "moveFirst", Arrow::First))
    , m_previous(makeArrow(this, "movePrevious", Arrow::Previous))
    , m_next(makeArrow(this, "moveNext", Arrow::Next))
    , m_last(makeArrow(this, "moveLast", Arrow::Last))
{
    setObjectName(name);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_last);
    connect(m_first, &QToolButton::clicked, &m_recordset, &pool::Recordset::MoveFirst);
    connect(m_previous, &QToolButton::clicked, &m_recordset, &pool::Recordset::MovePrevious);
    connect(m_next, &QToolButton::clicked, &m_recordset, &pool::Recordset::MoveNext);
    connect(m_last, &QToolButton::clicked, &m_recordset, &pool::Recordset::MoveLast);
}

QString DataControl::caption() const
{
    return m_caption->text();
}

QToolButton* DataControl::arrow(const char* name) const
{
    return findChild<QToolButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

} // namespace quiz
