// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturewindow.h"

#include "files/regularfile.h"
#include "window/labels.h"
#include "window/secondarywindow.h"
#include "window/twips.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>

namespace figures {

namespace {
constexpr QSize kDesignedImageExtent(8822, 5400);
// A handful of the pools' largest figures, decoded.
constexpr qsizetype kRecentPicturesBytes = 16 * 1024 * 1024;
} // namespace

PictureWindow::PictureWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint)
    , m_image(window::plainLabel(this, "Image1"))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_imageExtent(kDesignedImageExtent)
{
    m_recentPictures.setMaxCost(kRecentPicturesBytes);
    window::prepareSecondaryWindow(this, QStringLiteral("frmPicture"),
                                   QStringLiteral("Use This Picture"));
    window::setBackground(this, Qt::white);
    setGeometry(window::twipsRect(60, 345, 8985, 6060));

    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image->setGeometry(QRect(QPoint(0, 0), window::twipsSize(kDesignedImageExtent.width(),
                                                               kDesignedImageExtent.height())));

    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setGeometry(window::twipsRect(4320, 5520, 735, 315));
    m_ok->raise();
    connect(m_ok, &QPushButton::clicked, this, &PictureWindow::Command1_Click);
}

void PictureWindow::setImageVisible(bool visible)
{
    m_image->setVisible(visible);
}

std::optional<QString> PictureWindow::loadPicture(const QString& file)
{
    auto opened = files::RegularFile::open(file);
    if (auto* reason = std::get_if<QString>(&opened))
        return *reason;
    const std::unique_ptr<QFile> device = std::get<files::RegularFile>(opened).release();
    if (!device)
        return QStringLiteral("it cannot be read");
    const QString key =
        QStringLiteral("%1\n%2\n%3")
            .arg(QFileInfo(file).absoluteFilePath())
            .arg(device->size())
            .arg(device->fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
    QPixmap pixmap;
    if (const QPixmap* known = m_recentPictures.object(key)) {
        pixmap = *known;
    } else {
        QImageReader reader(device.get());
        const QImage image = reader.read();
        if (image.isNull())
            return reader.errorString();
        pixmap = QPixmap::fromImage(image);
        m_recentPictures.insert(key, new QPixmap(pixmap),
                                qsizetype(pixmap.width()) * pixmap.height() * pixmap.depth() / 8);
    }
    m_image->setPixmap(pixmap);
    m_image->resize(pixmap.size());
    m_imageExtent =
        QSize(window::pixelsToTwips(pixmap.width()), window::pixelsToTwips(pixmap.height()));
    m_ok->raise();
    return std::nullopt;
}

void PictureWindow::clearPicture()
{
    m_image->setPixmap(QPixmap());
    describePicture(QString(), QString());
}

void PictureWindow::describePicture(const QString& name, const QString& description)
{
    m_image->setAccessibleName(name.isEmpty() ? QString() : QStringLiteral("Figure %1").arg(name));
    m_image->setAccessibleDescription(description);
    m_image->setToolTip(window::plainToolTip(description));
    // Said with the window's title when it opens, before the OK button that takes the focus.
    setAccessibleDescription(description);
}

QMargins PictureWindow::frame() const
{
    return m_framed ? windowHandle()->frameMargins() : m_assumedFrame;
}

QRect PictureWindow::outerGeometry() const
{
    return geometry().marginsAdded(frame());
}

void PictureWindow::setOuterGeometry(const QRect& outer)
{
    QRect client = outer.marginsRemoved(frame());
    client.setSize(client.size().expandedTo(QSize(1, 1)));
    setGeometry(client);
}

bool PictureWindow::event(QEvent* event)
{
    // The window manager frames the window after its first showing; the frame is known by
    // its first painting or activation at the latest.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        if (!m_framed && isVisible() && windowHandle() &&
            !windowHandle()->frameMargins().isNull()) {
            const QRect outer = outerGeometry();
            m_framed = true;
            if (frame() != m_assumedFrame)
                setOuterGeometry(outer);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void PictureWindow::Command1_Click()
{
    hide();
}

} // namespace figures
