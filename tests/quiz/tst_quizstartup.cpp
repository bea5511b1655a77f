// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window as it opens: design layout, start-up, question display, a database that
// cannot be used.
#include "pool/questionnumber.h"
#include "quiz/shape.h"
#include "quiztest.h"
#include "support/jetwriter.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <sys/stat.h>

using namespace quiztest;
using fixtures::poolRow;

namespace {

// Wraps window::twipsRect so every expected geometry in this file is written in design units and
// then compared directly with a widget's geometry.
QRect twips(int left, int top, int width, int height)
{
    return window::twipsRect(left, top, width, height);
}

// Three pool rows in a fixed order: first T1A01, next T5A01, last T6A02. The browse tests depend
// on this order, and startupSequence expects Text4 to read "3", the value given with T1A01 here.
std::vector<fixtures::PoolRow> threeQuestions()
{
    return {poolRow("T1A01", 3), poolRow("T5A01", 2), poolRow("T6A02", 1)};
}

// How a question's or an answer's label shows its text.
enum class Fit {
    Design,  // whole, at the window's font
    Smaller, // whole, at a smaller font, no smaller than needed
    Cut,     // cut off at the smallest legible size, given whole in the tooltip
};

// Whether `label`'s text shows whole at a font of `points`, measured with a plain label's
// own layout of a wrapped text in the same room.
bool wholeAt(const quiz::ClickLabel& label, const QFont& design, qreal points)
{
    // A throwaway label copies each setting of the real label that changes the wrapped height
    // (format, wrap, alignment, margins). Its heightForWidth can then answer for another font size
    // without touching the label under test.
    QLabel probe;
    probe.setTextFormat(Qt::PlainText);
    probe.setWordWrap(true);
    probe.setAlignment(label.alignment());
    probe.setContentsMargins(label.contentsMargins());
    // Only the point size differs from the design font, so family and style stay the same in every
    // measurement.
    QFont font = design;
    font.setPointSizeF(points);
    probe.setFont(font);
    probe.setText(label.text());
    // The text counts as whole when its wrapped height at the label's present width is no more
    // than the label's height. The label must already have its final size, which is why
    // longTextsFit shows the window before measuring.
    return probe.heightForWidth(label.width()) <= label.height();
}

// Returns whatever caption each kind of control shows, and the first cast that succeeds decides.
// designLayout compares the result with the designed text, and any other kind of control yields an
// empty string.
QString textOf(QObject* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* combo = qobject_cast<quiz::ChoiceCombo*>(control))
        return combo->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    if (auto* data = qobject_cast<quiz::DataControl*>(control))
        return data->caption();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        return edit->toPlainText();
    return {};
}

// Event filter that calls a callback on each paint event of the object it watches. It then returns
// the base class result, so the paint still goes through.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(std::function<void()> onPaint)
        : m_onPaint(std::move(onPaint))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint();
        return QObject::eventFilter(watched, event);
    }

private:
    // Held by value. The lambda in showingOpensTheCursors captures by reference, so the watcher
    // must not outlive that test's locals.
    std::function<void()> m_onPaint;
};

} // namespace
// Registers Fit as a metatype, which QList<Fit> needs to be a QTest data column and to be read
// back with QFETCH.
Q_DECLARE_METATYPE(Fit)

class TestQuizStartup : public QObject {
    Q_OBJECT

private slots:
    // QTest runs each slot that has a matching _data slot once for every row added there, pairing
    // the two by name.
    void designLayout_data();
    void designLayout();
    void designSettings();
    void windowPlaceAndMenus();
    void startupSequence();
    void firstRecordOverlay_data();
    void firstRecordOverlay();
    void answerOrders_data();
    void answerOrders();
    void answerOrderKeptWhileBrowsing();
    void browseArrows();
    void topicFollowsQuestion_data();
    void topicFollowsQuestion();
    void longTextsFit_data();
    void longTextsFit();
    void hintLookupCriteria_data();
    void hintLookupCriteria();
    void emptyNumber();
    void emptyPool();
    void unopenableDatabase_data();
    void unopenableDatabase();
    void showingOpensTheCursors();
    void missingFirstFigureIsToldOverTheWindow();
    void accessDatabase();
    void exitEndsProgramWithEveryWindow_data();
    void exitEndsProgramWithEveryWindow();
};

