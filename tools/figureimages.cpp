#include "figureimages.h"

#include "pooltext.h"

#include <QImage>
#include <QRegularExpression>

namespace poolimport {

std::optional<FigureOption> parseFigureOption(const QString& option)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([^=]+)=(.+?)(?:@(\d+),(\d+),(\d+),(\d+))?$)"));
    const QRegularExpressionMatch match = pattern.match(option);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<QString> name = normalizeFigureName(match.captured(1));
    if (!name)
        return std::nullopt;
    FigureOption result{*name, {match.captured(2), std::nullopt}};
    if (match.hasCaptured(3)) {
        const QRect crop(match.captured(3).toInt(), match.captured(4).toInt(),
                         match.captured(5).toInt(), match.captured(6).toInt());
        if (crop.isEmpty())
            return std::nullopt;
        result.image.crop = crop;
    }
    return result;
}

std::optional<QString> writeFigureImage(const FigureImage& image, const QString& target)
{
    QImage picture(image.path);
    if (picture.isNull())
        return QStringLiteral("%1 is no readable image").arg(image.path);
    if (image.crop) {
        if (!picture.rect().contains(*image.crop))
            return QStringLiteral("the part %1,%2,%3,%4 lies outside %5 (%6 x %7)")
                .arg(image.crop->x())
                .arg(image.crop->y())
                .arg(image.crop->width())
                .arg(image.crop->height())
                .arg(image.path)
                .arg(picture.width())
                .arg(picture.height());
        picture = picture.copy(*image.crop);
    }
    if (picture.width() > kPictureWidth || picture.height() > kPictureHeight)
        picture = picture.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    if (!picture.save(target, "PNG"))
        return QStringLiteral("cannot write %1").arg(target);
    return std::nullopt;
}

} // namespace poolimport
