// SPDX-License-Identifier: GPL-3.0-or-later
// The question panel of the exam and study windows: its controls' names, database text shown
// as plain text, the marks of chosen, right and wrong answers, and the answer clicked.
#include "exam/exammodel.h"
#include "figures/figurelabel.h"
#include "questionpanel/questionpanel.h"
#include "window/answerbutton.h"
#include "window/labels.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using questionpanel::QuestionPanel;
using Verdict = window::AnswerButton::Verdict;
using Verdicts = QList<Verdict>;

Q_DECLARE_METATYPE(Verdict)

namespace {

exam::Question question(const QString& number, int correct)
{
    return {number,
            QStringLiteral("What is %1?").arg(number),
            {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
             QStringLiteral("Four")},
            correct};
}

template <typename T> T* part(const QuestionPanel& panel, const QString& name)
{
    T* found = panel.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

Verdicts verdictsOf(const QuestionPanel& panel)
{
    Verdicts verdicts;
    for (const window::AnswerButton* button : panel.answers())
        verdicts << button->verdict();
    return verdicts;
}

// The answer whose button is checked, 0 for none; -1 when more than one is.
int chosenOf(const QuestionPanel& panel)
{
    int chosen = 0;
    for (std::size_t k = 0; k < panel.answers().size(); ++k) {
        if (panel.answers()[k]->isChecked())
            chosen = chosen == 0 ? int(k) + 1 : -1;
    }
    return chosen;
}

} // namespace

class TestQuestionPanel : public QObject {
    Q_OBJECT

private slots:
    void controlsNamedAfterWindow_data();
    void controlsNamedAfterWindow();
    void databaseTextIsPlain_data();
    void databaseTextIsPlain();
    void marks_data();
    void marks();
    void nextQuestionClearsMarks();
    void clickChoosesAnswer();
    void headingTakesWindowControl_data();
    void headingTakesWindowControl();
    void questionDescribedForScreenReaders_data();
    void questionDescribedForScreenReaders();
    void focusReadsQuestionAgain();
};

void TestQuestionPanel::controlsNamedAfterWindow_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addRow("exam") << "exam";
    QTest::addRow("study") << "study";
}

void TestQuestionPanel::controlsNamedAfterWindow()
{
    QFETCH(QString, prefix);

    QuestionPanel panel(prefix, nullptr);
    panel.showQuestion(question("T1A01", 1));
    QCOMPARE(part<QLabel>(panel, prefix + "Number")->text(), QStringLiteral("T1A01"));
    QCOMPARE(part<QLabel>(panel, prefix + "Question")->text(), QStringLiteral("What is T1A01?"));
    QCOMPARE(part<figures::FigureLabel>(panel, prefix + "Figure"), panel.figure());
    QCOMPARE(part<QLabel>(panel, prefix + "Question"), panel.questionLabel());
    const QStringList letters = {"A. One", "B. Two", "C. Three", "D. Four"};
    for (int k = 0; k < 4; ++k) {
        auto* button =
            part<window::AnswerButton>(panel, prefix + "Answer" + QString::number(k + 1));
        QCOMPARE(button, panel.answers()[std::size_t(k)]);
        QCOMPARE(button->answerText(), letters.at(k));
    }
}

void TestQuestionPanel::databaseTextIsPlain_data()
{
    // clang-format off
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");

    QTest::addRow("bold tags") << "<b>T1A01</b>" << "<b>Which</b> one?" << "<i>This</i>";
    QTest::addRow("a link") << "<a href=\"x\">T1A01</a>" << "<a href=\"x\">here</a>"
                            << "<a href=\"x\">there</a>";
    QTest::addRow("a line break and entities") << "T1A<br>01" << "<br>5 &lt; 6?"
                                               << "&gt; 7<br>";
    // clang-format on
}

