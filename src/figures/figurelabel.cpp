// SPDX-License-Identifier: GPL-3.0-or-later
#include "figurelabel.h"

#include "files/regularfile.h"
#include "pool/database.h"
#include "window/labels.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace figures {

FigureLabel::FigureLabel(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMaximumHeight(kFigureArea.height());
    hide();
}

void FigureLabel::setSource(FigureTable table, QString folder)
{
    m_table = std::move(table);
    m_folder = std::move(folder);
    forgetPictures();
}

void FigureLabel::setSourceOf(const pool::Database& database)
{
    setSource(figureTableFor(&database), QFileInfo(database.path()).absolutePath());
}

void FigureLabel::showFigureOf(const QString& number)
{
    const FigureEntry* entry = findFigure(m_table, number);
    if (!entry) {
        m_shownName.clear();
        m_shownDescription.clear();
        setToolTip(QString());
        setAccessibleDescription(QString());
        clear();
        hide();
        return;
    }
    m_shownName = figureName(*entry);
    m_shownDescription = entry->description;
    // Those who cannot see the figure read it, and those who can may check what it shows.
    setAccessibleDescription(m_shownDescription);
    setToolTip(window::plainToolTip(m_shownDescription));
    const std::variant<QPixmap, QString> read = picture(entry->file);
    if (const auto* pixmap = std::get_if<QPixmap>(&read)) {
        setPixmap(*pixmap);
        setAccessibleName(
            QStringLiteral("Figure %1 of question %2").arg(m_shownName, number.trimmed()));
    } else {
        const QString why = QStringLiteral("The figure \"%1\" cannot be shown: %2.")
                                .arg(entry->file, std::get<QString>(read));
        window::setWrappedText(this, why);
        setAccessibleName(why);
    }
    show();
}

void FigureLabel::readAhead(QStringList numbers)
{
    const bool idle = m_toRead.isEmpty();
    m_toRead = std::move(numbers);
    if (idle && !m_toRead.isEmpty())
        QMetaObject::invokeMethod(this, &FigureLabel::readNext, Qt::QueuedConnection);
}

void FigureLabel::readNext()
{
    while (!m_toRead.isEmpty()) {
        const FigureEntry* entry = findFigure(m_table, m_toRead.takeFirst());
        if (!entry || m_pictures.contains(entry->file))
            continue;
        picture(entry->file);
        break;
    }
    if (!m_toRead.isEmpty())
        QMetaObject::invokeMethod(this, &FigureLabel::readNext, Qt::QueuedConnection);
}

void FigureLabel::forgetPictures()
{
    m_pictures.clear();
}

std::variant<QPixmap, QString> FigureLabel::picture(const QString& file)
{
    if (const auto kept = m_pictures.constFind(file); kept != m_pictures.cend())
        return *kept;
    if (const std::optional<QString> problem = figureNameProblem(file))
        return *problem;
    // A device or pipe in the folder could block the reader: only plain files are read.
    const QFileInfo info(QDir(m_folder).filePath(file));
    if (!info.exists() && !info.isSymLink())
        return QStringLiteral("there is no such file");
    auto opened = files::RegularFile::open(info.filePath());
    if (const auto* reason = std::get_if<QString>(&opened))
        return *reason;
    const std::unique_ptr<QFile> device = std::get<files::RegularFile>(opened).release();
    QImageReader reader(device.get());
    QImage image = reader.read();
    if (image.isNull())
        return reader.errorString();
    if (image.width() > kFigureArea.width() || image.height() > kFigureArea.height())
        image = image.scaled(kFigureArea, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return *m_pictures.insert(file, QPixmap::fromImage(image));
}

} // namespace figures
