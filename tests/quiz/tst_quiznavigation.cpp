// SPDX-License-Identifier: GPL-3.0-or-later
// Topic jump, search and hints.
#include "pool/questionnumber.h"
#include "quiz/quizrules.h"
#include "quiztest.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>

using namespace quiztest;
using fixtures::poolRow;

namespace {

const QString kNoMatch = QStringLiteral("No record matches that serial number");
const QString kUnexpected = QString::fromLatin1(quiz::kUnexpectedTopicMessage);

std::vector<fixtures::PoolRow> topicPool()
{
    return {poolRow("T6A02", 1), poolRow("T6A01", 1), poolRow("T0A01", 1), poolRow("E5A01", 1),
            poolRow("E7A01", 1), poolRow("A1A01", 1), poolRow("G5B01", 1), poolRow(" T6A03", 1),
            poolRow("t6a04", 1), poolRow("E0A01", 1), poolRow("A5A01", 1)};
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestQuizNavigation : public QObject {
    Q_OBJECT

private slots:
    void topicJump_data();
    void topicJump();
    void topicJumpHidesHint();
    void typingATopicStartsNothing();
    void topicChosenWithArrowKeys();
    void search_data();
    void search();
    void searchCoversWholePool();
    void hintStates_data();
    void hintStates();
    void hintFollowsQuestionWhileOff();
    void hintEditsAreNotKept();
    void hintClickKeepsTheShownBox();
};

void TestQuizNavigation::topicJump_data()
{
    // clang-format off
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("to");      // the number current afterwards
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<bool>("doubleClick"); // the entry is double-clicked: a second jump

    QTest::addRow("Circuit Components") << "T6A02" << "Circuit Components" << "T6A01" << "" << false;
    QTest::addRow("RF Safety on T") << "T6A02" << "RF Safety" << "T0A01" << "" << false;
    QTest::addRow("RF Safety on E") << "E5A01" << "RF Safety" << "E0A01" << "" << false;
    QTest::addRow("RF Safety on A") << "A5A01" << "RF Safety" << "A5A01" << kUnexpected << false;
    QTest::addRow("Practical Circuits on E") << "E5A01" << "Practical Circuits" << "E7A01" << "" << false;
    QTest::addRow("Commission's Rules on A") << "A1A01" << "Commission's Rules" << "A1A01" << "" << false;
    QTest::addRow("first question missing") << "G5B01" << "Electrical Principles" << "G5B01" << kNoMatch << false;
    QTest::addRow("number with leading space") << " T6A03" << "Circuit Components" << " T6A03" << kNoMatch << false;
    QTest::addRow("lower-case number") << "t6a04" << "Circuit Components" << "t6a04" << kNoMatch << false;
    QTest::addRow("double-click, Circuit Components") << "T6A02" << "Circuit Components" << "T6A01" << "" << true;
    QTest::addRow("double-click, first question missing") << "G5B01" << "Electrical Principles" << "G5B01" << kNoMatch << true;
    // clang-format on
}

void TestQuizNavigation::topicJump()
{
    QFETCH(QString, from);
    QFETCH(QString, topic);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QFETCH(bool, doubleClick);

    Quiz quiz;
    quiz.start(topicPool());
    quiz.show();
    for (int steps = 0; quiz.number() != from && steps < 20; ++steps)
        quiz.clickArrow("moveNext");
    QCOMPARE(quiz.number(), from);
    quiz.dialogs.messages.clear();

    if (doubleClick)
        Quiz::doubleClickEntry(quiz.combo("Combo1"), topic);
    else
        Quiz::choose(quiz.combo("Combo1"), topic);
    QCOMPARE(quiz.number(), to);
    QStringList messages;
    if (!message.isEmpty())
        messages = QStringList(doubleClick ? 2 : 1, message);
    QCOMPARE(quiz.dialogs.messages, messages);
    if (message.isEmpty())
        QCOMPARE(quiz.topic(), topic);
}

void TestQuizNavigation::topicJumpHidesHint()
{
    Quiz quiz;
    quiz.start(topicPool(), {{"T6A01", "first of the topic"}});
    quiz.show();
    quiz.clickButton("Command8");
    QVERIFY(quiz.hintBox()->isVisible());
    Quiz::choose(quiz.combo("Combo1"), "Circuit Components");
    QCOMPARE(quiz.number(), QStringLiteral("T6A01"));
    QVERIFY(!quiz.hintBox()->isVisible());
    quiz.clickButton("Command8");
    QCOMPARE(quiz.hintBox()->toPlainText(), QStringLiteral("first of the topic"));
}

void TestQuizNavigation::typingATopicStartsNothing()
{
    Quiz quiz;
    quiz.start(topicPool());
    quiz.show();
    quiz::ChoiceCombo* topics = quiz.combo("Combo1");
    topics->lineEdit()->selectAll();
    QTest::keyClicks(topics->lineEdit(), "RF Safety");
    QTest::keyClick(topics->lineEdit(), Qt::Key_Return);
    QTest::keyClick(topics->lineEdit(), Qt::Key_Tab);
    QCOMPARE(topics->text(), QStringLiteral("RF Safety"));
    QCOMPARE(topics->count(), 10);
    QCOMPARE(quiz.number(), QStringLiteral("T6A02"));
    QVERIFY(quiz.dialogs.messages.isEmpty());

    // The missed list takes no typed entry either.
    quiz::ChoiceCombo* missed = quiz.combo("Combo2");
    missed->lineEdit()->selectAll();
    QTest::keyClicks(missed->lineEdit(), "T6A02");
    QTest::keyClick(missed->lineEdit(), Qt::Key_Return);
    QCOMPARE(missed->count(), 0);
    QCOMPARE(missed->text(), QStringLiteral("T6A02"));
}

void TestQuizNavigation::topicChosenWithArrowKeys()
{
    Quiz quiz;
    quiz.start(topicPool());
    quiz.show();
    quiz::ChoiceCombo* topics = quiz.combo("Combo1");
    // The arrow keys go on from the topic of the question on screen.
    topics->setFocus();
    QCOMPARE(quiz.topic(), QStringLiteral("Circuit Components"));
    QTest::keyClick(topics, Qt::Key_Up); // Electrical Principles: no T5A01
    QCOMPARE(quiz.dialogs.messages, QStringList({kNoMatch}));
    QCOMPARE(topics->text(), QStringLiteral("Electrical Principles"));
    quiz.dialogs.messages.clear();
    Quiz::choose(topics, "Signals And Emissions"); // no T8A01: message, question stays
    QCOMPARE(quiz.dialogs.messages, QStringList({kNoMatch}));
    quiz.dialogs.messages.clear();
    topics->setFocus();
    QTest::keyClick(topics, Qt::Key_Up); // Practical Circuits
    QTest::keyClick(topics, Qt::Key_Up); // Circuit Components
    QCOMPARE(quiz.number(), QStringLiteral("T6A01"));
    QCOMPARE(topics->text(), QStringLiteral("Circuit Components"));
    QCOMPARE(quiz.dialogs.messages, QStringList({kNoMatch}));
}

void TestQuizNavigation::search_data()
{
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");

    QTest::addRow("found") << "E7A01" << "E7A01" << "";
    QTest::addRow("spaces around") << "  E7A01  " << "E7A01" << "";
    QTest::addRow("lower case") << "e7a01" << "E7A01" << "";
    QTest::addRow("cancelled") << "" << "T6A02" << "";
    QTest::addRow("only spaces") << "    " << "T6A02" << "";
    QTest::addRow("not in the pool") << "T9Z99" << "T6A02" << kNoMatch;
    QTest::addRow("quote, no such number") << "T6A'02" << "T6A02" << kNoMatch;
    QTest::addRow("quote in a stored number") << "o'x01" << "O'X01" << "";
    QTest::addRow("lone quote") << "'" << "T6A02" << kNoMatch;
    // clang-format on
}

void TestQuizNavigation::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, to);
    QFETCH(QString, message);