void TestQuestionPanel::databaseTextIsPlain()
{
    QFETCH(QString, number);
    QFETCH(QString, text);
    QFETCH(QString, answer);

    QuestionPanel panel(QStringLiteral("exam"), nullptr);
    exam::Question shown = question(number, 1);
    shown.text = text;
    shown.answers = {answer, answer, answer, answer};
    panel.showQuestion(shown, 2, true);
    QVERIFY(Qt::mightBeRichText(number));

    const auto* numberLabel = part<QLabel>(panel, "examNumber");
    QCOMPARE(numberLabel->textFormat(), Qt::PlainText);
    QCOMPARE(numberLabel->text(), number);
    QCOMPARE(panel.questionLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(panel.questionLabel()->text(), text);
    for (const window::AnswerButton* button : panel.answers()) {
        const auto* inside = button->findChild<QLabel*>();
        QVERIFY(inside);
        QCOMPARE(inside->textFormat(), Qt::PlainText);
        QVERIFY(inside->text().endsWith(answer));
    }
}

void TestQuestionPanel::marks_data()
{
    // clang-format off
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("given");
    QTest::addColumn<bool>("judged");
    QTest::addColumn<Verdicts>("verdicts");

    const Verdict n = Verdict::None, r = Verdict::Right, w = Verdict::Wrong;
    QTest::addRow("not answered") << 2 << 0 << false << Verdicts{n, n, n, n};
    QTest::addRow("chosen, not judged") << 2 << 3 << false << Verdicts{n, n, n, n};
    QTest::addRow("right") << 2 << 2 << true << Verdicts{n, r, n, n};
    QTest::addRow("wrong") << 2 << 3 << true << Verdicts{n, r, w, n};
    QTest::addRow("not answered, judged") << 4 << 0 << true << Verdicts{n, n, n, r};
    QTest::addRow("no right answer in the pool") << 0 << 1 << true << Verdicts{w, n, n, n};
    // clang-format on
}

void TestQuestionPanel::marks()
{
    QFETCH(int, correct);
    QFETCH(int, given);
    QFETCH(bool, judged);
    QFETCH(Verdicts, verdicts);

    // At once, as the exam window shows a question after its finish.
    QuestionPanel shown(QStringLiteral("exam"), nullptr);
    shown.showQuestion(question("T1A01", correct), given, judged);
    QCOMPARE(shown.correctAnswer(), correct);
    QCOMPARE(verdictsOf(shown), verdicts);
    QCOMPARE(chosenOf(shown), given);

    // Or judged after the answer, as the study window does.
    if (judged) {
        QuestionPanel judgedLater(QStringLiteral("study"), nullptr);
        judgedLater.showQuestion(question("T1A01", correct));
        QCOMPARE(verdictsOf(judgedLater), Verdicts(4, Verdict::None));
        QCOMPARE(chosenOf(judgedLater), 0);
        judgedLater.judge(given);
        QCOMPARE(verdictsOf(judgedLater), verdicts);
        QCOMPARE(chosenOf(judgedLater), given);
    }
}

void TestQuestionPanel::nextQuestionClearsMarks()
{
    QuestionPanel panel(QStringLiteral("study"), nullptr);
    panel.showQuestion(question("T1A01", 1));
    panel.judge(3);
    panel.showQuestion(question("T1A02", 4));
    QCOMPARE(verdictsOf(panel), Verdicts(4, Verdict::None));
    QCOMPARE(chosenOf(panel), 0);
    QCOMPARE(panel.correctAnswer(), 4);
    for (const window::AnswerButton* button : panel.answers())
        QVERIFY2(!button->accessibleName().contains('('), qPrintable(button->accessibleName()));
}

void TestQuestionPanel::clickChoosesAnswer()
{
    QuestionPanel panel(QStringLiteral("exam"), nullptr);
    panel.showQuestion(question("T1A01", 1));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy chosen(&panel, &QuestionPanel::answerChosen);
    QTest::mouseClick(panel.answers()[2], Qt::LeftButton);
    QTest::mouseClick(panel.answers()[0], Qt::LeftButton);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(0).at(0).toInt(), 3);
    QCOMPARE(chosen.at(1).at(0).toInt(), 1);
}

void TestQuestionPanel::headingTakesWindowControl_data()
{
    QTest::addColumn<QuestionPanel::Side>("side");
    QTest::addRow("before the number") << QuestionPanel::Side::BeforeNumber;
    QTest::addRow("after the number") << QuestionPanel::Side::AfterNumber;
}

