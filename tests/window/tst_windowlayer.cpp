// SPDX-License-Identifier: GPL-3.0-or-later
// The layer the windows are built on: the yield, the dialogs, the random numbers, where a
// window of a designed size goes, the labels several windows share, and what start-up defers.
#include "text/text.h"
#include "window/deferredicon.h"
#include "window/dialogs.h"
#include "window/events.h"
#include "window/labels.h"
#include "window/programicon.h"
#include "window/random.h"
#include "window/secondarywindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

class TestWindowLayer : public QObject {
    Q_OBJECT

private slots:
    void yieldRunsPendingEventsOnce();
    void messageBox_data();
    void messageBox();
    void inputBox_data();
    void inputBox();
    void seededRandom();
    void designedPlace_data();
    void designedPlace();
    void noticeLabel();
    void wrappedText_data();
    void wrappedText();
    void wrappedTextKeepsOwnName();
    void plainToolTip_data();
    void plainToolTip();
    void caption();
    void keepOnScreen_data();
    void keepOnScreen();
    void textColour();
    void deferredIconIsMadeWhenFirstAsked_data();
    void deferredIconIsMadeWhenFirstAsked();
    void deferredIconCopiesAndChanges();
    void deferredStandardIconsDrawAsTheStyles();
    void afterFirstPictureWaitsForThePainting();
    void afterFirstPictureWithoutAPicture_data();
    void afterFirstPictureWithoutAPicture();
};

namespace {

// A 16-pixel icon of one colour, counting how often it is made.
QIcon countedIcon(int& made, Qt::GlobalColor colour = Qt::red)
{
    ++made;
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QImage imageOf(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts its paintings.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

void TestWindowLayer::yieldRunsPendingEventsOnce()
{
    int runs = 0;
    QTimer::singleShot(0, this, [&] {
        ++runs;
        // Posted from inside: waits for the next round.
        QMetaObject::invokeMethod(
            this, [&] { ++runs; }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        this, [&] { ++runs; }, Qt::QueuedConnection);
    window::yieldToEvents();
    QVERIFY(runs >= 2);
    window::yieldToEvents();
    QCOMPARE(runs, 3);
}

void TestWindowLayer::messageBox_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asking"); // a question with Yes and No
    QTest::addRow("short") << "    Correct" << false;
    QTest::addRow("one line") << "No record matches that serial number" << false;
    QTest::addRow("short question") << "Stop?" << true;
    QTest::addRow("long") << "The question database \"/home/someone/a folder with a rather long name/"
                             "Vask2.mdb\" holds no questions.\n\nTo fill it, run \"vorpella-pool import\"." << false;
    // Texts of the question database and names of folders, never taken for markup.
    QTest::addRow("heading") << "<h1>x</h1>" << false;
    QTest::addRow("image") << "The figure \"<img src=\"/dev/zero\">\" for question T1A01 cannot "
                              "be shown: there is no such file." << false;
    QTest::addRow("link in a question") << "<a href=x>y</a>?" << true;
    // clang-format on
}

void TestWindowLayer::messageBox()
{
    QFETCH(QString, text);
    QFETCH(bool, asking);

    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QString title, shownText;
    int width = 0, neededWidth = 0, buttons = 0;
    bool textFits = false;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        shownText = box->text();
        format = box->textFormat();
        icon = box->icon();
        buttons = int(box->buttons().size());
        width = box->width();
        neededWidth = window::captionWidth(box);
        if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            labelFormat = label->textFormat();
            textFits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                         : label->sizeHint().width() <= label->width();
        }
        box->buttons().first()->click();
    });
    if (asking)
        window::QtDialogs().ask(&parent, text);
    else
        window::QtDialogs().message(&parent, text);
    QCOMPARE(title, QStringLiteral("Vorpella"));
    QCOMPARE(shownText, text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(labelFormat, Qt::PlainText);
    QCOMPARE(icon, asking ? QMessageBox::Question : QMessageBox::NoIcon);
    QCOMPARE(buttons, asking ? 2 : 1);
    // Wide enough for the whole caption beside a window manager's buttons, and for the text.
    QVERIFY2(width >= neededWidth,
             qPrintable(QStringLiteral("%1 < %2").arg(width).arg(neededWidth)));
    QVERIFY(neededWidth > QFontMetrics(parent.font()).horizontalAdvance(title));
    QVERIFY(textFits);
}

void TestWindowLayer::inputBox_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("typed"); // empty: the box is cancelled
    QTest::addRow("typed") << "Enter the question number:"
                           << "T1A01";
    QTest::addRow("cancelled") << "Enter the question number:"
                               << "";
    QTest::addRow("markup in the prompt") << "<h1>x</h1> <img src=\"/dev/zero\">"
                                          << "<a href=x>y</a>";
}

void TestWindowLayer::inputBox()
{
    QFETCH(QString, prompt);
    QFETCH(QString, typed);

    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QString title;
    QStringList labelTexts;
    QList<Qt::TextFormat> formats;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            labelTexts << label->text();
            formats << label->textFormat();
        }
        if (typed.isEmpty()) {
            box->reject();
            return;
        }
        box->setTextValue(typed);
        box->accept();
    });
    QCOMPARE(window::QtDialogs().input(&parent, prompt), typed);
    QCOMPARE(title, QStringLiteral("Vorpella"));
    QCOMPARE(labelTexts, QStringList{prompt});
    QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
}