// One row per designed control: its object name, caption, place in design units, and whether it is
// visible inside the window after creation. Label8, Label12 and Label13 share one designed place;
// later tests show them moving onto their boxes once a question is shown.
void TestQuizStartup::designLayout_data()
{
    // clang-format off
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("visible");

    QTest::addRow("Shape3") << "Shape3" << "" << twips(120, 360, 7815, 615) << true;
    QTest::addRow("Label7") << "Label7" << "Choose Current Topics:" << twips(240, 480, 3015, 255) << true;
    QTest::addRow("Combo1") << "Combo1" << "Commission's Rules" << twips(3480, 480, 3855, 315) << true;
    QTest::addRow("Command8") << "Command8" << "Hint" << twips(7200, 0, 735, 255) << true;
    QTest::addRow("Shape2") << "Shape2" << "" << twips(120, 1080, 7815, 1215) << true;
    QTest::addRow("Label5") << "Label5" << "Question number" << twips(240, 1200, 1455, 255) << true;
    QTest::addRow("Label12") << "Label12" << "Lab12" << twips(120, 720, 3495, 495) << true;
    QTest::addRow("Label13") << "Label13" << "Lab13" << twips(120, 720, 3495, 495) << true;
    QTest::addRow("Command6") << "Command6" << "Search" << twips(360, 1920, 1095, 255) << true;
    QTest::addRow("Shape1") << "Shape1" << "" << twips(120, 2400, 7815, 2535) << true;
    QTest::addRow("Label6") << "Label6" << "Click The Answer" << twips(240, 3000, 855, 1095) << true;
    QTest::addRow("Label1") << "Label1" << "A" << twips(1080, 2640, 375, 375) << true;
    QTest::addRow("Label2") << "Label2" << "B" << twips(1080, 3240, 375, 375) << true;
    QTest::addRow("Label3") << "Label3" << "C" << twips(1080, 3840, 375, 375) << true;
    QTest::addRow("Label4") << "Label4" << "D" << twips(1080, 4320, 375, 375) << true;
    QTest::addRow("Label8") << "Label8" << "Lab8" << twips(120, 720, 3495, 495) << true;
    QTest::addRow("Label9") << "Label9" << "Lab9" << twips(120, 0, 3495, 495) << true;
    QTest::addRow("Label10") << "Label10" << "Lab10" << twips(0, 0, 3495, 495) << true;
    QTest::addRow("Label11") << "Label11" << "Lab11" << twips(0, 0, 3495, 495) << true;
    QTest::addRow("Frame1") << "Frame1" << "Mode" << twips(240, 3960, 855, 855) << true;
    QTest::addRow("Option1") << "Option1" << "Quiz" << twips(120, 240, 615, 255) << true;
    QTest::addRow("Option2") << "Option2" << "Drill" << twips(120, 480, 615, 255) << true;
    QTest::addRow("Data1") << "Data1" << "Click Here To Browse" << twips(2880, 5040, 2895, 375) << true;
    QTest::addRow("Combo2") << "Combo2" << "Missed" << twips(6000, 5040, 1095, 315) << true;
    // Command11 and Text10 exist at creation but are hidden.
    QTest::addRow("Command11") << "Command11" << "Show Picture" << twips(1560, 1440, 855, 615) << false;
    QTest::addRow("Text10") << "Text10" << "" << twips(120, 5040, 2535, 375) << false;
    // clang-format on
}

// Only creates the window and opens no cursors, so every control still has its designed caption
// and place.
void TestQuizStartup::designLayout()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    QFETCH(bool, visible);

    Quiz quiz;
    quiz.create(threeQuestions());
    // Controls are found by object name, so renaming one breaks its row here.
    auto* widget = quiz.window->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(textOf(widget), text);
    QCOMPARE(widget->geometry(), place);
    // Visibility is checked relative to the window because the window is never shown here, and
    // isVisible would then be false for every control.
    QCOMPARE(widget->isVisibleTo(quiz.window.get()), visible);
}

