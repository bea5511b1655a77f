// SPDX-License-Identifier: GPL-3.0-or-later
#include "figures/figurecontroller.h"
#include "figures/picturewindow.h"
#include "figures/tablewindow.h"
#include "pool/database.h"
#include "support/fixtures.h"
#include "window/programicon.h"
#include "window/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

using namespace figures;
using namespace Qt::StringLiterals;
using window::pixelsToTwips;
using window::twipsToPixels;

namespace {

// Records each message instead of showing a box, so tests can compare the exact words. Every other
// prompt returns at once with an empty string, false or -1, as if the user declined it.
class RecordingDialogs final : public window::Dialogs {
public:
    void message(QWidget*, const QString& text) override { messages << text; }
    QString input(QWidget*, const QString&) override { return {}; }
    bool ask(QWidget*, const QString&) override { return false; }
    int choose(QWidget*, const QString&, const QStringList&) override { return -1; }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString folderName(QWidget*, const QString&, const QString&) override { return {}; }
    // Filled by message() in call order; init() clears it before each test.
    QStringList messages;
};

// 1024 x 768 pixels: 15360 x 11520 twips.
const QRect kScreen(0, 0, 1024, 768);

// Finds the picture label by its object name. findChild returns null when there is no such label,
// and shownPicture dereferences the result, so the window must already hold the label.
QLabel* image(QWidget* window)
{
    return window->findChild<QLabel*>(u"Image1"_s);
}

QSize shownPicture(QWidget* window)
{
    return image(window)->pixmap().size();
}

// Where the corner rule puts a window of the given outer pixel size, in pixels.
QPoint cornerInPixels(QSize outer, QRect screen)
{
    // Only the screen's width and height are used, so the result holds for a screen at the origin,
    // like kScreen. Going through twips and back gives the expected point the same rounding as a
    // placement made in twips. On the 1024-pixel screen, 15 twips make a pixel.
    return QPoint(
        twipsToPixels(pixelsToTwips(screen.width()) - pixelsToTwips(outer.width()) - 250),
        twipsToPixels(pixelsToTwips(screen.height()) - pixelsToTwips(outer.height()) - 250));
}

} // namespace

// Drives FigureController with real widgets inside a temporary folder made the current one, so
// figures and the table document are found by bare file names.
class TestFigureWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void designState();
    void hitPreparesWithoutShowing_data();
    void hitPreparesWithoutShowing();
    void missHidesButtonAndWindows_data();
    void missHidesButtonAndWindows();
    void firstFitFromDesignedExtentSecondFromBitmap_data();
    void firstFitFromDesignedExtentSecondFromBitmap();
    void pictureChangedOnDiskIsReadAgain();
    void cornerAfterFitUsesFittedSize();
    void cornerUsesSizeGivenByUser();
    void negativePlacesOnSmallScreen();
    void openWindowFollowsTheQuestion();
    void okAndCorrectAnswerHide();
    void missBeforeAnyHitCreatesBothWindowsHidden();
    void figureShownStaysAfterMiss();
    void tableWindowShowsDocument();
    void tableWindowWithoutDocument_data();
    void tableWindowWithoutDocument();
    void closeBoxDiscardsPictureWindow();
    void unreadableFigure_data();
    void unreadableFigure();
    void figureNameLeavingTheFolderIsRefused();
    void figuresTableReplacesBuiltinTable();
    void figureTextsDescribeThePicture();
    void focusStopsAreNamed();

private:
    void saveBitmap(const QString& name, QSize size, QColor colour = Qt::darkGreen);
    void makeController();

    std::unique_ptr<QTemporaryDir> m_dir;
    // The current folder is changed for each test and restored from here in cleanup(), before
    // m_dir deletes the temporary folder.
    QString m_previousDir;
    // Parent of m_button, so resetting it deletes the button; m_button itself owns nothing.
    std::unique_ptr<QWidget> m_quiz;
    QPushButton* m_button = nullptr;
    RecordingDialogs m_dialogs;
    // Built from m_button and m_dialogs, so cleanup() resets it before m_quiz deletes the button.
    std::unique_ptr<FigureController> m_controller;
    // Read through lambdas at each call. A test may therefore change m_screen or m_frame after
    // makeController(), and the controller sees the new value.
    QRect m_screen = kScreen;
    QMargins m_frame; // the window manager's frame around a window
};