void TestWindowLayer::seededRandom()
{
    window::SeededRandom a(7);
    window::SeededRandom b(7);
    window::SeededRandom c(8);
    bool differs = false;
    for (int i = 0; i < 10000; ++i) {
        const float r = a.nextSingle();
        QVERIFY(r >= 0.0f && r < 1.0f);
        QCOMPARE(b.nextSingle(), r);
        differs = differs || c.nextSingle() != r;
    }
    QVERIFY(differs);
}

void TestWindowLayer::designedPlace_data()
{
    // clang-format off
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("place");

    QTest::addRow("room to spare") << QSize(900, 680) << QRect(0, 0, 1920, 1040)
                                   << QRect(510, 180, 900, 680);
    QTest::addRow("a second screen") << QSize(820, 700) << QRect(1920, 30, 1280, 994)
                                     << QRect(2150, 177, 820, 700);
    // Too small: a margin of 20 each side, and 30 above and below.
    QTest::addRow("too low") << QSize(900, 680) << QRect(0, 0, 1366, 600)
                             << QRect(233, 30, 900, 540);
    QTest::addRow("too small") << QSize(900, 680) << QRect(0, 0, 800, 600)
                               << QRect(20, 30, 760, 540);
    // clang-format on
}

void TestWindowLayer::designedPlace()
{
    QFETCH(QSize, designed);
    QFETCH(QRect, available);
    QFETCH(QRect, place);

    QCOMPARE(window::designedPlace(designed, available), place);
}

void TestWindowLayer::noticeLabel()
{
    QWidget parent;
    QLabel* notice = window::noticeLabel(&parent, "examNotice");
    QCOMPARE(notice->parentWidget(), &parent);
    QCOMPARE(notice->objectName(), QStringLiteral("examNotice"));
    QCOMPARE(notice->textFormat(), Qt::PlainText);
    QVERIFY(notice->wordWrap());
    notice->ensurePolished();
    QVERIFY(notice->font().bold());
    QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(0xa0, 0, 0));
}

void TestWindowLayer::wrappedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("broken"); // break opportunities added
    QTest::addRow("question") << "What is the unit of frequency?" << false;
    QTest::addRow("markup") << "<img src=\"/dev/zero\">" << false;
    QTest::addRow("long word") << QString(5000, u'x') << true;
}

void TestWindowLayer::wrappedText()
{
    QFETCH(QString, text);
    QFETCH(bool, broken);

    QWidget parent;
    QLabel* label = window::wrappedLabel(&parent, "question");
    window::setWrappedText(label, text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text() != text, broken);
    QCOMPARE(QString(label->text()).remove(QChar(0x200B)), text);
    // Read out as given.
    QCOMPARE(label->accessibleName(), broken ? text : QString());
    // Never wider than a short word needs.
    QVERIFY(label->minimumSizeHint().width() <
            label->fontMetrics().horizontalAdvance(QString(text::kLongestUnbrokenWord, u'W')));

    // The next text puts its own name in place of the one given for this text.
    window::setWrappedText(label, QStringLiteral("short"));
    QCOMPARE(label->text(), QStringLiteral("short"));
    QCOMPARE(label->accessibleName(), QString());
}

void TestWindowLayer::wrappedTextKeepsOwnName()
{
    QWidget parent;
    QLabel* label = window::wrappedLabel(&parent, "explanation");
    label->setAccessibleName(QStringLiteral("Explanation"));
    window::setWrappedText(label, QString(100, u'x'));
    QCOMPARE(label->accessibleName(), QStringLiteral("Explanation"));
}

