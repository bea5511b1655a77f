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

// A page image from a PDF, read only when its size is that of a page and Qt may decode it:
// the file comes from outside, and a decoded image takes four (or eight) bytes a pixel.
// `shown` names it in the reason it cannot be read.
std::variant<QImage, QString> readPageImage(const QString& path, const QString& shown)
{
    constexpr qint64 kMaxPixels = 40'000'000; // a letter page at 600 dpi is 34 million
    auto opened = files::RegularFile::open(path);
    if (auto* reason = std::get_if<QString>(&opened))
        return QStringLiteral("%1: %2").arg(shown, *reason);
    const std::unique_ptr<QFile> device = std::get<files::RegularFile>(opened).release();
    QImageReader reader(device.get());
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return QStringLiteral("%1 is larger than a page (%2 x %3 pixels)")
            .arg(shown)
            .arg(size.width())
            .arg(size.height());
    // Qt refuses to decode an image whose pixels take more than its allocation limit; said
    // here in words, before it tries.
    const int bitsPerPixel = reader.imageFormat() == QImage::Format_Invalid
                                 ? 32
                                 : QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) << 20;
    const qint64 bytes =
        size.isValid() ? qint64(size.width()) * size.height() * std::max(bitsPerPixel, 32) / 8 : 0;
    if (limitBytes > 0 && bytes > limitBytes)
        return QStringLiteral("%1 is too large to decode (%2 x %3 pixels take %4 MiB, more than "
                              "the %5 MiB an image may take)")
            .arg(shown)
            .arg(size.width())
            .arg(size.height())
            .arg((bytes + (1 << 20) - 1) >> 20)
            .arg(QImageReader::allocationLimit());
    QImage picture = reader.read();
    if (picture.isNull())
        return QStringLiteral("%1 is no readable image (%2)").arg(shown, reader.errorString());
    return picture;
}

// The smallest rectangle within `area` that holds all its content; empty for a blank area.
QRect contentOf(const QImage& image, const QRect& area)
{
    int left = area.right() + 1, right = area.left() - 1;
    int top = area.bottom() + 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isBlank(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Cuts away the white around a figure (pages of figures have wide margins) and puts a
// small white border around it.
QImage trimMargins(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect content = contentOf(rgb, rgb.rect());
    if (content.isEmpty())
        return image;
    constexpr int border = 8;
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

std::variant<QImage, QString> prepareFigureImage(const FigureImage& image)
{
    const QString shown = image.origin.isEmpty() ? image.path : image.origin;
    std::variant<QImage, QString> read = readPageImage(image.path, shown);
    if (auto* reason = std::get_if<QString>(&read))
        return *reason;
    QImage picture = std::get<QImage>(std::move(read));
    if (image.crop) {
        if (!picture.rect().contains(*image.crop))
            return QStringLiteral("the part %1,%2,%3,%4 lies outside %5 (%6 x %7)")
                .arg(image.crop->x())
                .arg(image.crop->y())
                .arg(image.crop->width())
                .arg(image.crop->height())
                .arg(shown)
                .arg(picture.width())
                .arg(picture.height());
        picture = picture.copy(*image.crop);
    }
    picture = trimMargins(picture);
    if (picture.width() > kPictureWidth || picture.height() > kPictureHeight)
        picture = picture.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    return picture;
}

namespace {

// The spans of `area` along one direction that white bands of at least `gap` lines keep apart.
std::vector<std::pair<int, int>> spansApart(const QImage& image, const QRect& area, bool rows,
                                            int gap)
{
    const int first = rows ? area.top() : area.left();
    const int last = rows ? area.bottom() : area.right();
    const auto blankLine = [&](int at) {
        const int from = rows ? area.left() : area.top();
        const int to = rows ? area.right() : area.bottom();
        for (int i = from; i <= to; ++i) {
            const QRgb pixel = rows ? image.pixel(i, at) : image.pixel(at, i);
            if (!isBlank(pixel))
                return false;
        }
        return true;
    };
    std::vector<std::pair<int, int>> spans;
    int start = first;
    int blankRun = 0;
    for (int at = first; at <= last; ++at) {
        if (blankLine(at)) {
            ++blankRun;
            continue;
        }
        if (blankRun >= gap && at - blankRun > start) {
            spans.emplace_back(start, at - blankRun - 1);
            start = at;
        }
        blankRun = 0;
    }
    spans.emplace_back(start, last);
    return spans;
}

void collectParts(const QImage& image, const QRect& area, int gap, bool rows,
                  std::vector<QRect>& parts, int depth)
{
    const QRect content = contentOf(image, area);
    if (content.isEmpty())
        return;
    // Bands of rows first, then the columns within each band, and so on.
    const auto spans = spansApart(image, content, rows, gap);
    if (spans.size() == 1) {
        const auto across = spansApart(image, content, !rows, gap);
        if (across.size() == 1 || depth > 8) {
            parts.push_back(content);
            return;
        }
        collectParts(image, content, gap, !rows, parts, depth + 1);
        return;
    }
    for (const auto& [from, to] : spans) {
        const QRect piece = rows ? QRect(content.left(), from, content.width(), to - from + 1)
                                 : QRect(from, content.top(), to - from + 1, content.height());
        collectParts(image, piece, gap, !rows, parts, depth + 1);
    }
}
} // namespace

std::vector<QRect> figureParts(const QImage& image, int gap)
{
    std::vector<QRect> parts;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    collectParts(rgb, rgb.rect(), std::max(gap, 1), true, parts, 0);
    return parts;
}

std::variant<QMap<QString, FigureImage>, QString>
cutFigures(const QStringList& images, const QStringList& names, const QStringList& origins)
{
    std::vector<QImage> pictures;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QString& path = images.at(i);
        const QString shown = origins.value(i).isEmpty() ? path : origins.value(i);
        std::variant<QImage, QString> read = readPageImage(path, shown);
        if (auto* reason = std::get_if<QString>(&read))
            return *reason;
        pictures.push_back(std::get<QImage>(std::move(read)));
    }
    // From bands of a fifth of the smaller side down to a few pixels: the widest that parts
    // the figures leaves each figure whole.
    for (const int percent : {20, 15, 10, 7, 5, 3, 2, 1}) {
        QMap<QString, FigureImage> cut;
        qsizetype next = 0;
        bool fits = true;
        for (std::size_t i = 0; i < pictures.size() && fits; ++i) {
            const QImage& picture = pictures[i];
            const int gap = std::min(picture.width(), picture.height()) * percent / 100;
            for (const QRect& part : figureParts(picture, gap)) {
                if (next >= names.size()) {
                    fits = false;
                    break;
                }
                cut.insert(names.at(next++),
                           {images.at(qsizetype(i)), part, {}, origins.value(qsizetype(i))});
            }
        }
        if (fits && next == names.size())
            return cut;
    }
    return QStringLiteral("its %1 image(s) cannot be cut into the %2 figures (%3)")
        .arg(images.size())
        .arg(names.size())
        .arg(names.join(u' '));
}

} // namespace poolimport