    std::vector<fixtures::PoolRow> pool = topicPool();
    pool.push_back(poolRow("O'X01", 1));
    Quiz quiz;
    quiz.start(pool);
    quiz.dialogs.inputs.push_back(typed);
    quiz.clickButton("Command6");
    QCOMPARE(quiz.dialogs.prompts, QStringList({"Enter Question Number To Search For"}));
    QCOMPARE(quiz.number(), to);
    QCOMPARE(quiz.dialogs.messages, message.isEmpty() ? QStringList() : QStringList({message}));
}

void TestQuizNavigation::searchCoversWholePool()
{
    Quiz quiz;
    quiz.start({poolRow("T1A01", 1), poolRow("T1A02", 2), poolRow("T1A01", 3)});
    quiz.clickArrow("moveLast");
    QCOMPARE(quiz.box("Text4")->text(), QStringLiteral("3"));
    quiz.dialogs.inputs.push_back("T1A01");
    quiz.clickButton("Command6");
    // The first record with the number, in record order.
    QCOMPARE(quiz.box("Text4")->text(), QStringLiteral("1"));
    QVERIFY(quiz.dialogs.messages.isEmpty());
}

void TestQuizNavigation::hintStates_data()
{
    // clang-format off
    // Events: hint (click "Hint"), menu (Help, Hints), next and previous (arrows), right and
    // wrong (answers), jump (topic), search (a number in the pool), and a jump or search
    // that finds nothing.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("hintsOn");
    QTest::addColumn<bool>("buttonShown");
    QTest::addColumn<bool>("boxShown");

    const QString g = QStringLiteral("G9D10");
    QTest::addRow("ready at start") << g << QStringList() << true << true << false;
    QTest::addRow("ready, hint") << g << QStringList({"hint"}) << true << true << true;
    QTest::addRow("showing, hint") << g << QStringList({"hint", "hint"}) << true << true << true;
    QTest::addRow("showing, next") << g << QStringList({"hint", "next"}) << true << true << false;
    QTest::addRow("showing, right answer") << g << QStringList({"hint", "right"}) << true << true << false;
    QTest::addRow("showing, wrong answer") << g << QStringList({"hint", "wrong"}) << true << true << true;
    QTest::addRow("showing, right on G9D11") << "G9D11" << QStringList({"hint", "right"}) << true << true << true;
    QTest::addRow("showing, jump") << g << QStringList({"hint", "jump"}) << true << true << false;
    QTest::addRow("showing, search") << g << QStringList({"hint", "search"}) << true << true << false;
    QTest::addRow("showing, previous on the first") << g << QStringList({"hint", "previous"}) << true << true << false;
    QTest::addRow("showing, next on the last") << "G9A01" << QStringList({"hint", "next"}) << true << true << false;
    QTest::addRow("showing, right answer on the last") << "G9A01" << QStringList({"hint", "right"}) << true << true << false;
    QTest::addRow("showing, jump finds nothing") << g << QStringList({"hint", "jump nowhere"}) << true << true << false;
    QTest::addRow("showing, search finds nothing") << g << QStringList({"hint", "search nowhere"}) << true << true << false;
    QTest::addRow("ready, menu") << g << QStringList({"menu"}) << false << false << false;
    QTest::addRow("showing, menu") << g << QStringList({"hint", "menu"}) << false << false << false;
    QTest::addRow("off, menu") << g << QStringList({"menu", "menu"}) << true << true << false;
    QTest::addRow("showing, menu, menu") << g << QStringList({"hint", "menu", "menu"}) << true << true << false;
    QTest::addRow("off, next") << g << QStringList({"menu", "next"}) << false << false << false;
    QTest::addRow("off, right answer") << g << QStringList({"menu", "right"}) << false << false << false;
    QTest::addRow("off, on, hint") << g << QStringList({"menu", "menu", "hint"}) << true << true << true;
    // clang-format on
}