void TestWindowLayer::plainToolTip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("title") << "2026-2030 Technician Class Question Pool"
                           << "2026-2030 Technician Class Question Pool";
    QTest::addRow("markup") << "<h1>x</h1><img src=\"/dev/zero\"><a href=x>y</a>"
                            << "<h1>x</h1><img src=\"/dev/zero\"><a href=x>y</a>";
    QTest::addRow("a megabyte") << QString(1 << 20, u'x')
                                << QString(window::kLongestToolTip - 1, u'x') + QChar(0x2026);
}

void TestWindowLayer::plainToolTip()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    const QString tip = window::plainToolTip(text);
    QCOMPARE(tip.isEmpty(), text.isEmpty());
    // Taken for rich text, and showing the text as it stands.
    QVERIFY(tip.isEmpty() || Qt::mightBeRichText(tip));
    QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText().remove(QChar(0x200B)), shown);
}

void TestWindowLayer::caption()
{
    QWidget window;
    window::setCaption(&window, QStringLiteral("Progress"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Progress"));
    const QString title = QString(1 << 20, u'x');
    window::setCaption(&window, title);
    QCOMPARE(window.windowTitle().size(), window::kLongestCaption);
    QVERIFY(title.startsWith(window.windowTitle().chopped(1)));
    QCOMPARE(window.windowTitle().back(), QChar(0x2026));
}

void TestWindowLayer::keepOnScreen_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addRow("inside") << QRect(40, 50, 400, 300);
    QTest::addRow("too wide") << QRect(0, 0, 32767, 300);
    QTest::addRow("too high and off to the right") << QRect(5000, 10, 400, 20000);
    QTest::addRow("above and left") << QRect(-500, -400, 300, 200);
}

void TestWindowLayer::keepOnScreen()
{
    QFETCH(QRect, place);

    QWidget window;
    window.setGeometry(place);
    // Not shown, so not framed yet: the frame is allowed for as designedPlace does.
    const QRect room = window::clientRoom(&window);
    QCOMPARE(room, window::availableRoom(&window).adjusted(20, 30, -20, -30));
    window::keepOnScreen(&window);
    QVERIFY2(room.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(window.x())
                                                              .arg(window.y())
                                                              .arg(window.width())
                                                              .arg(window.height())));
    // What fits stays where it is.
    if (room.contains(place))
        QCOMPARE(window.geometry(), place);
    else
        QCOMPARE(window.size(), place.size().boundedTo(room.size()));
}

void TestWindowLayer::textColour()
{
    QLabel label(QStringLiteral("Passed"));
    window::setTextColour(&label, window::verdictColour(true));
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 120, 0));
    window::setTextColour(&label, window::verdictColour(false));
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(170, 0, 0));
}

void TestWindowLayer::deferredIconIsMadeWhenFirstAsked_data()
{
    QTest::addColumn<std::function<void(QIcon&)>>("ask");
    QTest::addColumn<bool>("neverNull");
    QTest::addColumn<int>("madeAfter");

    using Ask = std::function<void(QIcon&)>;
    QTest::newRow("copied, not drawn") << Ask([](QIcon& icon) { QIcon copy = icon; }) << false << 0;
    QTest::newRow("pixmap") << Ask([](QIcon& icon) { icon.pixmap(16); }) << false << 1;
    QTest::newRow("sizes") << Ask([](QIcon& icon) { icon.availableSizes(); }) << false << 1;
    QTest::newRow("painted") << Ask([](QIcon& icon) {
        QImage target(16, 16, QImage::Format_ARGB32);
        QPainter painter(&target);
        icon.paint(&painter, target.rect());
    }) << false << 1;
    QTest::newRow("null?") << Ask([](QIcon& icon) { QVERIFY(!icon.isNull()); }) << false << 1;
    QTest::newRow("null? known never")
        << Ask([](QIcon& icon) { QVERIFY(!icon.isNull()); }) << true << 0;
    QTest::newRow("asked twice") << Ask([](QIcon& icon) {
        icon.pixmap(16);
        icon.pixmap(32);
    }) << false << 1;
}