void TestQuizStartup::designSettings()
{
    Quiz quiz;
    quiz.create(threeQuestions());
    frmQuiz& window = *quiz.window;

    // findChild returns null for a name that is absent or of another type, and the call would then
    // crash instead of failing.
    QCOMPARE(window.findChild<quiz::ShapeOutline*>("Shape1")->borderColour(), QColor(255, 0, 0));
    QCOMPARE(window.findChild<quiz::ShapeOutline*>("Shape2")->borderColour(), QColor(0, 0, 255));
    // Shape3 takes the palette's window text colour, while the other two shapes have fixed
    // colours.
    QCOMPARE(window.findChild<quiz::ShapeOutline*>("Shape3")->borderColour(),
             window.palette().color(QPalette::WindowText));
    QCOMPARE(quiz.control<QPushButton>("Command11")->palette().color(QPalette::Button),
             QColor(255, 0, 0));

    for (const char* name : {"Label8", "Label9", "Label10", "Label11", "Label12", "Label13"}) {
        quiz::ClickLabel* label = quiz.label(name);
        // The white fill only shows with autoFillBackground on, so both are checked.
        QCOMPARE(label->palette().color(QPalette::Window), QColor(255, 255, 255));
        QVERIFY(label->autoFillBackground());
        QVERIFY(label->wordWrap());
        // Plain text keeps markup in pool text showing as characters, which the last longTextsFit
        // row relies on.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }
    QCOMPARE(quiz.control<QLabel>("Label6")->font().pointSizeF(), 12.0);
    QCOMPARE(quiz.control<QLabel>("Label1")->font().pointSizeF(), 12.0);
    QCOMPARE(quiz.control<QLabel>("Label7")->font().pointSizeF(), 9.75);
    QVERIFY(quiz.control<QLabel>("Label5")->alignment() & Qt::AlignHCenter);

    auto* hint = quiz.hintBox();
    // The hint box always shows its scroll bar and stays editable; windowPlaceAndMenus checks that
    // Tab still moves focus out of it.
    QCOMPARE(hint->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!hint->isReadOnly());

    // The two lists keep exactly the program's entries.
    for (const char* name : {"Combo1", "Combo2"}) {
        // Editable with NoInsert: the shown text can be typed over, but pressing Enter adds no
        // entry, so the lists keep only the program's entries.
        QVERIFY(quiz.combo(name)->isEditable());
        QCOMPARE(quiz.combo(name)->insertPolicy(), QComboBox::NoInsert);
    }
    // Combo2 starts empty, and emptyPool checks that it stays empty.
    QCOMPARE(quiz.combo("Combo2")->count(), 0);
    QCOMPARE(quiz.combo("Combo2")->cursor().shape(), Qt::ArrowCursor);

    // Hidden boxes carry the designed places.
    QCOMPARE(quiz.box("Text1")->placeTwips(), QRect(360, 1560, 615, 285));
    QCOMPARE(quiz.box("Text3")->placeTwips(), QRect(2520, 1200, 5175, 975));
    QCOMPARE(quiz.box("Text4")->placeTwips(), QRect(480, 2520, 495, 375));
    QVERIFY(!quiz.data("Data2")->isVisibleTo(&window));
    auto* command7 = quiz.control<QPushButton>("Command7");
    // Command7 exists with an empty caption and stays hidden.
    QVERIFY(command7->text().isEmpty());
    QVERIFY(!command7->isVisibleTo(&window));
}

void TestQuizStartup::windowPlaceAndMenus()
{
    Quiz quiz;
    quiz.create(threeQuestions());
    frmQuiz& window = *quiz.window;
    QCOMPARE(window.objectName(), QStringLiteral("frmQuiz"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vorpella"));
    QVERIFY(!window.windowIcon().isNull());
    // Shown from here on, because the central widget's size, its screen position and keyboard
    // focus only take real values on a shown window.
    quiz.show();

    QWidget* client = window.centralWidget();
    // Client area of 8040 by 5640 design units.
    QCOMPARE(client->size(), window::twipsSize(8040, 5640));
    // Nothing below the client area: the window has no status bar.
    QVERIFY(!window.findChild<QStatusBar*>());
    // Equal bottoms mean nothing sits below the client area.
    QCOMPARE(client->geometry().bottom(), window.rect().bottom());
    // The client area has its designed place on the screen; the menu bar, as tall as the
    // design font makes it, lies right above it.
    const QPoint clientCorner = client->mapToGlobal(QPoint(0, 0));
    // mapToGlobal gives the screen position of the client's corner, designed at 1500, 1815.
    QCOMPARE(clientCorner, twips(1500, 1815, 0, 0).topLeft());
    // QRect::bottom is top + height − 1. A menu bar at y 0 that is 22 high has bottom 21, and the
    // client then starts at 22.
    QCOMPARE(window.menuBar()->geometry().bottom() + 1, client->geometry().top());
    // geometry() of a top-level widget excludes the frame, so the window's corner is the client
    // corner raised by the menu bar height.
    QCOMPARE(window.geometry().topLeft(), clientCorner - QPoint(0, window.menuBar()->height()));

    // Resizing the window moves no control.
    const QRect searchPlace = quiz.control<QWidget>("Command6")->geometry();
    // Growing the window by 200 by 100 must leave Search exactly where it was, so controls have
    // fixed places.
    window.resize(window.width() + 200, window.height() + 100);
    QCOMPARE(quiz.control<QWidget>("Command6")->geometry(), searchPlace);

    auto* file = window.findChild<QMenu*>("mnuFile");
    auto* help = window.findChild<QMenu*>("mnuHelp");
    QVERIFY(file && help);
    QCOMPARE(file->title(), QStringLiteral("&File"));
    QCOMPARE(help->title(), QStringLiteral("&Help"));
    auto* exitItem = window.findChild<QAction*>("mnuFileExit");
    auto* hintItem = window.findChild<QAction*>("mnuHelpHint");
    auto* aboutItem = window.findChild<QAction*>("mnuHelpAbout");
    QVERIFY(exitItem && hintItem && aboutItem);
    QCOMPARE(exitItem->text(), QStringLiteral("E&xit"));
    QCOMPARE(hintItem->text(), QStringLiteral("H&ints"));
    QCOMPARE(aboutItem->text(), QStringLiteral("&About"));
    // Hints starts checked. unopenableDatabase triggers it and sees the hint box hide.
    QVERIFY(hintItem->isCheckable() && hintItem->isChecked());
    // QMenu::actions also lists separators, so exact equality rules out separators and extra
    // items.
    QCOMPARE(file->actions(), QList<QAction*>({exitItem}));
    QCOMPARE(help->actions(), QList<QAction*>({hintItem, aboutItem}));
    QVERIFY(exitItem->shortcut().isEmpty());

    // Focus starts on Search and Tab follows the designed order, skipping hidden controls.
    window.activateWindow();
    // Keyboard focus only moves in an active window, so the test waits for activation before
    // reading the focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), quiz.control<QWidget>("Command6"));
    QStringList order;
    // Six readings: the start plus five Tabs. Ending back on Command6 shows the cycle has five
    // stops while the hint box is hidden.
    for (int i = 0; i < 6; ++i) {
        QWidget* focused = QApplication::focusWidget();
        // Focus can land on an unnamed child, such as the line edit inside an editable combo, so
        // the loop climbs to the nearest named ancestor.
        while (focused && focused->objectName().isEmpty())
            focused = focused->parentWidget();
        order << (focused ? focused->objectName() : QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order,
             QStringList({"Command6", "Combo1", "Combo2", "Command8", "Option1", "Command6"}));
    // After the Hint button is clicked, one Tab reaches the hint box. The following steps show it
    // sitting between Command8 and Option1 in the order.
    quiz.clickButton("Command8");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), quiz.hintBox());
    // The hint box lets the focus go on, both ways, and takes no tab character.
    const QString hint = quiz.hintBox()->toPlainText();
    QTest::keyClick(quiz.hintBox(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), quiz.control<QWidget>("Option1"));
    // Backtab is sent with Shift held, the way a real Shift+Tab arrives.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), quiz.hintBox());
    QTest::keyClick(quiz.hintBox(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), quiz.control<QWidget>("Command8"));
    QCOMPARE(quiz.hintBox()->toPlainText(), hint);
}

void TestQuizStartup::startupSequence()
{
    // The constructor argument is the same number answerOrders varies; 4 gives the row order DABC.
    Quiz quiz(4);
    // Hints are given as pairs of question number and hint text.
    quiz.create(threeQuestions(), {{"T1A01", "First hint"}, {"T5A01", "Second hint"}});
    frmQuiz& window = *quiz.window;
    // A fresh label's text colour, to show the answer labels keep it until the cursors open.
    const QColor defaultText = QLabel().palette().color(QPalette::WindowText);

    // After Form_Load, before the cursors open.
    quiz::ChoiceCombo* topics = quiz.combo("Combo1");
    // Entries are read one by one and compared with pool::TopicTable(), pinning both its first and
    // last entry.
    QStringList entries;
    for (int i = 0; i < topics->count(); ++i)
        entries << topics->itemText(i);
    QCOMPARE(entries, pool::TopicTable());
    QCOMPARE(entries.first(), QStringLiteral("RF Safety"));
    QCOMPARE(entries.last(), QStringLiteral("Antennas And Feed Lines"));
    QCOMPARE(topics->currentIndex(), 1); // the entry that reads like the text
    QCOMPARE(quiz.topic(), QStringLiteral("Commission's Rules"));
    QVERIFY(quiz.control<QRadioButton>("Option1")->isChecked());
    QVERIFY(!quiz.control<QRadioButton>("Option2")->isChecked());
    // With order 4 (DABC), field A sits on row 2. Text5's top is therefore 2520 + 600 × 1 = 3120,
    // set before any cursor is open.
    QCOMPARE(quiz.box("Text5")->placeTwips().top(), 3120);
    QCOMPARE(quiz.label("Label8")->text(), QStringLiteral("Lab8"));
    QCOMPARE(quiz.label("Label8")->geometry(), twips(120, 720, 3495, 495));
    QCOMPARE(textColour(quiz.label("Label8")), defaultText);
    QVERIFY(quiz.dialogs.messages.isEmpty());

    // Opened by hand here; other tests rely on show() doing it, as showingOpensTheCursors checks.
    window.openCursors();

    QCOMPARE(quiz.shownNumber(), QStringLiteral("T1A01"));
    QCOMPARE(quiz.label("Label13")->text(), QStringLiteral("Question of T1A01"));
    QCOMPARE(quiz.label("Label8")->text(), QStringLiteral("T1A01 answer 1"));
    QCOMPARE(quiz.label("Label11")->text(), QStringLiteral("T1A01 answer 4"));
    // "3" is the value poolRow was given for T1A01.
    QCOMPARE(quiz.box("Text4")->text(), QStringLiteral("3"));
    QCOMPARE(quiz.topic(), QStringLiteral("Commission's Rules"));
    QCOMPARE(quiz.hintBox()->toPlainText(), QStringLiteral("First hint"));
    // Once a question is shown, all four answer labels turn black.
    for (const char* name : {"Label8", "Label9", "Label10", "Label11"})
        QCOMPARE(textColour(quiz.label(name)), QColor(0, 0, 0));
    QVERIFY(quiz.dialogs.messages.isEmpty());

    // Opening again changes nothing.
    quiz.clickArrow("moveNext");
    window.openCursors();
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T5A01"));
}

void TestQuizStartup::firstRecordOverlay_data()
{
    // clang-format off
    QTest::addColumn<QString>("firstNumber");
    QTest::addColumn<QString>("topic");

    QTest::addRow("T1A01") << "T1A01" << "Commission's Rules";
    // With an empty first number, the designed topic "Commission's Rules" stays.
    QTest::addRow("empty number") << "" << "Commission's Rules";
    QTest::addRow("T6A02") << "T6A02" << "Circuit Components";
    // clang-format on
}

// Starting moves each label onto the place of its box. Question, number and answers are checked
// pair by pair, with the first question number varied by the data rows.
void TestQuizStartup::firstRecordOverlay()
{
    QFETCH(QString, firstNumber);
    QFETCH(QString, topic);

    Quiz quiz(1);
    quiz.start({poolRow(firstNumber, 3), poolRow("T5A01", 2)});
    // shownNumber starts as "Lab12", the design text of Label12, and here must read the first
    // row's number.
    QCOMPARE(quiz.shownNumber(), firstNumber);
    QCOMPARE(quiz.label("Label8")->text(), firstNumber + " answer 1");
    QCOMPARE(quiz.topic(), topic);
    const std::pair<const char*, const char*> pairs[] = {
        {"Label13", "Text3"}, {"Label12", "Text1"}, {"Label8", "Text5"},
        {"Label9", "Text6"},  {"Label10", "Text7"}, {"Label11", "Text8"},
    };
    for (const auto& [label, box] : pairs) {
        // Box places are in design units and go through twips before being compared with a label's
        // pixel geometry.
        const QRect place = quiz.box(box)->placeTwips();
        QCOMPARE(quiz.label(label)->geometry(),
                 twips(place.left(), place.top(), place.width(), place.height()));
    }
    // Literal places are also pinned, so a change to both a box and its label is still caught.
    QCOMPARE(quiz.label("Label13")->geometry(), twips(2520, 1200, 5175, 975));
    QCOMPARE(quiz.label("Label12")->geometry(), twips(360, 1560, 615, 285));
}

void TestQuizStartup::answerOrders_data()
{
    // clang-format off
    QTest::addColumn<int>("order");
    // Each letter gives the field shown on that row; for k=5 "BADC", row 1 shows field B and row 2
    // shows field A.
    QTest::addColumn<QString>("rows"); // the fields shown on rows 1 to 4

    QTest::addRow("k=1") << 1 << "ABCD";
    QTest::addRow("k=2") << 2 << "BCDA";
    QTest::addRow("k=3") << 3 << "CDAB";
    QTest::addRow("k=4") << 4 << "DABC";
    QTest::addRow("k=5") << 5 << "BADC";
    QTest::addRow("k=6") << 6 << "DCAB";
    // clang-format on
}

void TestQuizStartup::answerOrders()
{
    QFETCH(int, order);
    QFETCH(QString, rows);

    Quiz quiz(order);
    quiz.start(threeQuestions());
    for (int row = 1; row <= 4; ++row) {
        // The row letter becomes a field number, for example 'C' − 'A' + 1 = 3.
        const int field = rows.at(row - 1).unicode() - 'A' + 1;
        quiz::ClickLabel* label = quiz.labelOnRow(row);
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("T1A01 answer %1").arg(field));
        // Rows are 600 units apart from 2520, so row 3 sits at 2520 + 1200 = 3720, with width 6135
        // and height 495.
        QCOMPARE(label->geometry(), twips(1560, 2520 + 600 * (row - 1), 6135, 495));
        // Text5 to Text8 belong to fields A to D. The box of the field shown on a row moves to
        // that row as well.
        const char* boxes[] = {"Text5", "Text6", "Text7", "Text8"};
        QCOMPARE(quiz.box(boxes[field - 1])->placeTwips(),
                 QRect(1560, 2520 + 600 * (row - 1), 6135, 495));
    }
    // The letters name the rows, not the fields.
    QCOMPARE(quiz.control<QLabel>("Label1")->text(), QStringLiteral("A"));
    QCOMPARE(quiz.control<QLabel>("Label1")->geometry().top(), window::twipsToPixels(2640));
}

void TestQuizStartup::answerOrderKeptWhileBrowsing()
{
    // Order 5 (BADC) puts Label9, field B, on row 1 and Label8, field A, on row 2.
    Quiz quiz(5);
    quiz.start(threeQuestions());
    const QRect top = quiz.label("Label9")->geometry();
    // Going to the last question and back one must keep the order drawn at start: Label9 keeps its
    // top place.
    quiz.clickArrow("moveLast");
    quiz.clickArrow("movePrevious");
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T5A01"));
    QCOMPARE(quiz.label("Label9")->geometry(), top);
    QCOMPARE(quiz.labelOnRow(1), quiz.label("Label9"));
    QCOMPARE(quiz.labelOnRow(2), quiz.label("Label8"));
}

void TestQuizStartup::browseArrows()
{
    Quiz quiz;
    quiz.start(threeQuestions());
    // Previous on the first record and Next on the last leave the record where it is and raise no
    // message.
    quiz.clickArrow("movePrevious");
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T1A01"));
    quiz.clickArrow("moveNext");
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T5A01"));
    QCOMPARE(quiz.label("Label13")->text(), QStringLiteral("Question of T5A01"));
    quiz.clickArrow("moveLast");
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T6A02"));
    quiz.clickArrow("moveNext");
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T6A02"));
    quiz.clickArrow("moveFirst");
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T1A01"));
    QVERIFY(quiz.dialogs.messages.isEmpty());
}

void TestQuizStartup::topicFollowsQuestion_data()
{
    // clang-format off
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("topic");

    // The first question, G5A01, sets "Electrical Principles".
    QTest::addRow("T6A02") << "T6A02" << "Circuit Components";
    // Rows whose topic reads "Electrical Principles" expect no change, because that topic was set
    // by G5A01 and a number that yields no topic leaves it as it is.
    QTest::addRow("G0 is RF Safety") << "G0A01" << "RF Safety";
    QTest::addRow("spaces around") << "  E9C14  " << "Antennas And Feed Lines";
    QTest::addRow("E0 is RF Safety") << "E0A01" << "RF Safety";
    QTest::addRow("A0 has no topic") << "A0A01" << "Electrical Principles";
    QTest::addRow("N0 has no topic") << "N0A01" << "Electrical Principles";
    QTest::addRow("lower case") << "t6a02" << "Electrical Principles";
    QTest::addRow("one letter") << "T" << "Electrical Principles";
    QTest::addRow("empty") << "" << "Electrical Principles";
    QTest::addRow("leading space keeps a topic") << " T6A02" << "Circuit Components";
    // clang-format on
}

void TestQuizStartup::topicFollowsQuestion()
{
    QFETCH(QString, number);
    QFETCH(QString, topic);

    Quiz quiz;
    // The first row sets the topic; the second carries the number under test.
    quiz.start({poolRow("G5A01", 1), poolRow(number, 1)});
    QCOMPARE(quiz.topic(), QStringLiteral("Electrical Principles"));
    quiz.clickArrow("moveNext");
    // number() returns the stored number as it is, spaces included, as the "spaces around" row
    // shows.
    QCOMPARE(quiz.number(), number);
    QCOMPARE(quiz.topic(), topic);
    // Setting the topic is no choice: nothing was searched.
    QVERIFY(quiz.dialogs.messages.isEmpty());
}

void TestQuizStartup::longTextsFit_data()
{
    // clang-format off
    // Questions and answers of today's pools, the longest among them, and one made up to be
    // too long for any legible size.
    QTest::addColumn<QStringList>("texts"); // question, then answers A to D
    QTest::addColumn<QList<Fit>>("fits");    // of each text
    // Short aliases keep each data row's list of fits on one line.
    const Fit design = Fit::Design;
    const Fit smaller = Fit::Smaller;

    QTest::addRow("G1B06") << QStringList{
        "Under what conditions are state and local governments permitted to regulate amateur radio antenna structures?",
        "Under no circumstances, FCC rules take priority",
        "At any time and to any extent necessary to accomplish a legitimate purpose of the state or local entity, provided that proper filings are made with the FCC",
        "Only when such structures exceed 50 feet in height and are clearly visible 1,000 feet from the structure",
        "Amateur Service communications must be reasonably accommodated, and regulations must constitute the minimum practical to accommodate a legitimate purpose of the state or local entity"}
        << QList<Fit>{design, design, design, design, smaller};
    QTest::addRow("E7C01") << QStringList{
        "How are the capacitors and inductors of a low-pass filter Pi-network arranged between the network\u2019s input and output?",
        "Two inductors are in series between the input and output, and a capacitor is connected between the two inductors and ground",
        "Two capacitors are in series between the input and output, and an inductor is connected between the two capacitors and ground",
        "An inductor is connected between the input and ground, another inductor is connected between the output and ground, and a capacitor is connected between the input and output",
        "A capacitor is connected between the input and ground, another capacitor is connected between the output and ground, and an inductor is connected between the input and output"}
        << QList<Fit>{design, design, design, smaller, smaller};
    QTest::addRow("G1D06") << QStringList{
        "When must you add the special identifier \"AG\" after your call sign if you are a Technician class licensee and have a Certificate of Successful Completion of Examination (CSCE) for General class operator privileges, but the FCC has not yet posted your upgrade on its website?",
        "Whenever you operate using General class frequency privileges",
        "Whenever you operate on any amateur frequency",
        "Whenever you operate using Amateur Extra class frequency privileges",
        "A special identifier is not required if your General class license application has been filed with the FCC"}
        << QList<Fit>{smaller, design, design, design, design};
    // Twelve repeats of a marked-up phrase, too long to fit at 7 points; its markup also checks
    // the tooltip escaping.
    QTest::addRow("too long even when small") << QStringList{
        "Short question?",
        "Short answer",
        QString("A <b>long</b> answer, ").repeated(12),
        "Another short answer",
        "The last answer"}
        << QList<Fit>{design, design, Fit::Cut, design, design};
    // clang-format on
}

void TestQuizStartup::longTextsFit()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<Fit>, fits);
    // Guards the indexing below: one question and four answers, and one fit for each.
    QCOMPARE(texts.size(), 5);
    QCOMPARE(fits.size(), 5);

    Quiz quiz;
    // The number and value are kept and only the texts are replaced. The short second row checks
    // that fonts and tooltips reset.
    fixtures::PoolRow row = poolRow("G1B06", 4);
    row.question = texts[0];
    row.a = texts[1];
    row.b = texts[2];
    row.c = texts[3];
    row.d = texts[4];
    quiz.start({row, poolRow("T1A01", 1)});
    // Shown so the labels have real sizes for wholeAt to measure against.
    quiz.show();
    const QFont design = quiz.window->font();
    // Parallel arrays: the question, then answers A to D, each with its box.
    const char* names[] = {"Label13", "Label8", "Label9", "Label10", "Label11"};
    const char* boxes[] = {"Text3", "Text5", "Text6", "Text7", "Text8"};

    for (int i = 0; i < 5; ++i) {
        quiz::ClickLabel* label = quiz.label(names[i]);
        QCOMPARE(label->text(), texts[i]);
        // Place and size stay those of the box.
        const QRect box = quiz.box(boxes[i])->placeTwips();
        QCOMPARE(label->geometry(), twips(box.left(), box.top(), box.width(), box.height()));
        const QFont used = label->font();
        switch (fits[i]) {
        case Fit::Design:
            QCOMPARE(used, design);
            QVERIFY2(wholeAt(*label, design, design.pointSizeF()), names[i]);
            QVERIFY(label->toolTip().isEmpty());
            break;
        case Fit::Smaller:
            // Smaller, but only as much as needed, and still legible.
            QVERIFY2(!wholeAt(*label, design, design.pointSizeF()), names[i]);
            QVERIFY2(used.pointSizeF() < design.pointSizeF(), names[i]);
            QVERIFY2(used.pointSizeF() >= 7.0, names[i]);
            QVERIFY2(wholeAt(*label, design, used.pointSizeF()), names[i]);
            QVERIFY2(!wholeAt(*label, design, used.pointSizeF() + 0.25), names[i]);
            QVERIFY(label->toolTip().isEmpty());
            break;
        case Fit::Cut:
            // The tooltip holds the whole text, as text.
            QCOMPARE(used.pointSizeF(), 7.0);
            QVERIFY2(!wholeAt(*label, design, 7.0), names[i]);
            QCOMPARE(label->toolTip(), "<p>" + texts[i].toHtmlEscaped() + "</p>");
            break;
        }
    }

    // The next question's texts fit again at the design font.
    quiz.clickArrow("moveNext");
    for (const char* name : names) {
        QCOMPARE(quiz.label(name)->font(), design);
        QVERIFY(quiz.label(name)->toolTip().isEmpty());
    }
}

