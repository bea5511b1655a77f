// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowgeometry.h"

#include "window/twips.h"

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

} // namespace figures