void TestQuestionPanel::headingTakesWindowControl()
{
    QFETCH(QuestionPanel::Side, side);

    QuestionPanel panel(QStringLiteral("exam"), nullptr);
    auto* own = new QLabel(QStringLiteral("Question 1 of 35"), &panel);
    panel.addToHeading(own, side);
    panel.showQuestion(question("T1A01", 1));
    panel.resize(600, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QLabel* number = part<QLabel>(panel, "examNumber");
    QCOMPARE(own->y(), number->y());
    if (side == QuestionPanel::Side::BeforeNumber) {
        QCOMPARE(own->x(), 0);
        QVERIFY(own->geometry().right() < number->x());
    } else {
        QCOMPARE(number->x(), 0);
        QVERIFY(number->geometry().right() < own->x());
    }
    // The window's control takes the room the number leaves.
    QVERIFY(own->width() > panel.width() / 2);
}

void TestQuestionPanel::questionDescribedForScreenReaders_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("figureText"); // what the figure of T6C02 shows
    QTest::addColumn<QString>("description");

    QTest::addRow("no figure") << "T1A01"
                               << "A zigzag line."
                               << "Question 3 of 35. Keys 1 to 4 answer.";
    QTest::addRow("a described figure")
        << "T6C02"
        << "A zigzag line."
        << "Question 3 of 35. It needs figure T-1: A zigzag line. Keys 1 to 4 answer.";
    QTest::addRow("a figure without description")
        << "T6C02"
        << ""
        << "Question 3 of 35. It needs figure T-1. Keys 1 to 4 answer.";
}

void TestQuestionPanel::questionDescribedForScreenReaders()
{
    QFETCH(QString, number);
    QFETCH(QString, figureText);
    QFETCH(QString, description);

    QTemporaryDir folder;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(folder.filePath(QStringLiteral("T-1.png"))));
    QuestionPanel panel(QStringLiteral("study"), nullptr);
    panel.figure()->setSource({{QStringLiteral("T6C02"), QStringLiteral("T-1.png"),
                                figures::Handling::Corner, figureText}},
                              folder.path());
    panel.showQuestion(question(number, 2));
    panel.describeQuestion(QStringLiteral("Question 3 of 35"),
                           QStringLiteral("Keys 1 to 4 answer."));

    // A screen reader says the question as its name, then where it is and what it needs.
    QCOMPARE(panel.questionLabel()->accessibleName(), question(number, 2).text);
    QCOMPARE(panel.questionLabel()->accessibleDescription(), description);
    QCOMPARE(panel.correctAnswerText(), QStringLiteral("B. Two"));
    const bool figure = number == "T6C02";
    QCOMPARE(panel.figure()->isVisibleTo(&panel), figure);
    QCOMPARE(panel.figure()->accessibleDescription(), figure ? figureText : QString());
    // Shown as plain text, whatever it holds.
    QCOMPARE(panel.figure()->toolTip(), figure ? window::plainToolTip(figureText) : QString());
    if (figure)
        QCOMPARE(panel.figure()->accessibleName(), QStringLiteral("Figure T-1 of question T6C02"));

    // The next question without a figure takes nothing of it along.
    panel.showQuestion(question("T1A02", 1));
    panel.describeQuestion(QStringLiteral("Question 4 of 35"), QString());
    QCOMPARE(panel.questionLabel()->accessibleDescription(), QStringLiteral("Question 4 of 35."));
    QCOMPARE(panel.figure()->toolTip(), QString());
}

// A screen reader reads what takes the focus: a new question must take it even when the
// one before had it.
void TestQuestionPanel::focusReadsQuestionAgain()
{
    QuestionPanel panel(QStringLiteral("exam"), nullptr);
    panel.showQuestion(question("T1A01", 1));
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    panel.answers()[1]->setFocus();
    QVERIFY(panel.answers()[1]->hasFocus());

    struct FocusCounter : QObject {
        int focusIns = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::FocusIn)
                ++focusIns;
            return false;
        }
    } counter;
    panel.questionLabel()->installEventFilter(&counter);
    panel.focusQuestion();
    QVERIFY(panel.questionLabel()->hasFocus());
    QCOMPARE(counter.focusIns, 1);
    panel.showQuestion(question("T1A02", 2));
    panel.focusQuestion();
    QVERIFY(panel.questionLabel()->hasFocus());
    QCOMPARE(counter.focusIns, 2);
}

QTEST_MAIN(TestQuestionPanel)
#include "tst_questionpanel.moc"