// A failed QVERIFY here returns only from this helper. The calling test goes on, but the failure
// is recorded.
void TestFigureWindows::saveBitmap(const QString& name, QSize size, QColor colour)
{
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(colour);
    QVERIFY(bitmap.save(m_dir->filePath(name)));
}

void TestFigureWindows::makeController()
{
    m_controller = std::make_unique<FigureController>(m_button, m_dialogs);
    // The callbacks capture this rather than copies of the values, which is why later changes to
    // m_screen and m_frame reach the controller.
    m_controller->setScreenGeometry([this](const QWidget*) { return m_screen; });
    m_controller->setWindowFrame([this](const QWidget*) { return m_frame; });
}

void TestFigureWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    // From here on, relative names such as T6-1.bmp resolve inside the temporary folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // These pixel sizes are what the tests later expect shownPicture() to return for each file.
    saveBitmap(u"T6-1.bmp"_s, QSize(120, 80));
    saveBitmap(u"N6-1.bmp"_s, QSize(140, 90), Qt::darkBlue);
    saveBitmap(u"A5-1.bmp"_s, QSize(300, 200));
    saveBitmap(u"A6-1.bmp"_s, QSize(160, 100));
    saveBitmap(u"A6-2.bmp"_s, QSize(700, 500));

    m_quiz = std::make_unique<QWidget>();
    m_button = new QPushButton(u"Show Picture"_s, m_quiz.get());
    m_button->setObjectName(u"Command11"_s);
    // The button starts hidden; the tests expect a hit to show it and a miss to hide it.
    m_button->hide();
    m_dialogs.messages.clear();
    m_screen = kScreen;
    m_frame = QMargins();
    makeController();
}