void TestQuizNavigation::hintStates()
{
    QFETCH(QString, start);
    QFETCH(QStringList, events);
    QFETCH(bool, hintsOn);
    QFETCH(bool, buttonShown);
    QFETCH(bool, boxShown);

    Quiz quiz;
    quiz.start({poolRow("G9D10", 1), poolRow("G9D11", 1), poolRow("G9A01", 1)});
    quiz.show();
    quiz.dialogs.inputs.push_back(start);
    quiz.clickButton("Command6");
    QCOMPARE(quiz.number(), start);

    auto* menuItem = quiz.window->findChild<QAction*>("mnuHelpHint");
    for (const QString& event : events) {
        if (event == "hint") {
            quiz.clickButton("Command8");
        } else if (event == "menu") {
            menuItem->trigger();
        } else if (event == "next" || event == "previous") {
            quiz.clickArrow(event == "next" ? "moveNext" : "movePrevious");
        } else if (event == "right" || event == "wrong") {
            quiz.clickLabel(event == "right" ? "Label8" : "Label9");
        } else if (event == "jump") {
            Quiz::choose(quiz.combo("Combo1"), "Antennas And Feed Lines");
            QCOMPARE(quiz.number(), QStringLiteral("G9A01"));
        } else if (event == "search") {
            quiz.dialogs.inputs.push_back("G9A01");
            quiz.clickButton("Command6");
            QCOMPARE(quiz.number(), QStringLiteral("G9A01"));
        } else if (event == "jump nowhere" || event == "search nowhere") {
            const QString before = quiz.number();
            if (event == "jump nowhere") {
                Quiz::choose(quiz.combo("Combo1"), "Circuit Components"); // no G6A01
            } else {
                quiz.dialogs.inputs.push_back("G9Z99");
                quiz.clickButton("Command6");
            }
            QCOMPARE(quiz.dialogs.messages.last(), kNoMatch);
            QCOMPARE(quiz.number(), before);
        } else {
            QFAIL(qPrintable("unknown event " + event));
        }
    }
    QCOMPARE(menuItem->isChecked(), hintsOn);
    QCOMPARE(quiz.control<QPushButton>("Command8")->isVisible(), buttonShown);
    QCOMPARE(quiz.hintBox()->isVisible(), boxShown);
}

