// SPDX-License-Identifier: GPL-3.0-or-later
#include "figurecontroller.h"

#include "picturewindow.h"
#include "tablewindow.h"
#include "text/text.h"
#include "window/events.h"
#include "window/twips.h"
#include "windowgeometry.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace figures {

namespace {

QRect screenOf(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QMargins frameOf(const QWidget* window)
{
    // The native window knows its frame as soon as the window manager has put it there;
    // the widget learns it only with its next move or resize.
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void showModeless(QWidget& window)
{
    // Showing a hidden window brings it to the front; a shown one must be raised.
    if (window.isVisible())
        window.raise();
    else
        window.show();
    window.activateWindow();
}

} // namespace

FigureController::FigureController(QAbstractButton* showPictureButton, window::Dialogs& dialogs,
                                   QObject* parent)
    : QObject(parent)
    , m_showPictureButton(showPictureButton)
    , m_dialogs(dialogs)
    , m_table(builtinFigureTable())
    , m_screenGeometry(screenOf)
    , m_windowFrame(frameOf)
{
}

FigureController::~FigureController()
{
    delete m_picture.data();
    delete m_tableWindow.data();
}

void FigureController::setFigureTable(FigureTable table)
{
    m_table = std::move(table);
}

void FigureController::setScreenGeometry(ScreenGeometry screenGeometry)
{
    m_screenGeometry = std::move(screenGeometry);
}

void FigureController::setWindowFrame(WindowFrame windowFrame)
{
    m_windowFrame = std::move(windowFrame);
}

PictureWindow* FigureController::pictureWindow() const
{
    return m_picture.data();
}

TableWindow* FigureController::tableWindow() const
{
    return m_tableWindow.data();
}

PictureWindow& FigureController::picture()
{
    if (!m_picture)
        m_picture = new PictureWindow;
    return *m_picture;
}

TableWindow& FigureController::table()
{
    if (!m_tableWindow)
        m_tableWindow = new TableWindow;
    return *m_tableWindow;
}

void FigureController::figureStep(const QString& number)
{
    if (const FigureEntry* entry = findFigure(m_table, number))
        hit(*entry, text::trimSpaces(number));
    else
        miss();
}

void FigureController::hit(const FigureEntry& entry, const QString& number)
{
    PictureWindow& window = picture();
    // Its own frame is known only once it has been shown; the quiz window's frame, from the
    // same window manager, stands in until then.
    window.setAssumedFrame(m_windowFrame(m_showPictureButton->window()));
    QRect outer = window.outerGeometry();
    if (entry.handling == Handling::Fit) {
        // Sized from the picture shown before this one; the window stays where it is.
        const QSize size = fitSize(window.imageExtent());
        outer.setSize(window::twipsSize(size.width(), size.height()));
    } else {
        const QRect screen = pixelsToTwips(m_screenGeometry(&window));
        const QPoint place = cornerPlace(pixelsToTwips(outer).size(), screen);
        outer.moveTopLeft(
            QPoint(window::twipsToPixels(place.x()), window::twipsToPixels(place.y())));
    }
    window.setOuterGeometry(outer);
    window.setImageVisible(true);

    std::optional<QString> error = figureNameProblem(entry.file);
    if (!error)
        error = window.loadPicture(entry.file);
    if (error) {
        // No picture of another question may stand in for the missing one.
        window.clearPicture();
        window.hide();
        m_showPictureButton->hide();
        // The first question's figure is looked at while the window is being shown: the
        // message waits until the window is on the screen, so that it stands over it.
        QWidget* over = m_showPictureButton->window();
        const QString text =
            QStringLiteral("The figure \"%1\" for question %2 cannot be shown: %3.")
                .arg(entry.file, number, *error);
        if (over->isVisible() && !(over->windowHandle() && over->windowHandle()->isExposed()))
            window::afterFirstPicture(over, this,
                                      [this, over, text] { m_dialogs.message(over, text); });
        else
            m_dialogs.message(over, text);
        return;
    }
    window.describePicture(figureName(entry), entry.description);
    // Tab reaches the button, never the picture: the button tells what the figure shows.
    const QString name = figureName(entry);
    m_showPictureButton->setAccessibleDescription(
        entry.description.isEmpty()
            ? QStringLiteral("Shows figure %1").arg(name)
            : QStringLiteral("Shows figure %1: %2").arg(name, entry.description));
    m_figureShown = true;
    m_showPictureButton->show();
}

void FigureController::miss()
{
    m_showPictureButton->hide();
    picture().hide();
    table().hide();
}

void FigureController::Command11_Click()
{
    if (m_figureShown) {
        showModeless(picture());
        return;
    }
    TableWindow& window = table();
    if (const auto error = window.loadDocument())
        m_dialogs.message(
            m_showPictureButton->window(),
            QStringLiteral("The table \"%1\" cannot be shown: %2.").arg(kTableFileName, *error));
    showModeless(window);
}

void FigureController::hidePictureWindow()
{
    picture().hide();
}

} // namespace figures