void TestFigureWindows::cleanup()
{
    // The controller goes first, while the button it was built with still exists.
    m_controller.reset();
    m_quiz.reset();
    // Windows removed with deleteLater are destroyed only when deferred-delete events run.
    // Flushing them here lets the final check find no top-level widgets left over from this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The test leaves the folder before the temporary directory deletes it.
    QVERIFY(QDir::setCurrent(m_previousDir));
    m_dir.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestFigureWindows::designState()
{
    // Hiding before any figure step must do no harm while no window exists yet. A miss then
    // creates both windows in their designed state.
    m_controller->hidePictureWindow();
    m_controller->figureStep(u"G1A01"_s);
    PictureWindow* picture = m_controller->pictureWindow();
    QVERIFY(picture);
    QCOMPARE(picture->objectName(), u"frmPicture"_s);
    QCOMPARE(picture->windowTitle(), u"Use This Picture"_s);
    QVERIFY(picture->isWindow());
    QVERIFY(!picture->parentWidget());
    // Positions and sizes are checked in designed twips, converted to pixels by window::twipsRect.
    QCOMPARE(picture->geometry(), window::twipsRect(60, 345, 8985, 6060));
    QCOMPARE(picture->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(picture->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(picture->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(picture->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(image(picture)->geometry(), QRect(QPoint(0, 0), window::twipsSize(8822, 5400)));
    QVERIFY(image(picture)->pixmap().isNull());
    QCOMPARE(picture->imageExtent(), QSize(8822, 5400));
    auto* ok = picture->findChild<QPushButton*>(u"Command1"_s);
    QVERIFY(ok);
    QCOMPARE(ok->text(), u"OK"_s);
    QCOMPARE(ok->geometry(), window::twipsRect(4320, 5520, 735, 315));

    TableWindow* table = m_controller->tableWindow();
    QVERIFY(table);
    QCOMPARE(table->objectName(), u"frmTable"_s);
    QCOMPARE(table->windowTitle(), u"Use This Table"_s);
    QCOMPARE(table->size(), window::twipsSize(8955, 4845));
    // Equal minimum and maximum sizes keep the table window at a fixed size.
    QCOMPARE(table->minimumSize(), table->maximumSize());
    // The program gives its icon to every window, as main() does, but this one has none.
    QApplication::setWindowIcon(window::programIcon());
    QVERIFY(table->windowIcon().isNull());
    QVERIFY(!picture->windowIcon().isNull());
    QApplication::setWindowIcon(QIcon());
    auto* box = table->findChild<QTextEdit*>(u"RichTextBox1"_s);
    QVERIFY(box);
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->geometry(), window::twipsRect(120, 240, 8655, 4575));
}

void TestFigureWindows::hitPreparesWithoutShowing_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QMargins>("frame");
    QTest::addRow("plain") << u"T6A02"_s << QSize(120, 80) << QMargins();
    QTest::addRow("spaces around") << u"  T6A02 "_s << QSize(120, 80) << QMargins();
    QTest::addRow("group 14 gets an N bitmap") << u"T6B04"_s << QSize(140, 90) << QMargins();
    QTest::addRow("group 3 serial 09") << u"E6A09"_s << QSize(700, 500) << QMargins();
    // The frame counts from the first placement on, before the window was ever shown.
    QTest::addRow("in a window frame") << u"T6A02"_s << QSize(120, 80) << QMargins(4, 25, 4, 4);
}

void TestFigureWindows::hitPreparesWithoutShowing()
{
    QFETCH(QString, number);
    QFETCH(QSize, bitmap);
    QFETCH(QMargins, frame);
    // The frame is set before the first figure step, so even the first corner placement counts it.
    m_frame = frame;
    m_controller->figureStep(number);

    PictureWindow* picture = m_controller->pictureWindow();
    QVERIFY(picture);
    // A hit loads and places the picture and shows the button, but the window itself stays hidden
    // until Command11_Click.
    QVERIFY(!picture->isVisible());
    QVERIFY(m_controller->figureShown());
    QVERIFY(!m_button->isHidden());
    QCOMPARE(shownPicture(picture), bitmap);
    QVERIFY(!image(picture)->isHidden());
    // Corner handling: moved, not sized; the frame's corner stands 250 twips inside the
    // screen's.
    QCOMPARE(picture->size(), window::twipsSize(8985, 6060));
    // The outer rectangle is the client geometry plus the frame; its top left is the point the
    // corner rule positions.
    const QRect outer = picture->geometry().marginsAdded(frame);
    QCOMPARE(outer.topLeft(), cornerInPixels(outer.size(), kScreen));
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestFigureWindows::missHidesButtonAndWindows_data()
{
    QTest::addColumn<QString>("number");
    QTest::addRow("lower case") << u"t6a02"_s;
    QTest::addRow("spaces only") << u"    "_s;
    QTest::addRow("group 3 gap at serial 08") << u"E6A08"_s;
    QTest::addRow("no figure") << u"G9D11"_s;
}

void TestFigureWindows::missHidesButtonAndWindows()
{
    QFETCH(QString, number);
    // A figure is shown first, so the miss has an open window and a visible button to hide.
    m_controller->figureStep(u"T6A02"_s);
    m_controller->Command11_Click();
    PictureWindow* picture = m_controller->pictureWindow();
    QVERIFY(picture->isVisible());
    // The frame geometry is kept to check that the hidden window still holds the same place.
    const QRect placed = picture->frameGeometry();

    m_controller->figureStep(number);
    QVERIFY(m_button->isHidden());
    QVERIFY(!picture->isVisible());
    QVERIFY(m_controller->tableWindow());
    QVERIFY(!m_controller->tableWindow()->isVisible());
    // The window keeps place, size and bitmap while hidden.
    QCOMPARE(m_controller->pictureWindow(), picture);
    QCOMPARE(picture->frameGeometry(), placed);
    QCOMPARE(shownPicture(picture), QSize(120, 80));
}

void TestFigureWindows::firstFitFromDesignedExtentSecondFromBitmap_data()
{
    QTest::addColumn<QMargins>("frame");
    QTest::addRow("no frame") << QMargins();
    // Sized by the outer rectangle from the first fit on, before the window was shown.
    QTest::addRow("in a window frame") << QMargins(4, 25, 4, 4);
}

void TestFigureWindows::firstFitFromDesignedExtentSecondFromBitmap()
{
    QFETCH(QMargins, frame);
    m_frame = frame;
    m_controller->figureStep(u"E5H01"_s);
    PictureWindow* picture = m_controller->pictureWindow();
    QVERIFY(picture);
    const QPoint designedPlace = window::twipsRect(60, 345, 8985, 6060).topLeft();
    // The outer size is measured with the frame added, so it equals fitSize's result whatever the
    // frame is.
    auto outerSize = [&] { return picture->geometry().marginsAdded(frame).size(); };
    // 8822 + 200 by 5400 + 200, from the designed image extent; the window stays put.
    QCOMPARE(outerSize(), window::twipsSize(9022, 5600));
    QCOMPARE(picture->geometry().topLeft(), designedPlace);
    QCOMPARE(shownPicture(picture), QSize(300, 200));
    // After the load, the extent holds the bitmap's size in twips (300 by 200 pixels at 15 twips
    // each), ready for the next fit.
    QCOMPARE(picture->imageExtent(), QSize(4500, 3000));

    // The second fit takes the size of the bitmap the first one loaded.
    m_controller->figureStep(u"E6B05"_s);
    // The fit therefore lags one figure behind: 4500 + 200 by 3000 + 200 comes from A5-1, while
    // A6-1, at 160 by 100, is what is now shown.
    QCOMPARE(outerSize(), window::twipsSize(4500 + 200, 3000 + 200));
    QCOMPARE(picture->geometry().topLeft(), designedPlace);
    QCOMPARE(shownPicture(picture), QSize(160, 100));

    m_controller->figureStep(u"E6B06"_s);
    // A6-1's 160 by 100 pixels are 2400 by 1500 twips, and the E6B06 fit uses those.
    QCOMPARE(outerSize(), window::twipsSize(2400 + 200, 1500 + 200));
}

void TestFigureWindows::pictureChangedOnDiskIsReadAgain()
{
    m_controller->figureStep(u"E5H01"_s);
    PictureWindow* picture = m_controller->pictureWindow();
    QVERIFY(picture);
    QCOMPARE(shownPicture(picture), QSize(300, 200));
    // Questions of one figure in a row show it alike.
    m_controller->figureStep(u"E5H02"_s);
    QCOMPARE(shownPicture(picture), QSize(300, 200));

    // A figure replaced under the program is shown as it is now.
    saveBitmap(u"A5-1.bmp"_s, QSize(240, 150), Qt::darkRed);
    // Stepping back to E5H01 reads the file again instead of reusing the earlier pixmap.
    m_controller->figureStep(u"E5H01"_s);
    QCOMPARE(shownPicture(picture), QSize(240, 150));
    const QLabel* image = picture->findChild<QLabel*>(u"Image1"_s);
    QVERIFY(image);
    // The colour shows that the new content was loaded, not merely a bitmap of another size.
    QCOMPARE(image->pixmap().toImage().pixelColor(10, 10), QColor(Qt::darkRed));
    // And a figure gone since is no longer shown.
    QVERIFY(QFile::remove(m_dir->filePath(u"A5-1.bmp"_s)));
    m_controller->figureStep(u"E5H02"_s);
    // A figure that has disappeared yields a message instead of the old picture.
    QVERIFY(!m_dialogs.messages.isEmpty());
}

void TestFigureWindows::cornerAfterFitUsesFittedSize()
{
    m_controller->figureStep(u"E5H05"_s);
    PictureWindow* picture = m_controller->pictureWindow();
    // With no frame set, 9022 by 5600 twips comes from the designed extent plus the margin.
    const QSize fitted = picture->frameGeometry().size();
    QCOMPARE(fitted, window::twipsSize(9022, 5600));

    m_controller->figureStep(u"T6A02"_s);
    QCOMPARE(picture->frameGeometry().size(), fitted);
    // A corner figure keeps the fitted size and is only moved.
    QCOMPARE(picture->frameGeometry().topLeft(), cornerInPixels(fitted, kScreen));
    // At 15 twips a pixel, 9022 is about 601, 5600 about 373 and the 250-twip margin about 17.
    // That gives 1024 - 601 - 17 = 406 across and 768 - 373 - 17 = 378 down.
    QCOMPARE(picture->frameGeometry().topLeft(), QPoint(1024 - 601 - 17, 768 - 373 - 17));
}

void TestFigureWindows::cornerUsesSizeGivenByUser()
{
    m_controller->figureStep(u"T6A02"_s);
    PictureWindow* picture = m_controller->pictureWindow();
    m_controller->Command11_Click();
    // The window is resized while it is shown; the size read back afterwards is what the corner
    // rule must keep.
    picture->resize(500, 300); // as if dragged by its border
    const QSize dragged = picture->frameGeometry().size();
    m_controller->figureStep(u"T6A06"_s);
    QCOMPARE(picture->frameGeometry().size(), dragged);
    // The corner rule places the window by the size the user gave, not by the designed one.
    QCOMPARE(picture->frameGeometry().topLeft(), cornerInPixels(dragged, kScreen));
}

void TestFigureWindows::negativePlacesOnSmallScreen()
{
    // 400 by 300 pixels are 6000 by 4500 twips, smaller than the designed 8985 by 6060 window.
    m_screen = QRect(0, 0, 400, 300);
    m_controller->figureStep(u"T6A02"_s);
    PictureWindow* picture = m_controller->pictureWindow();
    const QPoint place = picture->frameGeometry().topLeft();
    // 6000 - 8985 - 250 twips across, 4500 - 6060 - 250 down.
    QCOMPARE(place, QPoint(twipsToPixels(-3235), twipsToPixels(-1810)));
    // The place is not clamped to the screen, so the window starts off its top and left edges.
    QVERIFY(place.x() < 0 && place.y() < 0);
}

void TestFigureWindows::openWindowFollowsTheQuestion()
{
    m_controller->figureStep(u"T6A02"_s);
    m_controller->Command11_Click();
    PictureWindow* picture = m_controller->pictureWindow();
    QVERIFY(picture->isVisible());

    // While the window is open, a new hit updates it in place and it stays visible.
    m_controller->figureStep(u"E5H02"_s);
    QVERIFY(picture->isVisible());
    QCOMPARE(shownPicture(picture), QSize(300, 200));
    // Sized from the bitmap of T6A02, 120 x 80 pixels.
    QCOMPARE(picture->frameGeometry().size(), window::twipsSize(1800 + 200, 1200 + 200));

    // A miss hides the open window along with the button.
    m_controller->figureStep(u"G1A01"_s);
    QVERIFY(!picture->isVisible());
    QVERIFY(m_button->isHidden());
}

void TestFigureWindows::okAndCorrectAnswerHide()
{
    m_controller->figureStep(u"T6A02"_s);
    m_controller->Command11_Click();
    PictureWindow* picture = m_controller->pictureWindow();
    QVERIFY(picture->isVisible());
    // The OK button hides the window but keeps the same object.
    QTest::mouseClick(picture->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
    QVERIFY(!picture->isVisible());
    QCOMPARE(m_controller->pictureWindow(), picture);

    // A correct answer: the next question's figure step first, then the hide.
    m_controller->Command11_Click();
    m_controller->figureStep(u"T6B03"_s);
    m_controller->hidePictureWindow();
    QVERIFY(!picture->isVisible());
    // The hide leaves the button as the hit set it, and the window already holds the new figure,
    // N6-1.bmp at 140 by 90.
    QVERIFY(!m_button->isHidden());
    QCOMPARE(shownPicture(picture), QSize(140, 90));
    m_controller->Command11_Click();
    QVERIFY(picture->isVisible());
}

void TestFigureWindows::missBeforeAnyHitCreatesBothWindowsHidden()
{
    // Windows are made lazily: none exist before the first figure step.
    QVERIFY(!m_controller->pictureWindow());
    QVERIFY(!m_controller->tableWindow());
    m_controller->figureStep(u"G1A01"_s);
    QVERIFY(m_controller->pictureWindow());
    QVERIFY(m_controller->tableWindow());
    QVERIFY(!m_controller->pictureWindow()->isVisible());
    QVERIFY(!m_controller->tableWindow()->isVisible());
    QVERIFY(!m_controller->figureShown());
    QVERIFY(m_button->isHidden());

    // Before any hit the click (which the hidden button cannot give) opens the table window.
    m_controller->Command11_Click();
    QVERIFY(m_controller->tableWindow()->isVisible());
    QVERIFY(!m_controller->pictureWindow()->isVisible());
}

void TestFigureWindows::figureShownStaysAfterMiss()
{
    m_controller->figureStep(u"T6A02"_s);
    QVERIFY(m_controller->figureShown());
    // figureShown stays true across a miss, so Command11_Click still picks the picture window over
    // the table window.
    m_controller->figureStep(u"G1A01"_s);
    QVERIFY(m_controller->figureShown());
    QVERIFY(m_button->isHidden());
    m_controller->Command11_Click();
    QVERIFY(m_controller->pictureWindow()->isVisible());
    QVERIFY(!m_controller->tableWindow()->isVisible());
}

void TestFigureWindows::tableWindowShowsDocument()
{
    // The document is looked for by a bare name in the current folder, which is the temporary one.
    QFile rtf(u"NTO-1.rtf"_s);
    QVERIFY(rtf.open(QIODevice::WriteOnly));
    // A short RTF with a font table, bold text, an escaped character and a one-row table.
    rtf.write("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\b Band plan}\\par"
              "\\trowd\\cellx2000\\cellx4000\\intbl 80 m\\cell 3.500\\'96 4.000 MHz\\cell\\row}");
    rtf.close();

    m_controller->figureStep(u"G1A01"_s);
    auto* box = m_controller->tableWindow()->findChild<QTextEdit*>(u"RichTextBox1"_s);
    m_controller->Command11_Click();
    const QString text = box->toPlainText();
    QVERIFY2(text.contains(u"Band plan"), qPrintable(text));
    QVERIFY2(text.contains(u"3.500\u2013 4.000 MHz"), qPrintable(text));
    // The font table's contents must not leak into the plain text.
    QVERIFY(!text.contains(u"Arial"));
}

void TestFigureWindows::tableWindowWithoutDocument_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // empty: none
    // The document is optional: without it the box stays empty without a word.
    QTest::addRow("missing") << u""_s << u""_s;
    // Reading these must neither block the program nor fail without a word.
    QTest::addRow("named pipe")
        << u"pipe"_s
        << u"The table \"NTO-1.rtf\" cannot be shown: it is not a regular file but a named pipe."_s;
    QTest::addRow("folder")
        << u"folder"_s
        << u"The table \"NTO-1.rtf\" cannot be shown: it is not a regular file but a folder."_s;
    QTest::addRow("link loop")
        << u"loop"_s
        << u"The table \"NTO-1.rtf\" cannot be shown: its symbolic links lead round in a circle."_s;
}

void TestFigureWindows::tableWindowWithoutDocument()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // mkfifo and the self-referring link need a POSIX file system. Each kind puts something other
    // than a file where NTO-1.rtf is expected.
    if (kind == u"pipe")
        QCOMPARE(::mkfifo("NTO-1.rtf", 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(u"NTO-1.rtf"_s));
    else if (kind == u"loop")
        QVERIFY(QFile::link(u"NTO-1.rtf"_s, u"NTO-1.rtf"_s));

    m_controller->figureStep(u"G1A01"_s);
    m_controller->Command11_Click();
    TableWindow* table = m_controller->tableWindow();
    QVERIFY(table->isVisible());
    QVERIFY(table->findChild<QTextEdit*>(u"RichTextBox1"_s)->document()->isEmpty());
    // A missing document gives no message; each of the other kinds gives exactly one.
    QCOMPARE(m_dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});

    // Once said is enough: showing the table again reads nothing and says nothing.
    table->hide();
    m_controller->Command11_Click();
    QCOMPARE(m_dialogs.messages.size(), message.isEmpty() ? 0 : 1);
}

void TestFigureWindows::closeBoxDiscardsPictureWindow()
{
    m_controller->figureStep(u"E5H01"_s);
    m_controller->Command11_Click();
    // QPointer clears itself when the window is deleted, so it can still be tested after the
    // deferred delete.
    QPointer<PictureWindow> picture = m_controller->pictureWindow();
    QVERIFY(picture->isVisible());
    // The close box deletes the window once deferred deletes run, and the controller forgets it.
    QVERIFY(picture->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!picture);
    QVERIFY(!m_controller->pictureWindow());

    // Show Picture again for the same question: an empty window as designed.
    m_controller->Command11_Click();
    PictureWindow* fresh = m_controller->pictureWindow();
    QVERIFY(fresh);
    QVERIFY(fresh->isVisible());
    QCOMPARE(fresh->geometry(), window::twipsRect(60, 345, 8985, 6060));
    QVERIFY(image(fresh)->pixmap().isNull());
    // A fresh window starts again from the designed image extent, not from the bitmap last loaded.
    QCOMPARE(fresh->imageExtent(), QSize(8822, 5400));

    // The next hit prepares it normally; a fit starts again from the designed extent.
    m_controller->figureStep(u"E5H02"_s);
    QCOMPARE(shownPicture(fresh), QSize(300, 200));
    // E5H02 fits from the designed 8822 by 5400 twips, giving an outer size of 9022 by 5600.
    QCOMPARE(fresh->frameGeometry().size(), window::twipsSize(9022, 5600));
}

void TestFigureWindows::unreadableFigure_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addRow("missing") << QByteArray();
    QTest::addRow("not a picture") << QByteArray("this is no bitmap\n");
    QTest::addRow("cut short") << QByteArray("BM\x36\x10\x0e\x00", 6);
    // Reading these must neither fail silently nor block the program.
    QTest::addRow("a folder") << QByteArray("<folder>");
    QTest::addRow("a pipe") << QByteArray("<pipe>");
}

void TestFigureWindows::unreadableFigure()
{
    QFETCH(QByteArray, content);
    // The valid T6-1.bmp from init() is removed first; empty content leaves no file at all.
    QVERIFY(QFile::remove(u"T6-1.bmp"_s));
    if (content == "<folder>") {
        QVERIFY(QDir().mkdir(u"T6-1.bmp"_s));
    } else if (content == "<pipe>") {
        QCOMPARE(::mkfifo("T6-1.bmp", 0600), 0);
    } else if (!content.isEmpty()) {
        QFile file(u"T6-1.bmp"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // An open window with the figure of another question.
    m_controller->figureStep(u"T6A06"_s);
    m_controller->Command11_Click();
    PictureWindow* picture = m_controller->pictureWindow();
    QVERIFY(picture->isVisible());

    // The padded number must still match T6A02, and the message names it trimmed.
    m_controller->figureStep(u" T6A02 "_s);
    QCOMPARE(m_dialogs.messages.size(), 1);
    // The file and the question, and Qt's reason.
    QVERIFY2(m_dialogs.messages[0].startsWith(
                 u"The figure \"T6-1.bmp\" for question T6A02 cannot be shown: "_s),
             qPrintable(m_dialogs.messages[0]));
    // A failed load ends like a miss: the button and window are hidden and the old picture is
    // cleared.
    QVERIFY(m_button->isHidden());
    QVERIFY(!picture->isVisible());
    QVERIFY(image(picture)->pixmap().isNull());

    // The program goes on: the next question with a figure works as before.
    m_controller->figureStep(u"T6B03"_s);
    // No further message appears; the earlier failure does not carry over to another figure.
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(!m_button->isHidden());
    QCOMPARE(shownPicture(picture), QSize(140, 90));
}

void TestFigureWindows::figureNameLeavingTheFolderIsRefused()
{
    // The file exists, but the database names it by a way out of the program's folder.
    saveBitmap(u"G1-1.png"_s, QSize(200, 150), Qt::red);
    // The path climbs to the parent folder and comes back into this one by name. The file is
    // reachable, yet the name is refused.
    const QString escaping = u"../"_s + QDir(m_dir->path()).dirName() + u"/G1-1.png"_s;
    QVERIFY(QFile::exists(escaping));
    // setFigureTable replaces the controller's table outright, here with a single corner entry.
    m_controller->setFigureTable({{u"G1A01"_s, escaping, Handling::Corner}});

    m_controller->figureStep(u"G1A01"_s);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY2(m_dialogs.messages[0].contains(u"must not lead out of the program's folder"_s),
             qPrintable(m_dialogs.messages[0]));
    QVERIFY(m_button->isHidden());
    // The window exists after the refused step but holds no picture.
    QVERIFY(image(m_controller->pictureWindow())->pixmap().isNull());
}

void TestFigureWindows::figuresTableReplacesBuiltinTable()
{
    saveBitmap(u"G1-1.png"_s, QSize(200, 150), Qt::red);
    // The name ends in .mdb, but the fixture writes an SQLite pool under it.
    const QString path = m_dir->filePath(u"Vask2.mdb"_s);
    fixtures::writeSqlitePool(
        path, {fixtures::poolRow(u"G1A01"_s, 1)}, {},
        {{u"G1A01"_s, u"G1-1.png"_s, u"fit"_s}, {u"G1A02"_s, u"T6-1.bmp"_s, u"corner"_s}});
    const auto opened = pool::Database::open(path);
    QVERIFY(std::holds_alternative<std::shared_ptr<const pool::Database>>(opened));
    m_controller->setFigureTable(
        figureTableFor(std::get<std::shared_ptr<const pool::Database>>(opened).get()));

    // T6A02 is in the built-in table but not in this one, so it misses.
    m_controller->figureStep(u"T6A02"_s);
    QVERIFY(m_button->isHidden());
    QVERIFY(!m_controller->figureShown());

    m_controller->figureStep(u"G1A01"_s);
    QVERIFY(!m_button->isHidden());
    PictureWindow* picture = m_controller->pictureWindow();
    QCOMPARE(shownPicture(picture), QSize(200, 150));
    // The first fit uses the designed extent, giving an outer size of 9022 by 5600 twips.
    QCOMPARE(picture->frameGeometry().size(), window::twipsSize(9022, 5600));

    m_controller->figureStep(u"G1A02"_s);
    // G1A02 reuses T6-1.bmp as a corner figure: the fitted size stays and the window is only
    // moved.
    QCOMPARE(shownPicture(picture), QSize(120, 80));
    QCOMPARE(picture->frameGeometry().topLeft(),
             cornerInPixels(picture->frameGeometry().size(), kScreen));
}

// What a figure shows, in words, reaches a screen reader and the tooltip; a database made
// before figures had descriptions still opens, its figures without one.
void TestFigureWindows::figureTextsDescribeThePicture()
{
    saveBitmap(u"G1-1.png"_s, QSize(200, 150), Qt::red);
    const QString path = m_dir->filePath(u"Vask2.mdb"_s);
    fixtures::writeSqlitePool(
        path, {fixtures::poolRow(u"G1A01"_s, 1), fixtures::poolRow(u"G1A02"_s, 1)}, {},
        {{u"G1A01"_s, u"G1-1.png"_s, u"corner"_s}, {u"G1A02"_s, u"T6-1.bmp"_s, u"corner"_s}});
    // Opens the file afresh on each call, so a table added after the first read is seen. A failed
    // open yields an empty table, which the size checks would catch.
    auto tableOf = [&path] {
        const auto opened = pool::Database::open(path);
        return std::holds_alternative<std::shared_ptr<const pool::Database>>(opened)
                   ? figureTableFor(std::get<std::shared_ptr<const pool::Database>>(opened).get())
                   : FigureTable();
    };
    const FigureTable older = tableOf();
    QCOMPARE(older.size(), std::size_t(2));
    QCOMPARE(older.front().description, QString());

    // Descriptions are joined to figures by file name, not by question number.
    fixtures::execSql(path,
                      u"CREATE TABLE FigureTexts (file TEXT, description TEXT);"
                      u"INSERT INTO FigureTexts VALUES ('G1-1.png', 'A red <b>square</b>.')"_s);
    const FigureTable described = tableOf();
    QCOMPARE(described.size(), std::size_t(2));
    // figureName drops the extension from the file name.
    QCOMPARE(figureName(described.front()), u"G1-1"_s);
    m_controller->setFigureTable(described);
    m_controller->figureStep(u"G1A01"_s);
    auto* image = m_controller->pictureWindow()->findChild<QLabel*>(u"Image1"_s);
    QVERIFY(image);
    QCOMPARE(image->accessibleName(), u"Figure G1-1"_s);
    QCOMPARE(image->accessibleDescription(), u"A red <b>square</b>."_s);
    // The tooltip carries the description escaped, so its markup shows as text, while the
    // accessible description keeps it raw.
    QVERIFY2(image->toolTip().contains(u"&lt;b&gt;"_s), qPrintable(image->toolTip()));
    QCOMPARE(m_controller->pictureWindow()->accessibleDescription(), u"A red <b>square</b>."_s);
    QCOMPARE(m_button->accessibleDescription(), u"Shows figure G1-1: A red <b>square</b>."_s);

    // The next figure has no description: nothing of the last one stays.
    m_controller->figureStep(u"G1A02"_s);
    QCOMPARE(image->accessibleName(), u"Figure T6-1"_s);
    QCOMPARE(image->accessibleDescription(), QString());
    QCOMPARE(image->toolTip(), QString());
    QCOMPARE(m_button->accessibleDescription(), u"Shows figure T6-1"_s);
}

// A screen reader names what the keyboard stops at in the picture and table windows.
void TestFigureWindows::focusStopsAreNamed()
{
    // A hit followed by a miss leaves both windows made, and the picture window holding a bitmap.
    m_controller->figureStep(u"T6A02"_s);
    m_controller->figureStep(u"G1A01"_s);
    QStringList unnamed;
    for (QWidget* window : std::initializer_list<QWidget*>{m_controller->pictureWindow(),
                                                           m_controller->tableWindow()}) {
        QVERIFY(window);
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Qt's own parts (a scroll area's viewport) are spoken as their owner.
            if (control->focusPolicy() == Qt::NoFocus ||
                control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
            // A focusable control with no accessible interface or an empty name is collected by
            // object name for the failure message.
            if (!spoken || spoken->text(QAccessible::Name).isEmpty())
                unnamed << control->objectName();
        }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
}

QTEST_MAIN(TestFigureWindows)
#include "tst_figurewindows.moc"