void TestWindowLayer::deferredIconIsMadeWhenFirstAsked()
{
    QFETCH(std::function<void(QIcon&)>, ask);
    QFETCH(bool, neverNull);
    QFETCH(int, madeAfter);

    int made = 0;
    QIcon icon = window::deferredIcon([&made] { return countedIcon(made); }, neverNull);
    QCOMPARE(made, 0);
    ask(icon);
    QCOMPARE(made, madeAfter);
    // Whenever it is made, it draws what the maker made.
    QCOMPARE(imageOf(icon, 16).pixel(8, 8), QColor(Qt::red).rgba());
}

void TestWindowLayer::deferredIconCopiesAndChanges()
{
    int made = 0;
    const QIcon original = window::deferredIcon([&made] { return countedIcon(made); });
    // A change detaches a copy; the original keeps what it was.
    QIcon changed = original;
    QPixmap blue(32, 32);
    blue.fill(Qt::blue);
    changed.addPixmap(blue);
    QCOMPARE(imageOf(changed, 32).pixel(16, 16), QColor(Qt::blue).rgba());
    QCOMPARE(imageOf(original, 32).pixel(8, 8), QColor(Qt::red).rgba());
    QCOMPARE(original.availableSizes(), QList<QSize>{QSize(16, 16)});

    // The program's icon is deferred too and still has its three sizes.
    QCOMPARE(window::programIcon().availableSizes(),
             (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
    QCOMPARE(imageOf(window::programIcon(), 32),
             window::programIconImage(32).convertToFormat(QImage::Format_ARGB32));
}

void TestWindowLayer::deferredStandardIconsDrawAsTheStyles()
{
    const QString styleName = QApplication::style()->name();
    QStyle* plain = QApplication::style();
    QList<QImage> expected;
    const std::array<QStyle::StandardPixmap, 3> kinds = {
        QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning,
        QStyle::SP_DialogOkButton};
    for (QStyle::StandardPixmap kind : kinds)
        expected.append(imageOf(plain->standardIcon(kind), 32));

    window::deferStandardIcons();
    const auto* proxy = dynamic_cast<window::DeferredIconStyle*>(QApplication::style());
    QVERIFY(proxy);
    QCOMPARE(proxy->baseStyle()->name(), styleName);
    // Installing it again changes nothing.
    QStyle* deferred = QApplication::style();
    window::deferStandardIcons();
    QCOMPARE(QApplication::style(), deferred);

    for (std::size_t i = 0; i < kinds.size(); ++i)
        QCOMPARE(imageOf(deferred->standardIcon(kinds[i]), 32), expected[int(i)]);
    // An icon asked for by a widget that is gone by the time it is drawn is still made.
    QIcon orphan;
    {
        QWidget asker;
        orphan = deferred->standardIcon(kinds[0], nullptr, &asker);
    }
    QCOMPARE(imageOf(orphan, 32), expected[0]);
}

void TestWindowLayer::afterFirstPictureWaitsForThePainting()
{
    PaintCounter window;
    window.resize(200, 100);
    int paintsSeen = -1;
    QObject context;
    window.show();
    window::afterFirstPicture(&window, &context, [&] { paintsSeen = window.paints; });
    QCOMPARE(paintsSeen, -1);
    QTRY_VERIFY(paintsSeen != -1);
    QVERIFY(paintsSeen >= 1);

    // Once the window is on the screen, the work only waits for the event loop.
    int runs = 0;
    window::afterFirstPicture(&window, &context, [&] { ++runs; });
    QCOMPARE(runs, 0);
    window::yieldToEvents();
    QCOMPARE(runs, 1);
}

void TestWindowLayer::afterFirstPictureWithoutAPicture_data()
{
    QTest::addColumn<bool>("withWindow");
    QTest::newRow("no window") << false;
    QTest::newRow("a window never shown") << true;
}

void TestWindowLayer::afterFirstPictureWithoutAPicture()
{
    QFETCH(bool, withWindow);
    QWidget hidden;
    // A native window that is never shown is never exposed.
    hidden.winId();
    QObject context;
    int runs = 0;
    window::afterFirstPicture(withWindow ? &hidden : nullptr, &context, [&] { ++runs; });
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5000);
    window::yieldToEvents();
    QCOMPARE(runs, 1);

    // The work belongs to its context: gone with it, it never runs.
    auto* shortLived = new QObject;
    window::afterFirstPicture(withWindow ? &hidden : nullptr, shortLived, [&] { ++runs; });
    delete shortLived;
    QTest::qWait(700);
    QCOMPARE(runs, 1);
}

QTEST_MAIN(TestWindowLayer)
#include "tst_windowlayer.moc"