void TestQuizStartup::hintLookupCriteria_data()
{
    // clang-format off
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("hint");

    QTest::addRow("exact") << "T1A02" << "plain hint";
    // Spaces are part of the number, so " T1A02 " finds only its own hint and not that of "T1A02".
    QTest::addRow("spaces kept in the find") << " T1A02 " << "spaced hint";
    // With two hint records for one number, the first one is shown.
    QTest::addRow("first of two hint records") << "T2A01" << "first of two";
    QTest::addRow("no hint record") << "T3A01" << "";
    // An apostrophe in the number must still find its record.
    QTest::addRow("quote in the number") << "T4'01" << "quoted hint";
    // clang-format on
}

void TestQuizStartup::hintLookupCriteria()
{
    QFETCH(QString, number);
    QFETCH(QString, hint);

    Quiz quiz;
    quiz.start({poolRow("T1A01", 1), poolRow(number, 1)}, {{"T1A01", "hint of the first"},
                                                           {"T1A02", "plain hint"},
                                                           {" T1A02 ", "spaced hint"},
                                                           {"T2A01", "first of two"},
                                                           {"T2A01", "second of two"},
                                                           {"T4'01", "quoted hint"}});
    QCOMPARE(quiz.hintBox()->toPlainText(), QStringLiteral("hint of the first"));
    quiz.clickArrow("moveNext");
    QCOMPARE(quiz.hintBox()->toPlainText(), hint);
    // The caret waits at the start of the new hint.
    QCOMPARE(quiz.hintBox()->textCursor().position(), 0);
    // Showing the hint box leaves its text as loaded.
    quiz.clickButton("Command8");
    QVERIFY(quiz.hintBox()->isVisibleTo(quiz.window.get()));
    QCOMPARE(quiz.hintBox()->toPlainText(), hint);
}

