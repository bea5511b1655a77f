// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <array>

class QHBoxLayout;
class QLabel;

namespace pool {
struct Question;
}

namespace figures {
class FigureLabel;
}

namespace window {
class AnswerButton;
}

namespace questionpanel {

// The question part of the exam and study windows: a heading with the question's number, the
// question, its figure and the four answers as buttons. Its controls are named after the
// window ("exam" gives examNumber, examQuestion, examFigure and examAnswer1 to 4). Every text
// it takes from the question database is shown as plain text.
class QuestionPanel : public QWidget {
    Q_OBJECT
public:
    enum class Side { BeforeNumber, AfterNumber };

    QuestionPanel(const QString& namePrefix, QWidget* parent);

    // Puts a control of the window's own into the heading, beside the number; it takes the
    // room the number leaves.
    void addToHeading(QWidget* widget, Side side);

    // Shows the question, its figure and its answers (with their letters), answer `given` (1
    // to 4, 0 for none) chosen. When `judged`, the right answer is marked right, and `given`
    // wrong if it is not the right one.
    void showQuestion(const pool::Question& question, int given = 0, bool judged = false);
    // Judges answer `given` to the question shown: marks it chosen, and marks the answers as
    // showQuestion does when judged.
    void judge(int given);
    // The right answer of the question shown, 1 to 4 (0 when the pool names none), and its
    // text with its letter ("C. 146 MHz"; empty when none).
    int correctAnswer() const { return m_correct; }
    const QString& correctAnswerText() const { return m_correctText; }

    // What a screen reader says after the question: `position` ("Question 3 of 35"), the
    // figure it needs with what the figure shows, and `more` (the keys, the answer given).
    void describeQuestion(const QString& position, const QString& more);
    // Puts the keyboard on the question, so that a screen reader reads it. A question that
    // has the keyboard already takes it anew: a new question there is read as well.
    void focusQuestion();

    QLabel* questionLabel() const { return m_question; }
    figures::FigureLabel* figure() const { return m_figure; }
    const std::array<window::AnswerButton*, 4>& answers() const { return m_answers; }

signals:
    // An answer button was clicked: 1 to 4 for A to D.
    void answerChosen(int answer);

private:
    void markAnswers(int given, bool judged);

    QHBoxLayout* m_heading;
    QLabel* m_number;
    QLabel* m_question;
    figures::FigureLabel* m_figure;
    std::array<window::AnswerButton*, 4> m_answers{};
    int m_correct = 0;
    QString m_correctText;
};

} // namespace questionpanel
