// SPDX-License-Identifier: GPL-3.0-or-later
#include "figureimages.h"

#include "files/regularfile.h"
#include "pooltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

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

namespace {
bool isBlank(QRgb pixel)
{
    return qAlpha(pixel) < 16 || qGray(pixel) > 235;
}

// Cuts away the white around a figure (pages of figures have wide margins) and puts a
// small white border around it.
QImage trimMargins(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (isBlank(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return image;
    constexpr int border = 8;
    const QRect content(QPoint(left, top), QPoint(right, bottom));
    QImage trimmed(content.size() + QSize(2 * border, 2 * border), QImage::Format_RGB32);
    trimmed.fill(Qt::white);
    QPainter painter(&trimmed);
    painter.drawImage(QPoint(border, border), rgb, content);
    return trimmed;
}
} // namespace

QString figureDescriptionText(const QString& fileText)
{
    QStringList paragraphs;
    QStringList lines;
    const auto endParagraph = [&] {
        if (!lines.isEmpty())
            paragraphs << lines.join(u' ');
        lines.clear();
    };
    for (const QString& line : fileText.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            endParagraph();
        else
            lines << trimmed;
    }
    endParagraph();
    return paragraphs.join(u'\n');
}

FigureDescription readFigureDescription(const QString& imagePath)
{
    // A description is a few sentences; anything near this is no description.
    constexpr qint64 kMaxDescriptionBytes = 64 * 1024;
    const QFileInfo image(imagePath);
    const QString path = image.dir().filePath(image.completeBaseName() + QStringLiteral(".txt"));
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return {};
    auto read = files::readRegularFile(path, kMaxDescriptionBytes);
    if (const auto* reason = std::get_if<QString>(&read))
        return {QString(), QStringLiteral("%1: %2").arg(path, *reason)};
    return {figureDescriptionText(QString::fromUtf8(std::get<QByteArray>(read))), std::nullopt};
}

std::optional<QString> writeFigureImage(const FigureImage& image, const QString& target)
{
    auto opened = files::RegularFile::open(image.path);
    if (auto* reason = std::get_if<QString>(&opened))
        return QStringLiteral("%1: %2").arg(image.path, *reason);
    const std::unique_ptr<QFile> device = std::get<files::RegularFile>(opened).release();
    QImageReader reader(device.get());
    QImage picture = reader.read();
    if (picture.isNull())
        return QStringLiteral("%1 is no readable image (%2)").arg(image.path, reader.errorString());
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
    picture = trimMargins(picture);
    if (picture.width() > kPictureWidth || picture.height() > kPictureHeight)
        picture = picture.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    if (!picture.save(target, "PNG"))
        return QStringLiteral("cannot write %1").arg(target);
    return std::nullopt;
}

} // namespace poolimport