void TestQuizStartup::emptyNumber()
{
    Quiz quiz;
    quiz.start({poolRow("G5A01", 2), poolRow("", 3)}, {{"G5A01", "a hint"}});
    quiz::DataControl* hints = quiz.data("Data2");
    // The hint cursor's row before the move; an empty number must not move it.
    const qsizetype hintRow = hints->recordset().currentRow();
    quiz.clickArrow("moveNext");

    QCOMPARE(quiz.shownNumber(), QString());
    QCOMPARE(quiz.label("Label13")->text(), QStringLiteral("Question of "));
    // Label12 stays on Text1's place even with no number to show.
    QCOMPARE(quiz.label("Label12")->geometry(), twips(360, 1560, 615, 285));
    // The topic set by G5A01 stays, since an empty number yields none.
    QCOMPARE(quiz.topic(), QStringLiteral("Electrical Principles"));
    QCOMPARE(hints->recordset().currentRow(), hintRow);
    // No hint of another question stands in.
    QCOMPARE(quiz.hintBox()->toPlainText(), QString());
}

void TestQuizStartup::emptyPool()
{
    Quiz quiz;
    quiz.start({});
    // One message naming the database path and saying it holds no questions. It is then cleared,
    // so later checks count only new messages.
    QCOMPARE(quiz.dialogs.messages.size(), 1);
    QVERIFY(quiz.dialogs.messages.first().contains(quiz.databasePath()));
    QVERIFY(quiz.dialogs.messages.first().contains("no questions"));
    quiz.dialogs.messages.clear();

    // With no record, labels are emptied rather than left at their design text.
    for (const char* name : {"Label8", "Label9", "Label10", "Label11", "Label12", "Label13"})
        QCOMPARE(quiz.label(name)->text(), QString());
    QCOMPARE(quiz.label("Label13")->geometry(), twips(2520, 1200, 5175, 975));
    QCOMPARE(quiz.topic(), QStringLiteral("Commission's Rules"));

    // Browsing and answering on an empty pool must stay silent and add nothing to the missed list.
    quiz.clickArrow("moveNext");
    quiz.clickArrow("moveLast");
    quiz.clickLabel("Label8");
    QVERIFY(quiz.dialogs.messages.isEmpty());
    QCOMPARE(quiz.combo("Combo2")->count(), 0);
}