void TestQuizNavigation::hintFollowsQuestionWhileOff()
{
    Quiz quiz;
    quiz.start({poolRow("T1A01", 1), poolRow("T1A02", 1), poolRow("T1A03", 1)},
               {{"T1A01", "one"}, {"T1A03", "three"}});
    quiz.show();
    auto* menuItem = quiz.window->findChild<QAction*>("mnuHelpHint");
    menuItem->trigger();
    quiz.clickArrow("moveLast");
    menuItem->trigger();
    QVERIFY(!quiz.hintBox()->isVisible());
    quiz.clickButton("Command8");
    QVERIFY(quiz.hintBox()->isVisible());
    QCOMPARE(quiz.hintBox()->toPlainText(), QStringLiteral("three"));
    // A question without a hint shows an empty box, not the hint before it.
    quiz.clickArrow("movePrevious");
    quiz.clickButton("Command8");
    QCOMPARE(quiz.hintBox()->toPlainText(), QString());
}

void TestQuizNavigation::hintEditsAreNotKept()
{
    Quiz quiz;
    quiz.start({poolRow("T1A01", 1), poolRow("T1A01", 2), poolRow("T1A02", 1)},
               {{"T1A01", "stored hint"}});
    quiz.show();
    const QByteArray before = fileDigest(quiz.databasePath());
    QVERIFY(!before.isEmpty());

    for (const char* arrow : {"moveNext", "moveLast"}) {
        quiz.clickButton("Command8");
        QTest::keyClicks(quiz.hintBox(), " and an edit");
        QVERIFY(quiz.hintBox()->toPlainText().contains("and an edit"));
        // Also when the next record carries the same number.
        quiz.clickArrow(arrow);
        quiz.clickArrow("moveFirst");
        quiz.clickButton("Command8");
        QCOMPARE(quiz.hintBox()->toPlainText(), QStringLiteral("stored hint"));
    }
    quiz.window.reset();
    QCOMPARE(fileDigest(quiz.databasePath()), before);
}

void TestQuizNavigation::hintClickKeepsTheShownBox()
{
    Quiz quiz;
    quiz.start({poolRow("T1A01", 1), poolRow("T1A02", 1)}, {{"T1A01", "stored hint"}});
    quiz.show();
    auto* menuItem = quiz.window->findChild<QAction*>("mnuHelpHint");
    quiz.clickButton("Command8");
    QTest::keyClick(quiz.hintBox(), Qt::Key_End);
    QTest::keyClicks(quiz.hintBox(), " and an edit");
    const QString edited = quiz.hintBox()->toPlainText();
    const int caret = quiz.hintBox()->textCursor().position();
    QVERIFY(edited.endsWith(QStringLiteral(" and an edit")));
    // Clicking "Hint" while the box is shown changes nothing; nor does hiding and showing it.
    quiz.clickButton("Command8");
    QCOMPARE(quiz.hintBox()->toPlainText(), edited);
    QCOMPARE(quiz.hintBox()->textCursor().position(), caret);
    menuItem->trigger();
    menuItem->trigger();
    quiz.clickButton("Command8");
    QCOMPARE(quiz.hintBox()->toPlainText(), edited);
}

QTEST_MAIN(TestQuizNavigation)
#include "tst_quiznavigation.moc"
