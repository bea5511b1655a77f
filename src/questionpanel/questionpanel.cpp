// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionpanel.h"

#include "figures/figurelabel.h"
#include "pool/question.h"
#include "window/answerbutton.h"
#include "window/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace questionpanel {

namespace {

QByteArray controlName(const QString& prefix, const char* control)
{
    return (prefix + QLatin1String(control)).toLatin1();
}

} // namespace

QuestionPanel::QuestionPanel(const QString& namePrefix, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(namePrefix + QStringLiteral("QuestionPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_heading = new QHBoxLayout;
    m_number = window::wrappedLabel(this, controlName(namePrefix, "Number").constData());
    m_number->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont strong = m_number->font();
    strong.setBold(true);
    m_number->setFont(strong);
    m_number->setAccessibleDescription(QStringLiteral("Question number"));
    m_heading->addWidget(m_number);
    layout->addLayout(m_heading);

    m_question = window::wrappedLabel(this, controlName(namePrefix, "Question").constData());
    m_question->setAccessibleDescription(QStringLiteral("Question"));
    // The keyboard rests on the question when it comes, so that a screen reader reads it
    // and a key pressed twice does not answer it.
    m_question->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_question);

    m_figure = window::named(new figures::FigureLabel(this),
                             controlName(namePrefix, "Figure").constData());
    layout->addWidget(m_figure);

    m_answers = window::addAnswerButtons(namePrefix + QStringLiteral("Answer"), this, layout,
                                         [this](int answer) { emit answerChosen(answer); });
}

void QuestionPanel::addToHeading(QWidget* widget, Side side)
{
    if (side == Side::BeforeNumber)
        m_heading->insertWidget(0, widget, 1);
    else
        m_heading->addWidget(widget, 1);
}

void QuestionPanel::showQuestion(const pool::Question& question, int given, bool judged)
{
    m_correct = question.correct;
    m_correctText =
        m_correct >= 1 && m_correct <= 4 ? pool::answerWithLetter(question, m_correct) : QString();
    window::setWrappedText(m_number, question.number);
    window::setWrappedText(m_question, question.text);
    // Read out whole when the keyboard rests on the question.
    m_question->setAccessibleName(question.text);
    for (std::size_t k = 0; k < m_answers.size(); ++k)
        m_answers[k]->setAnswerText(pool::answerWithLetter(question, int(k) + 1));
    markAnswers(given, judged);
    m_figure->showFigureOf(question.number);
}

void QuestionPanel::describeQuestion(const QString& position, const QString& more)
{
    QStringList parts;
    if (!position.isEmpty())
        parts << position + u'.';
    if (const QString& figure = m_figure->shownName(); !figure.isEmpty()) {
        const QString& shows = m_figure->shownDescription();
        parts << (shows.isEmpty() ? QStringLiteral("It needs figure %1.").arg(figure)
                                  : QStringLiteral("It needs figure %1: %2").arg(figure, shows));
    }
    if (!more.isEmpty())
        parts << more;
    m_question->setAccessibleDescription(parts.join(u' '));
}

void QuestionPanel::focusQuestion()
{
    if (m_question->hasFocus())
        m_question->clearFocus();
    m_question->setFocus(Qt::OtherFocusReason);
}

void QuestionPanel::judge(int given)
{
    markAnswers(given, true);
}

void QuestionPanel::markAnswers(int given, bool judged)
{
    using Verdict = window::AnswerButton::Verdict;
    for (std::size_t k = 0; k < m_answers.size(); ++k) {
        const int answer = int(k) + 1;
        Verdict verdict = Verdict::None;
        if (judged && answer == m_correct)
            verdict = Verdict::Right;
        else if (judged && answer == given)
            verdict = Verdict::Wrong;
        m_answers[k]->setVerdict(verdict);
        m_answers[k]->setChosen(answer == given);
    }
}

} // namespace questionpanel
