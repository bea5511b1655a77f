// SPDX-License-Identifier: GPL-3.0-or-later
// Answering and browsing from the keyboard in the quiz window, and the controls that keep
// their keys.
#include "quiztest.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace quiztest;
using fixtures::poolRow;

namespace {

const char* const kAnswerLabels[] = {"Label8", "Label9", "Label10", "Label11"};

// The key of a row, as a digit or a letter.
Qt::Key rowKey(int row, bool letter)
{
    return Qt::Key((letter ? Qt::Key_A : Qt::Key_1) + row - 1);
}

} // namespace

class TestQuizKeys : public QObject {
    Q_OBJECT

private slots:
    void answerKeysFollowTheScreen_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("letter");
        QTest::addColumn<QString>("focus");

        for (int k = 1; k <= 6; ++k) {
            for (int row = 1; row <= 4; ++row) {
                for (bool letter : {false, true})
                    QTest::addRow("k=%d row %d %s", k, row, letter ? "letter" : "digit")
                        << k << row << letter << (row == 3 ? "Option2" : "Command6");
            }
        }
    }
    void answerKeysFollowTheScreen()
    {
        QFETCH(int, order);
        QFETCH(int, row);
        QFETCH(bool, letter);
        QFETCH(QString, focus);
        const std::vector<fixtures::PoolRow> pool = {poolRow("T1A01", 2), poolRow("T1A02", 1)};

        // What a click on the row's label does, in a window of its own.
        Quiz clicked(order);
        clicked.start(pool);
        QTest::mouseClick(clicked.labelOnRow(row), Qt::LeftButton);
        QVERIFY(!clicked.dialogs.messages.isEmpty());

        Quiz keyed(order);
        keyed.start(pool);
        QTest::keyClick(keyed.control<QWidget>(focus.toLatin1().constData()), rowKey(row, letter));
        QCOMPARE(keyed.dialogs.messages, clicked.dialogs.messages);
        QCOMPARE(keyed.shownNumber(), clicked.shownNumber());
        QCOMPARE(keyed.missedEntries(), clicked.missedEntries());
        // The row beside the letter: a right answer exactly when that row holds field B.
        const bool right = keyed.labelOnRow(row) == keyed.label(kAnswerLabels[1]);
        QCOMPARE(keyed.shownNumber(), right ? QStringLiteral("T1A02") : QStringLiteral("T1A01"));
    }

    void answersDescribedByTheirRow_data()
    {
        QTest::addColumn<int>("order");
        for (int k = 1; k <= 6; ++k)
            QTest::addRow("k=%d", k) << k;
    }
    void answersDescribedByTheirRow()
    {
        QFETCH(int, order);
        Quiz quiz(order);
        quiz.start({poolRow("T1A01", 2)});
        for (int row = 1; row <= 4; ++row) {
            const QChar letter(u'A' + row - 1);
            QCOMPARE(quiz.labelOnRow(row)->accessibleDescription(),
                     QStringLiteral("Answer %1; key %1 or %2 chooses it").arg(letter).arg(row));
            // The text itself is what a screen reader reads as the label's name.
            QCOMPARE(quiz.labelOnRow(row)->accessibleName(), QString());
        }
    }

    void textControlsKeepTheirKeys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("paging");

        QTest::addRow("topic box") << "Combo1" << false;
        QTest::addRow("missed list") << "Combo2" << true;
        QTest::addRow("hint box") << "Text10" << true;
    }
    void textControlsKeepTheirKeys()
    {
        QFETCH(QString, control);
        QFETCH(bool, paging);
        Quiz quiz;
        quiz.start({poolRow("T1A01", 1), poolRow("T1A02", 1), poolRow("T1A03", 1)},
                   {{"T1A01", "hint"}});
        quiz.show();
        QVERIFY(QTest::qWaitForWindowActive(quiz.window.get()));
        quiz.clickButton("Command8");
        QWidget* target = quiz.control<QWidget>(control.toLatin1().constData());
        target->setFocus();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus == target || focus->parentWidget() == target);

        QTest::keyClicks(focus, "a1B4");
        if (paging) {
            QTest::keyClick(focus, Qt::Key_PageDown);
            QTest::keyClick(focus, Qt::Key_PageUp);
        }
        QVERIFY(quiz.dialogs.messages.isEmpty());
        QCOMPARE(quiz.number(), QStringLiteral("T1A01"));
        QVERIFY(quiz.missedEntries().isEmpty());
        const QString typed = control == "Text10" ? quiz.hintBox()->toPlainText()
                                                  : quiz.combo(qPrintable(control))->text();
        QVERIFY2(typed.contains("a1B4"), qPrintable(typed));
    }

    void pageKeysBrowse_data()
    {
        QTest::addColumn<QString>("start"); // the arrow that leads to the starting record
        QTest::addColumn<bool>("down");

        for (const char* start : {"moveFirst", "moveNext", "moveLast"}) {
            QTest::addRow("%s, Page Down", start) << start << true;
            QTest::addRow("%s, Page Up", start) << start << false;
        }
    }
    void pageKeysBrowse()
    {
        QFETCH(QString, start);
        QFETCH(bool, down);
        const std::vector<fixtures::PoolRow> pool = {poolRow("T1A01", 1), poolRow("T1A02", 1),
                                                     poolRow("T1A03", 1)};
        Quiz arrows;
        arrows.start(pool);
        arrows.clickArrow(start.toLatin1().constData());
        arrows.clickArrow(down ? "moveNext" : "movePrevious");

        Quiz keys;
        keys.start(pool);
        keys.clickArrow(start.toLatin1().constData());
        const QString before = keys.number();
        QTest::keyClick(keys.control<QWidget>("Command6"),
                        down ? Qt::Key_PageDown : Qt::Key_PageUp);
        QCOMPARE(keys.number(), arrows.number());
        QCOMPARE(keys.shownNumber(), arrows.shownNumber());
        QCOMPARE(keys.dialogs.messages, arrows.dialogs.messages);
        if (start == "moveNext")
            QVERIFY(keys.number() != before);
    }

    // What a screen reader says for each control: the arrows draw only an icon, and the
    // hidden find button has no caption.
    void everyControlHasAName()
    {
        Quiz quiz;
        quiz.start({poolRow("T1A01", 1), poolRow("T1A02", 1)}, {{"T1A01", "hint"}});
        quiz.show();
        QStringList unnamed;
        int controls = 0;
        for (QWidget* control : quiz.window->findChildren<QWidget*>()) {
            // Qt's own parts (the menu bar's extension button) name themselves.
            if (control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control) &&
                !qobject_cast<QLineEdit*>(control) && !qobject_cast<QPlainTextEdit*>(control))
                continue;
            ++controls;
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
            QVERIFY(spoken);
            if (spoken->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << control->objectName();
        }
        QVERIFY(controls >= 15);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
        QCOMPARE(quiz.data("Data1")->arrow("moveFirst")->accessibleName(),
                 QStringLiteral("First record"));
        QCOMPARE(quiz.data("Data1")->arrow("moveLast")->accessibleName(),
                 QStringLiteral("Last record"));
    }

    // Told once, for the whole window: the answers are labels that Tab never reaches.
    void windowTellsItsKeys()
    {
        Quiz quiz;
        quiz.start({poolRow("T1A01", 1)});
        const QString description = quiz.window->accessibleDescription();
        for (const char* told : {"1 to 4", "A to D", "Page Up", "Page Down"})
            QVERIFY2(description.contains(QLatin1String(told)), qPrintable(description));
    }
};

QTEST_MAIN(TestQuizKeys)
#include "tst_quizkeys.moc"
