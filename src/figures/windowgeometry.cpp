// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowgeometry.h"

#include "window/twips.h"

#include <QWidget>

namespace figures {

QSize fitSize(QSize imageExtent)
{
    return imageExtent + QSize(kFitMargin, kFitMargin);
}

QPoint cornerPlace(QSize outerSize, QRect screen)
{
    return QPoint(screen.x() + screen.width() - outerSize.width() - kCornerMargin,
                  screen.y() + screen.height() - outerSize.height() - kCornerMargin);
}

QRect pixelsToTwips(QRect pixels)
{
    return QRect(window::pixelsToTwips(pixels.x()), window::pixelsToTwips(pixels.y()),
                 window::pixelsToTwips(pixels.width()), window::pixelsToTwips(pixels.height()));
}

QRect outerGeometryTwips(const QWidget* window)
{
    return pixelsToTwips(window->frameGeometry());
}

void setOuterPlaceTwips(QWidget* window, QPoint topLeft)
{
    // For a top-level widget, move() places the frame's corner.
    window->move(window::twipsToPixels(topLeft.x()), window::twipsToPixels(topLeft.y()));
}

void setOuterSizeTwips(QWidget* window, QSize size)
{
    // The frame is known only once the window manager has decorated the window; until
    // then (and on platforms without frames) the outer size is the client size.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize outer = window::twipsSize(size.width(), size.height());
    window->resize((outer - frame).expandedTo(QSize(1, 1)));
}

} // namespace figures
