// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace figures {

// frmPicture: shows one figure at its natural size, with an OK button over it.
class PictureWindow : public QWidget {
    Q_OBJECT
public:
    // Created hidden, in its designed place and size, without a picture.
    PictureWindow();

    // The extent of Image1 in twips: as designed until a picture is loaded, then the
    // natural size of the picture loaded last.
    QSize imageExtent() const { return m_imageExtent; }
    void setImageVisible(bool visible);
    // Reads a picture file (any format Qt reads) by a name relative to the working
    // directory. On failure Image1 keeps its extent, and the result says why.
    std::optional<QString> loadPicture(const QString& file);
    // Forgets the picture shown, so that no figure of another question can appear.
    void clearPicture();
    // Names the picture shown for a screen reader ("Figure T-1") and says what it shows, as
    // its accessible description and tooltip, and as the window's description.
    void describePicture(const QString& name, const QString& description);

    // The whole window, frame and caption included, in pixels. Until the window manager
    // has framed the window, its frame is taken to be the assumed one (set it before each
    // placement); when the real frame turns out to differ, the window is set right so that
    // its outer rectangle stays where it was put.
    QRect outerGeometry() const;
    void setOuterGeometry(const QRect& outer);
    void setAssumedFrame(const QMargins& frame) { m_assumedFrame = frame; }

    void Command1_Click();

protected:
    bool event(QEvent* event) override;

private:
    QMargins frame() const;

    QLabel* m_image;
    QPushButton* m_ok;
    QSize m_imageExtent;
    // Pictures read lately, by file, size and time of change: the questions of one figure
    // come one after another, and each would decode it again.
    QCache<QString, QPixmap> m_recentPictures;
    QMargins m_assumedFrame;
    bool m_framed = false;
};

} // namespace figures
