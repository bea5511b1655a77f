// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>

namespace quiz {

// A label that reports a click: the mouse pressed and released on it. It can fit a text
// that is too long for its fixed size.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

    // Draws a single black line around the label, whatever its text colour.
    void setLineBorder(bool on);

    // Fitting, on from a minimum above 0: a text that does not fit into the label at the
    // font it inherits is drawn smaller, just enough to fit, but not below `points`. A text
    // that does not fit even then is cut off as usual and given whole in the tooltip.
    void setMinimumPoints(qreal points);
    // Sets the text and fits it.
    void setFittedText(const QString& text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();
    bool fits(const QFont& font) const;
    qreal advance(const QFontMetricsF& metrics, char16_t character) const;

    struct Fit {
        qreal points = 0;
        bool whole = true;
    };
    // The fit decided for each text, for the room and design font they were decided in.
    QHash<QString, Fit> m_fits;
    QSize m_fitRoom;
    QFont m_fitFont;
    // Characters' advances in the font last measured.
    mutable QHash<char16_t, qreal> m_advances;
    mutable QFont m_advanceFont;
    bool m_pressed = false;
    bool m_lineBorder = false;
    qreal m_minimumPoints = 0;
};

} // namespace quiz