void TestQuizStartup::unopenableDatabase_data()
{
    // clang-format off
    QTest::addColumn<QString>("content"); // SQL for an SQLite file, raw bytes after "raw:", "pipe:" for a named pipe
    QTest::addColumn<QString>("reason");

    // Empty content means no file is created at all.
    QTest::addRow("missing") << "" << "does not exist";
    QTest::addRow("not a database") << "raw:just some text" << "neither";
    QTest::addRow("no Hints table") << "CREATE TABLE pool (GNumber TEXT, Question TEXT, A TEXT, B "
                                       "TEXT, C TEXT, D TEXT, answer);" << "Hints";
    QTest::addRow("no answer field") << "CREATE TABLE pool (GNumber TEXT, Question TEXT, A TEXT, B TEXT, C TEXT, D TEXT);"
           "CREATE TABLE Hints (GN TEXT, hints TEXT);" << "answer";
    // Neither may keep the window from answering.
    QTest::addRow("named pipe") << "pipe:" << "it is not a regular file but a named pipe";
    // A recursive view with no end row; the expected message names "pool" as a view, not a table.
    QTest::addRow("view without end") << "CREATE VIEW pool (GNumber, Question, A, B, C, D, answer) AS WITH RECURSIVE "
           "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i, i, i, i, i, i, 1 FROM n;"
           "CREATE TABLE Hints (GN TEXT, hints TEXT);" << "damaged or not supported (\"pool\" is a view, not a table)";
    // clang-format on
}

