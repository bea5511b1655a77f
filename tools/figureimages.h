// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

class QImage;

// Figure images as the picture window shows them: at their natural size, cut off at the
// window's image area. Large images are therefore cut out and scaled down on import.
namespace poolimport {

// The image area of the picture window, 8822 x 5400 twips, in pixels at 96 dpi.
inline constexpr int kPictureWidth = 588;
inline constexpr int kPictureHeight = 360;

struct FigureImage {
    QString path;
    std::optional<QRect> crop; // in pixels of the image file
    QString description = {};  // what it shows in words, from the text file beside it
    // How messages name it when its file is not the user's: "image 3 on page 12 of
    // general.pdf" for a file that lives only while the PDF is read. Empty: its path.
    QString origin = {};
};

// What the text file beside an image ("T-1.txt" beside "T-1.png") says the figure shows:
// its lines joined, a blank line keeping paragraphs apart. Empty when there is no such file,
// and with the reason when it cannot be read.
struct FigureDescription {
    QString text;
    std::optional<QString> problem;
};
FigureDescription readFigureDescription(const QString& imagePath);
// The text of a description file as the database keeps it.
QString figureDescriptionText(const QString& fileText);

// "NAME=FILE" or "NAME=FILE@X,Y,W,H" as given to --figure; nothing when malformed.
struct FigureOption {
    QString name; // normalized, "T-1"
    FigureImage image;
};
std::optional<FigureOption> parseFigureOption(const QString& option);

// The figure as it is written beside the database: the given part of the image, without its
// white margins, scaled down to the picture area when larger. Why it cannot be made, if not:
// the file is no image that can be read, is larger than a page, or would need more memory to
// decode than Qt gives an image; the reason names the image by its origin.
std::variant<QImage, QString> prepareFigureImage(const FigureImage& image);

// The figures of an image that holds several, in reading order (top to bottom, then left to
// right): parts of it apart from each other by white bands at least `gap` pixels wide, each
// cut down to its content.
std::vector<QRect> figureParts(const QImage& image, int gap);

// The figures `names` (in their natural order) cut from `images` (in page order), where some
// image holds several: white bands from wide to narrow are tried until the images fall apart
// into exactly as many parts as there are names. Why they cannot be cut so, if not.
// `origins` names the images in what is said (see FigureImage::origin), as `images` where
// empty.
std::variant<QMap<QString, FigureImage>, QString>
cutFigures(const QStringList& images, const QStringList& names, const QStringList& origins = {});

} // namespace poolimport
