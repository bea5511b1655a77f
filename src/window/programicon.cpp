// SPDX-License-Identifier: GPL-3.0-or-later
#include "programicon.h"

#include "deferredicon.h"

#include <QPainter>

namespace window {

void paintProgramIcon(QPainter& painter, qreal size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kProgramIconUnits, size / kProgramIconUnits);

    painter.setPen(QPen(QColor(40, 40, 40), 1.6));
    // The mast: two legs with cross bracing.
    painter.drawLine(QPointF(10, 30), QPointF(14, 6));
    painter.drawLine(QPointF(18, 30), QPointF(14, 6));
    for (qreal y = 26; y > 9; y -= 5) {
        const qreal half = (y - 6) / 24 * 4;
        painter.drawLine(QPointF(14 - half, y), QPointF(14 + half, y - 5));
    }
    // Waves to the right of the top.
    painter.setPen(QPen(QColor(200, 0, 0), 1.8));
    for (int i = 1; i <= 3; ++i) {
        const qreal r = 4.5 * i;
        painter.drawArc(QRectF(14 - r, 6 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    painter.restore();
}

QImage programIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintProgramIcon(painter, size);
    return image;
}

QIcon programIcon()
{
    // Painted when the window system first asks for it, which some never do.
    return deferredIcon(
        [] {
            QIcon icon;
            for (int size : {16, 32, 48})
                icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
            return icon;
        },
        true);
}

} // namespace window