void TestQuizStartup::unopenableDatabase()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);

    Quiz quiz;
    QVERIFY(quiz.dir.isValid());
    // The file is prepared according to the content kind before the window exists: raw bytes, a
    // named pipe, or SQL run into a new SQLite file.
    if (content.startsWith("raw:")) {
        QFile file(quiz.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.mid(4).toUtf8());
    } else if (content == "pipe:") {
        // POSIX only, with owner read and write. Opening a named pipe for reading blocks until a
        // writer appears.
        QCOMPARE(::mkfifo(QFile::encodeName(quiz.databasePath()).constData(), 0600), 0);
    } else if (!content.isEmpty()) {
        fixtures::execSql(quiz.databasePath(), content);
    }
    // The window is built straight from the prepared path, sharing the fixture's dialogs, random
    // source and session.
    quiz.window = std::make_unique<frmQuiz>(quiz.dialogs, quiz.random, quiz.databasePath());
    quiz.window->setSession(&quiz.session);
    // The spy is made before show() so a signal sent during show() is still counted.
    QSignalSpy finished(quiz.window.get(), &frmQuiz::startupFinished);
    quiz.show();
    // The message comes once the window is on the screen.
    QVERIFY(finished.count() == 1 || finished.wait());

    QCOMPARE(quiz.dialogs.messages.size(), 1);
    const QString message = quiz.dialogs.messages.first();
    QVERIFY2(message.contains(quiz.databasePath()), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Each failure message also names the import command.
    QVERIFY2(message.contains("vorpella-pool import"), qPrintable(message));
    quiz.dialogs.messages.clear();

    // Design state, and every control still answers without harm.
    QCOMPARE(quiz.label("Label8")->text(), QStringLiteral("Lab8"));
    QCOMPARE(quiz.label("Label8")->geometry(), twips(120, 720, 3495, 495));
    for (const char* arrow : {"moveFirst", "movePrevious", "moveNext", "moveLast"})
        quiz.clickArrow(arrow);
    for (const char* label : {"Label8", "Label9", "Label10", "Label11"})
        quiz.clickLabel(label);
    QVERIFY(quiz.dialogs.messages.isEmpty());
    QCOMPARE(quiz.label("Label12")->text(), QStringLiteral("Lab12"));

    quiz.clickButton("Command8");
    QVERIFY(quiz.hintBox()->isVisible());
    // With no queued input, the search dialog gives nothing back.
    quiz.clickButton("Command6"); // cancelled
    QVERIFY(quiz.dialogs.messages.isEmpty());
    // Queued input answers the next search prompt; with no open pool, no record matches.
    quiz.dialogs.inputs.push_back("T1A01");
    quiz.clickButton("Command6");
    QCOMPARE(quiz.dialogs.messages, QStringList({"No record matches that serial number"}));
    // Choosing a topic with no pool adds a second message.
    Quiz::choose(quiz.combo("Combo1"), "RF Safety");
    QCOMPARE(quiz.dialogs.messages.size(), 2);
    // Hints was checked, so triggering it unchecks it and hides the box.
    quiz.window->findChild<QAction*>("mnuHelpHint")->trigger();
    QVERIFY(!quiz.hintBox()->isVisible());
}

