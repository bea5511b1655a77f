// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/aboutwindow.h"
#include "about/nightscene.h"
#include "window/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool isBright(QRgb pixel)
{
    return qRed(pixel) > 160 && qGreen(pixel) > 160 && qBlue(pixel) > 160;
}

bool isLitWindow(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 140 && qBlue(pixel) < 180 &&
           qRed(pixel) > qBlue(pixel) + 60;
}

} // namespace

class TestAboutWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void artwork();
    void designState();
    void labelsStandInTheSky();
    void createdOnFirstUse();
    void otherProgramWindowHidesIt();
    void otherProgramKeepsItShown();
    void focusChangeUnderWayWhenOpened();
    void okHidesAndKeepsPlace();
    void closeBoxDiscards();
    void focusStartsOnPicture();
    void focusStopsAreNamed();

private:
    QWidget* showQuizWindow();
    std::unique_ptr<QWidget> m_quiz;
};

void TestAboutWindow::init()
{
    QVERIFY(!about::aboutWindow());
}

void TestAboutWindow::cleanup()
{
    delete about::aboutWindow();
    m_quiz.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QWidget* TestAboutWindow::showQuizWindow()
{
    m_quiz = std::make_unique<QWidget>();
    m_quiz->setWindowTitle(u"Vorpella"_s);
    m_quiz->resize(400, 300);
    m_quiz->show();
    m_quiz->activateWindow();
    if (!QTest::qWaitForWindowActive(m_quiz.get()))
        return nullptr;
    return m_quiz.get();
}

void TestAboutWindow::artwork()
{
    const QImage scene = about::drawNightScene();
    QCOMPARE(scene.size(), QSize(537, 306));
    QCOMPARE(scene.format(), QImage::Format_Indexed8);
    QVERIFY(scene.colorCount() <= 256);
    QCOMPARE(scene, about::drawNightScene()); // the same picture on every run

    int stars = 0, sky = 0, litWindow = 0;
    for (int y = 0; y < about::kHorizonY - 30; ++y) {
        for (int x = 100; x < 260; ++x) { // the open sky between mast and shack
            const QRgb pixel = scene.pixel(x, y);
            stars += isBright(pixel);
            sky += qBlue(pixel) > qRed(pixel) + 20 && qBlue(pixel) < 140;
        }
    }
    QVERIFY2(stars >= 20, qPrintable(QString::number(stars)));
    QVERIFY(sky > 150 * (about::kHorizonY - 30) * 9 / 10);
    // The ground below the horizon is black across the picture.
    for (int x = 0; x < scene.width(); x += 7)
        QCOMPARE(scene.pixel(x, scene.height() - 1), qRgb(0, 0, 0));
    // The mast at the left is a dark lattice against the sky, up to near the top.
    int mastPixels = 0;
    for (int y = 30; y < about::kHorizonY - 5; ++y)
        mastPixels += scene.pixel(37, y) == qRgb(0, 0, 0) || scene.pixel(30, y) == qRgb(0, 0, 0);
    QVERIFY2(mastPixels > 40, qPrintable(QString::number(mastPixels)));
    // The shack's windows are lit, and they stand in the part the window shows.
    const QRect visible(QPoint(0, 0), window::twipsSize(5910, 3690));
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        for (int x = visible.left(); x <= visible.right(); ++x)
            litWindow += isLitWindow(scene.pixel(x, y));
    }
    QVERIFY2(litWindow > 50, qPrintable(QString::number(litWindow)));
}

void TestAboutWindow::designState()
{
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    QVERIFY(window);
    QCOMPARE(window->objectName(), u"frmAbout"_s);
    QVERIFY(window->windowTitle().contains(u"Vorpella"));
    QVERIFY(window->isWindow());
    QVERIFY(!window->parentWidget());
    QCOMPARE(window->geometry(), window::twipsRect(1530, 1545, 5910, 3690));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->isModal());

    auto* picture = window->findChild<QLabel*>(u"Picture1"_s);
    QVERIFY(picture);
    QCOMPARE(picture->geometry(), window::twipsRect(0, 0, 6735, 5295));
    QCOMPARE(picture->pixmap().size(), QSize(537, 306));

    auto* ok = window->findChild<QPushButton*>(u"Command1"_s);
    QVERIFY(ok);
    QCOMPARE(ok->text(), u"OK"_s);
    QCOMPARE(ok->parentWidget(), picture);
    QCOMPARE(ok->geometry(), window::twipsRect(3480, 2880, 615, 255));
    QVERIFY(!ok->isDefault());

    const struct {
        const char* name;
        QRect twips;
    } labels[] = {{"Label6", {1560, 360, 4455, 255}},  {"Label7", {2400, 600, 2895, 255}},
                  {"Label13", {1920, 840, 2175, 255}}, {"Label4", {4080, 840, 255, 135}},
                  {"Label8", {4320, 840, 1455, 255}},  {"Label1", {1920, 1440, 3615, 975}}};
    for (const auto& expected : labels) {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(expected.name));
        QVERIFY2(label, expected.name);
        QCOMPARE(label->parentWidget(), picture);
        QCOMPARE(label->geometry(),
                 window::twipsRect(expected.twips.x(), expected.twips.y(), expected.twips.width(),
                                   expected.twips.height()));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(!label->autoFillBackground());
        QVERIFY(!label->text().isEmpty());
    }
    auto text = [&](const char* name) {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    };
    QVERIFY(text("Label6").contains(u"the Vorpella developers"));
    QVERIFY(text("Label6").contains(QRegularExpression(u"\\b20\\d\\d\\b"_s)));
    QCOMPARE(text("Label4"), u"\u2122"_s);
    QCOMPARE(window->findChild<QLabel*>(u"Label4"_s)->font().pointSize(), 6);
    QVERIFY(text("Label1").contains(u"vorpella-pool import"));
    QVERIFY(window->findChild<QLabel*>(u"Label1"_s)->wordWrap());
}

