// SPDX-License-Identifier: GPL-3.0-or-later
// The layer the windows are built on: clickable labels, drop-down lists that report only a
// user's choice, hidden boxes, the browse control, the yield and the random numbers.
#include "support/fixtures.h"
#include "window/choicecombo.h"
#include "window/clicklabel.h"
#include "window/datacontrol.h"
#include "window/dialogs.h"
#include "window/events.h"
#include "window/hiddenbox.h"
#include "window/random.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestWindowLayer : public QObject {
    Q_OBJECT

private slots:
    void labelClick_data();
    void labelClick();
    void comboReportsOnlyChoices();
    void comboAppendKeepsText_data();
    void comboAppendKeepsText();
    void hiddenBoxChangesOnlyOnNewText();
    void browseArrows();
    void yieldRunsPendingEventsOnce();
    void messageBox_data();
    void messageBox();
    void seededRandom();
};

void TestWindowLayer::labelClick_data()
{
    // clang-format off
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");

    QTest::addRow("inside") << QPoint(10, 5) << QPoint(12, 6) << 1;
    QTest::addRow("released outside") << QPoint(10, 5) << QPoint(500, 5) << 0;
    // clang-format on
}

void TestWindowLayer::labelClick()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);

    window::ClickLabel label;
    label.resize(100, 30);
    QSignalSpy clicked(&label, &window::ClickLabel::clicked);
    QTest::mousePress(&label, Qt::LeftButton, {}, press);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, release);
    QCOMPARE(clicked.count(), clicks);
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicked.count(), clicks);
}

void TestWindowLayer::comboReportsOnlyChoices()
{
    QWidget window;
    auto* combo = new window::ChoiceCombo(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    for (const char* entry : {"Alpha", "Beta", "Gamma"})
        combo->appendEntry(QString::fromLatin1(entry));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy chosen(combo, &window::ChoiceCombo::chosen);

    combo->setText("Beta");
    QCOMPARE(combo->text(), QStringLiteral("Beta"));
    QCOMPARE(chosen.count(), 0);

    // Typing an entry's name, then Enter or leaving the box, is no choice and adds nothing.
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "gamma");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    other->setFocus();
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->text(), QStringLiteral("gamma"));

    // Choosing with the mouse: the text is already the entry when `chosen` arrives.
    QString textWhenChosen;
    connect(combo, &window::ChoiceCombo::chosen, this, [&] { textWhenChosen = combo->text(); });
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QPoint centre = view->visualRect(view->model()->index(1, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(textWhenChosen, QStringLiteral("Beta"));

    // And with the arrow keys.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(textWhenChosen, QStringLiteral("Gamma"));
}

void TestWindowLayer::comboAppendKeepsText_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addRow("a label") << "Missed";
    QTest::addRow("empty") << "";
    // clang-format on
}

void TestWindowLayer::comboAppendKeepsText()
{
    QFETCH(QString, text);

    window::ChoiceCombo combo;
    combo.setText(text);
    combo.appendEntry("T1A01");
    QCOMPARE(combo.text(), text);
    QCOMPARE(combo.currentIndex(), -1);
    combo.appendEntry("T1A02");
    QCOMPARE(combo.text(), text);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QStringLiteral("T1A02"));
}

void TestWindowLayer::hiddenBoxChangesOnlyOnNewText()
{
    window::HiddenBox box("Text1", QRect(360, 1560, 615, 285));
    QCOMPARE(box.objectName(), QStringLiteral("Text1"));
    QSignalSpy changed(&box, &window::HiddenBox::changed);
    box.setText("T1A01");
    box.setText("T1A01");
    box.setText("T1A02");
    QCOMPARE(changed.count(), 2);
    box.setTop(3120);
    QCOMPARE(box.placeTwips(), QRect(360, 3120, 615, 285));
}

void TestWindowLayer::browseArrows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vask2.mdb");
    fixtures::writeSqlitePool(path, {fixtures::poolRow("T1A01", 1), fixtures::poolRow("T1A02", 1),
                                     fixtures::poolRow("T1A03", 1)});
    auto opened = pool::Database::open(path);
    QVERIFY(std::holds_alternative<std::shared_ptr<const pool::Database>>(opened));
    auto database = std::get<std::shared_ptr<const pool::Database>>(opened);

    window::DataControl control("Data1", "Click Here To Browse");
    control.resize(193, 25);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QCOMPARE(control.objectName(), QStringLiteral("Data1"));
    QCOMPARE(control.caption(), QStringLiteral("Click Here To Browse"));
    pool::Recordset& records = control.recordset();
    records.open(database, &database->pool());
    QSignalSpy changes(&records, &pool::Recordset::currentRecordChanged);

    auto click = [&](const char* arrow) {
        QToolButton* button = control.arrow(arrow);
        QVERIFY(button);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    click("movePrevious");
    QCOMPARE(records.field(u"GNumber"), QStringLiteral("T1A01"));
    click("moveNext");
    QCOMPARE(records.field(u"GNumber"), QStringLiteral("T1A02"));
    click("moveLast");
    click("moveNext");
    QCOMPARE(records.field(u"GNumber"), QStringLiteral("T1A03"));
    click("moveFirst");
    QCOMPARE(records.field(u"GNumber"), QStringLiteral("T1A01"));
    QCOMPARE(changes.count(), 3);

    // The arrows sit left and right of the caption, in order.
    QVERIFY(control.arrow("moveFirst")->x() < control.arrow("movePrevious")->x());
    QVERIFY(control.arrow("movePrevious")->x() < control.arrow("moveNext")->x());
    QVERIFY(control.arrow("moveNext")->x() < control.arrow("moveLast")->x());
}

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
    QMessageBox::Icon icon = QMessageBox::Warning;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        shownText = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        width = box->width();
        neededWidth = window::captionWidth(box);
        if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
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
    QCOMPARE(icon, asking ? QMessageBox::Question : QMessageBox::NoIcon);
    QCOMPARE(buttons, asking ? 2 : 1);
    // Wide enough for the whole caption beside a window manager's buttons, and for the text.
    QVERIFY2(width >= neededWidth,
             qPrintable(QStringLiteral("%1 < %2").arg(width).arg(neededWidth)));
    QVERIFY(neededWidth > QFontMetrics(parent.font()).horizontalAdvance(title));
    QVERIFY(textFits);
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

QTEST_MAIN(TestWindowLayer)
#include "tst_windowlayer.moc"
