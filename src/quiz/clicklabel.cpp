// SPDX-License-Identifier: GPL-3.0-or-later
#include "clicklabel.h"

#include "textfit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace quiz {

namespace {
// Steps small enough that a fitted text is not made smaller than it needs to be.
constexpr qreal kPointStep = 0.25;
} // namespace

ClickLabel::ClickLabel(QWidget* parent)
    : QLabel(parent)
{
    // It shows texts of the question database.
    setTextFormat(Qt::PlainText);
}

void ClickLabel::setLineBorder(bool on)
{
    m_lineBorder = on;
    setContentsMargins(on ? QMargins(2, 1, 1, 1) : QMargins());
    update();
}

void ClickLabel::setMinimumPoints(qreal points)
{
    m_minimumPoints = points;
    fitText();
}

void ClickLabel::setFittedText(const QString& text)
{
    setText(text);
    fitText();
}

void ClickLabel::fitText()
{
    if (m_minimumPoints <= 0)
        return;
    // The font the label has when it is not fitting: its parent's.
    const QFont design = parentWidget() ? parentWidget()->font() : QApplication::font();
    // A decision holds while the room and the font stay the same.
    const QRect room = contentsRect();
    if (room.size() != m_fitRoom || design != m_fitFont) {
        m_fits.clear();
        m_fitRoom = room.size();
        m_fitFont = design;
    }
    QFont font = design;
    bool whole = true;
    if (const auto known = m_fits.constFind(text()); known != m_fits.cend()) {
        font.setPointSizeF(known->points);
        whole = known->whole;
    } else {
        whole = fits(font);
        for (qreal points = design.pointSizeF() - kPointStep;
             !whole && points >= m_minimumPoints - kPointStep / 2; points -= kPointStep) {
            font.setPointSizeF(points);
            whole = fits(font);
        }
        m_fits.insert(text(), {font.pointSizeF(), whole});
    }
    if (font.pointSizeF() == design.pointSizeF()) {
        if (testAttribute(Qt::WA_SetFont))
            setFont(QFont()); // inherit again
    } else if (font != this->font()) {
        setFont(font);
    }
    // The text comes from outside: escaped, it is shown as it stands, never as markup.
    const QString tip = whole ? QString() : QStringLiteral("<p>%1</p>").arg(text().toHtmlEscaped());
    if (tip != toolTip())
        setToolTip(tip);
}

bool ClickLabel::fits(const QFont& font) const
{
    if (text().isEmpty())
        return true;
    const QRect room = contentsRect();
    const QFontMetrics metrics(font, this);
    // Most texts fit with room to spare: a bound from their characters' widths says so
    // without shaping or laying out the text.
    if (m_advanceFont != font) {
        m_advances.clear();
        m_advanceFont = font;
    }
    const QFontMetricsF characterMetrics(font, this);
    const std::optional<int> lines =
        linesAtMost(text(), room.width(), [&](char16_t c) { return advance(characterMetrics, c); });
    if (lines && *lines * qCeil(characterMetrics.lineSpacing()) <= room.height())
        return true;
    // Measured as the label draws its text: word-wrapped inside the contents.
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 0x7fff),
                                              int(alignment()) | Qt::TextWordWrap, text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

qreal ClickLabel::advance(const QFontMetricsF& metrics, char16_t character) const
{
    auto known = m_advances.constFind(character);
    if (known == m_advances.cend())
        known = m_advances.insert(character, metrics.horizontalAdvance(QChar(character)));
    return *known;
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void ClickLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!m_lineBorder)
        return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ClickLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitText();
}

} // namespace quiz