void TestAboutWindow::labelsStandInTheSky()
{
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    const QList<QWidget*> controls =
        window->findChild<QLabel*>(u"Picture1"_s)->findChildren<QWidget*>();
    QCOMPARE(controls.size(), 7);
    for (QWidget* control : controls)
        QVERIFY2(control->geometry().bottom() < about::kHorizonY - 3,
                 qPrintable(control->objectName()));
}

void TestAboutWindow::createdOnFirstUse()
{
    QVERIFY(!about::aboutWindow());
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    about::showAboutWindow();
    QCOMPARE(about::aboutWindow(), window);
}

void TestAboutWindow::otherProgramWindowHidesIt()
{
    QWidget* quiz = showQuizWindow();
    QVERIFY(quiz);
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(window->isVisible());

    // The quiz window stays usable, and activating it hides the About window.
    quiz->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(quiz));
    QVERIFY(!window->isVisible());
    QCOMPARE(about::aboutWindow(), window);

    // Shown again, it is active again and the rule holds once more.
    about::showAboutWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(window->isVisible());
    quiz->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(quiz));
    QVERIFY(!window->isVisible());
}

void TestAboutWindow::otherProgramKeepsItShown()
{
    QVERIFY(showQuizWindow());
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    // Focus leaving for another program: no window of this program gets it.
    emit qApp->focusWindowChanged(nullptr);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(window->isVisible());
    // Coming back to it.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    emit qApp->focusWindowChanged(window->windowHandle());
    QVERIFY(window->isVisible());
}

void TestAboutWindow::focusChangeUnderWayWhenOpened()
{
    QWidget* quiz = showQuizWindow();
    QVERIFY(quiz);
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    // The quiz window regaining the focus from its closing Help menu, reported late.
    emit qApp->focusWindowChanged(quiz->windowHandle());
    QVERIFY(window->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(window->isVisible());
}

void TestAboutWindow::okHidesAndKeepsPlace()
{
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    window->move(window->pos() + QPoint(40, 25));
    const QPoint moved = window->pos();
    // A show still pending when OK is clicked runs inside the click, which hides again.
    bool pendingRan = false;
    QMetaObject::invokeMethod(
        window,
        [&] {
            pendingRan = true;
            window->show();
        },
        Qt::QueuedConnection);
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
    QVERIFY(pendingRan);
    QVERIFY(!window->isVisible());

    about::showAboutWindow();
    QCOMPARE(about::aboutWindow(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->pos(), moved);
}

void TestAboutWindow::closeBoxDiscards()
{
    about::showAboutWindow();
    QPointer<QWidget> window = about::aboutWindow();
    window->move(window->pos() + QPoint(60, 60));
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QVERIFY(!about::aboutWindow());

    about::showAboutWindow();
    QWidget* fresh = about::aboutWindow();
    QVERIFY(fresh);
    QCOMPARE(fresh->geometry(), window::twipsRect(1530, 1545, 5910, 3690));
}

void TestAboutWindow::focusStartsOnPicture()
{
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* picture = window->findChild<QLabel*>(u"Picture1"_s);
    auto* ok = window->findChild<QPushButton*>(u"Command1"_s);
    QCOMPARE(QApplication::focusWidget(), picture);
    QCOMPARE(picture->nextInFocusChain(), ok);

    // Escape does nothing; Enter closes only while OK has the focus.
    QTest::keyClick(picture, Qt::Key_Escape);
    QTest::keyClick(picture, Qt::Key_Return);
    QVERIFY(window->isVisible());
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    QVERIFY(!window->isVisible());
}

// A screen reader names what the keyboard stops at; the picture shows no text of its own.
void TestAboutWindow::focusStopsAreNamed()
{
    about::showAboutWindow();
    QWidget* window = about::aboutWindow();
    QVERIFY(window);
    int stops = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        ++stops;
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
        QVERIFY(spoken);
        QVERIFY2(!spoken->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
    }
    QCOMPARE(stops, 2);
    QVERIFY(!window->findChild<QLabel*>(u"Picture1"_s)->accessibleDescription().isEmpty());
}

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