void TestQuizStartup::showingOpensTheCursors()
{
    Quiz quiz;
    quiz.create(threeQuestions());
    QSignalSpy finished(quiz.window.get(), &frmQuiz::startupFinished);
    // Before show(), Label12 still holds its design text.
    QCOMPARE(quiz.shownNumber(), QStringLiteral("Lab12"));
    // The first question is in place before the window is first painted.
    QStringList paintedNumbers;
    // Records the shown number at each paint of Label12, so any paint before the first question
    // would leave "Lab12" in the list.
    PaintWatcher watcher([&] { paintedNumbers << quiz.shownNumber(); });
    quiz.label("Label12")->installEventFilter(&watcher);
    quiz.show();
    // The startup signal has already fired by the time show() returns here.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T1A01"));
    QVERIFY(!paintedNumbers.isEmpty());
    QVERIFY2(!paintedNumbers.contains("Lab12"), qPrintable(paintedNumbers.join(' ')));
    // Showing again must not start the window a second time.
    quiz.show();
    QCOMPARE(finished.count(), 1);
}

void TestQuizStartup::missingFirstFigureIsToldOverTheWindow()
{
    Quiz quiz;
    // The first question names a figure whose file is not there.
    quiz.create({poolRow("T6A02", 1), poolRow("T6A03", 2)}, {},
                {{QStringLiteral("T6A02"), QStringLiteral("T-1.png"), QStringLiteral("corner")}});
    bool exposedWhenTold = false;
    // Runs while the message is open and records whether the window was already visible and
    // exposed at that moment.
    quiz.dialogs.whileMessageOpen = [&](const QString&) {
        exposedWhenTold = quiz.window->isVisible() && quiz.window->windowHandle() &&
                          quiz.window->windowHandle()->isExposed();
    };
    quiz.show();
    // The message comes after show() returns, so the test polls with QTRY.
    QTRY_COMPARE(quiz.dialogs.messages.size(), 1);
    QVERIFY2(quiz.dialogs.messages.front().contains(QStringLiteral("T-1.png")),
             qPrintable(quiz.dialogs.messages.front()));
    QVERIFY(exposedWhenTold);
    // Later, on a question of the running window, it is told at once.
    quiz.clickArrow("moveNext");
    quiz.clickArrow("movePrevious");
    QCOMPARE(quiz.dialogs.messages.size(), 2);
}

void TestQuizStartup::accessDatabase()
{
    // The Access reader runs as a process of its own, started while the window is built.
    QTest::failOnWarning(QRegularExpression("QSocketNotifier|QObject|QThread|QProcess|thread"));
    Quiz quiz(1);
    QVERIFY(quiz.dir.isValid());
    const QString path = quiz.databasePath();
    // Writes an Access file with two questions and one hint.
    jetwriter::write(path, jetwriter::poolTables({poolRow("T5A02", 3), poolRow("T5A03", 1)},
                                                 {{"T5A02", "an Access hint"}}));
    pool::OpenOptions options;
    options.jetReaderPath = fixtures::jetReaderPath();
    // The database is opened through a factory that captures the path and options by value.
    quiz.window = std::make_unique<frmQuiz>(
        quiz.dialogs, quiz.random, [path, options] { return pool::Database::open(path, options); });
    quiz.window->setSession(&quiz.session);
    quiz.show();
    QVERIFY2(quiz.dialogs.messages.isEmpty(), qPrintable(quiz.dialogs.messages.join('\n')));
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T5A02"));
    QCOMPARE(quiz.topic(), QStringLiteral("Electrical Principles"));
    QCOMPARE(quiz.hintBox()->toPlainText(), QStringLiteral("an Access hint"));
    // Label10 shows field C in order 1, and T5A02's row value is 3; the click moves on to T5A03.
    quiz.clickLabel("Label10");
    QCOMPARE(quiz.shownNumber(), QStringLiteral("T5A03"));
}

void TestQuizStartup::exitEndsProgramWithEveryWindow_data()
{
    // clang-format off
    QTest::addColumn<bool>("byClosing");
    QTest::addRow("File, Exit") << false;
    QTest::addRow("closing the window") << true;
    // clang-format on
}

void TestQuizStartup::exitEndsProgramWithEveryWindow()
{
    QFETCH(bool, byClosing);

    Quiz quiz;
    quiz.start(threeQuestions());
    quiz.show();
    QWidget other;
    other.setWindowTitle("another window of the program");
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // About opens a third top-level window.
    quiz.window->findChild<QAction*>("mnuHelpAbout")->trigger();
    QWidgetList shown;
    // Only windows visible now are collected; each of them must be hidden after exit.
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (topLevel->isVisible())
            shown << topLevel;
    }
    QVERIFY(shown.size() >= 3);

    // The zero-delay timer runs the exit inside the event loop that exec() starts below.
    QTimer::singleShot(0, quiz.window.get(), [&] {
        if (byClosing)
            quiz.window->close();
        else
            quiz.window->findChild<QAction*>("mnuFileExit")->trigger();
    });
    // Returns only when the program has been ended.
    QCOMPARE(QCoreApplication::exec(), 0);
    for (QWidget* window : shown)
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    QVERIFY(quiz.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestQuizStartup)
#include "tst_quizstartup.moc"
