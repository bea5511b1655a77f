// SPDX-License-Identifier: GPL-3.0-or-later
#include "examwindow.h"

#include "figures/figurelabel.h"
#include "pool/database.h"
#include "pool/explanation.h"
#include "questionpanel/questionpanel.h"
#include "text/text.h"
#include "window/answerbutton.h"
#include "window/dialogs.h"
#include "window/labels.h"
#include "window/programicon.h"
#include "window/random.h"
#include "window/secondarywindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMapColumns = 5;

const QSize kDesignSize(900, 680);
const QColor kAnsweredColour(160, 195, 255);
const QColor kRightColour(150, 220, 150);
const QColor kWrongColour(245, 160, 160);

using window::named;
using window::wrappedLabel;

void setButtonColour(QWidget* button, const std::optional<QColor>& colour)
{
    QPalette palette = button->palette();
    const QColor wanted =
        colour ? *colour : button->parentWidget()->palette().color(QPalette::Button);
    if (palette.color(QPalette::Button) == wanted)
        return;
    palette.setColor(QPalette::Button, wanted);
    button->setPalette(palette);
}

} // namespace

frmExam::frmExam(window::Dialogs& dialogs, window::RandomSource& random,
                 std::shared_ptr<const pool::Database> database, QChar element,
                 exam::DrawHistory& history, Clock clock, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_dialogs(dialogs)
    , m_random(random)
    , m_database(std::move(database))
    , m_element(element)
    , m_history(history)
    , m_clock(std::move(clock))
{
    window::prepareSecondaryWindow(this, QStringLiteral("frmExam"),
                                   exam::examCaption(m_element, m_database->poolOf(m_element)));
    setWindowIcon(window::programIcon());
    createControls();
    createKeys();
    startExam();
}

frmExam::frmExam(window::Dialogs& dialogs, window::RandomSource& random,
                 std::shared_ptr<const pool::Database> database, const exam::KeptExam& kept,
                 std::vector<exam::Question> questions, exam::DrawHistory& history, Clock clock,
                 QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_dialogs(dialogs)
    , m_random(random)
    , m_database(std::move(database))
    , m_element(kept.element)
    , m_history(history)
    , m_clock(std::move(clock))
{
    window::prepareSecondaryWindow(this, QStringLiteral("frmExam"),
                                   exam::examCaption(m_element, m_database->poolOf(m_element)));
    setWindowIcon(window::programIcon());
    createControls();
    createKeys();
    m_exam = std::make_unique<exam::Exam>(kept, std::move(questions));
    m_startedAt = kept.startedAt;
    m_history.remember(m_element, m_exam->numbers());
    showExam();
}

frmExam::~frmExam() = default;

void frmExam::keep()
{
    if (!m_exam->isFinished() && m_exam->questionCount() > 0)
        emit examKept(m_exam->kept(m_startedAt));
}

void frmExam::createControls()
{
    auto* outer = new QVBoxLayout(this);

    m_notice = window::noticeLabel(this, "examNotice");
    m_notice->setAccessibleName(QStringLiteral("Pool period"));
    const std::optional<QString> notice =
        pool::periodNotice(m_database->poolOf(m_element), m_clock().date());
    m_notice->setText(notice.value_or(QString()));
    m_notice->setVisible(notice.has_value());
    outer->addWidget(m_notice);

    m_pages = named(new QStackedWidget(this), "examPages");
    outer->addWidget(m_pages);

    createExamPage();
    createResultPage();
    window::placeAtDesignedSize(this, kDesignSize);
}

void frmExam::createExamPage()
{
    // The question on the left, the map of all questions on the right.
    m_examPage = named(new QWidget(m_pages), "examPage");
    auto* examLayout = new QHBoxLayout(m_examPage);
    auto* questionColumn = new QVBoxLayout;
    examLayout->addLayout(questionColumn, 1);

    m_panel = new questionpanel::QuestionPanel(QStringLiteral("exam"), m_examPage);
    m_position = window::plainLabel(m_panel, "examPosition");
    m_panel->addToHeading(m_position, questionpanel::QuestionPanel::Side::BeforeNumber);
    m_panel->figure()->setSourceOf(*m_database);
    connect(m_panel, &questionpanel::QuestionPanel::answerChosen, this, &frmExam::choose);
    questionColumn->addWidget(m_panel);
    // Why the right answer is right: in the review after the finish, never during the exam.
    m_explanation = wrappedLabel(m_examPage, "examExplanation");
    m_explanation->setAccessibleDescription(QStringLiteral("Explanation"));
    m_explanation->hide();
    questionColumn->addWidget(m_explanation);
    questionColumn->addStretch();

    auto* moves = new QHBoxLayout;
    m_previous = named(new QPushButton(QStringLiteral("< &Previous"), m_examPage), "examPrevious");
    m_next = named(new QPushButton(QStringLiteral("&Next >"), m_examPage), "examNext");
    m_finish = named(new QPushButton(QStringLiteral("&Finish"), m_examPage), "examFinish");
    connect(m_previous, &QPushButton::clicked, this, &frmExam::previousQuestion);
    connect(m_next, &QPushButton::clicked, this, &frmExam::nextQuestion);
    connect(m_finish, &QPushButton::clicked, this, &frmExam::finishExam);
    moves->addWidget(m_previous);
    moves->addWidget(m_next);
    moves->addStretch();
    moves->addWidget(m_finish);
    questionColumn->addLayout(moves);

    auto* mapBox = named(new QGroupBox(QStringLiteral("Questions"), m_examPage), "examMapBox");
    auto* mapLayout = new QVBoxLayout(mapBox);
    m_map = named(new QWidget(mapBox), "examMap");
    m_map->setAccessibleName(QStringLiteral("Question map"));
    new QGridLayout(m_map);
    mapLayout->addWidget(m_map);
    auto* legend = wrappedLabel(mapBox, "examMapLegend");
    legend->setText(QStringLiteral("Blue and bold: answered.\nAfter the finish, green: right; "
                                   "red: wrong or not answered."));
    mapLayout->addWidget(legend);
    mapLayout->addStretch();
    examLayout->addWidget(mapBox, 0);
    m_pages->addWidget(m_examPage);
}

void frmExam::createResultPage()
{
    m_resultPage = named(new QWidget(m_pages), "examResult");
    auto* resultLayout = new QVBoxLayout(m_resultPage);
    m_verdict = window::plainLabel(m_resultPage, "examVerdict");
    QFont large = m_verdict->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    m_verdict->setFont(large);
    // The keyboard comes to the verdict when the exam ends, whose name says the score too.
    m_verdict->setFocusPolicy(Qt::StrongFocus);
    m_score = window::plainLabel(m_resultPage, "examScore");
    m_estimateBefore = window::wrappedLabel(m_resultPage, "examEstimateBefore");
    m_estimateBefore->setFocusPolicy(Qt::TabFocus);
    m_estimateBefore->hide();
    resultLayout->addWidget(m_verdict);
    resultLayout->addWidget(m_score);
    resultLayout->addWidget(m_estimateBefore);

    auto* details = new QHBoxLayout;
    m_subelements = named(new QTableWidget(0, 3, m_resultPage), "examSubelements");
    m_subelements->setHorizontalHeaderLabels(
        {QStringLiteral("Subelement"), QStringLiteral("Correct"), QStringLiteral("Questions")});
    m_subelements->verticalHeader()->hide();
    m_subelements->verticalHeader()->setDefaultSectionSize(m_subelements->fontMetrics().height() +
                                                           8);
    m_subelements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_subelements->setSelectionMode(QAbstractItemView::NoSelection);
    m_subelements->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_subelements->setAccessibleName(QStringLiteral("Score by subelement"));
    m_subelements->setMaximumWidth(260);
    auto* subelementColumn = new QVBoxLayout;
    auto* subelementTitle = window::plainLabel(m_resultPage, "examSubelementTitle",
                                               QStringLiteral("Score by subelement:"));
    subelementTitle->setBuddy(m_subelements);
    subelementColumn->addWidget(subelementTitle);
    subelementColumn->addWidget(m_subelements, 1);
    details->addLayout(subelementColumn);
    m_review = named(new QListWidget(m_resultPage), "examReview");
    m_review->setWordWrap(true);
    m_review->setSpacing(3);
    m_review->setAlternatingRowColors(true);
    m_review->setAccessibleName(QStringLiteral("Questions to review"));
    auto* reviewColumn = new QVBoxLayout;
    auto* reviewTitle = window::plainLabel(
        m_resultPage, "examReviewTitle",
        QStringLiteral("Questions to review (Enter or a double click opens one):"));
    reviewTitle->setBuddy(m_review);
    reviewColumn->addWidget(reviewTitle);
    reviewColumn->addWidget(m_review, 1);
    details->addLayout(reviewColumn, 1);
    resultLayout->addLayout(details, 1);

    auto* resultButtons = new QHBoxLayout;
    m_addMissed = named(new QPushButton(QStringLiteral("Add to &Missed list"), m_resultPage),
                        "examAddMissed");
    m_reviewQuestions = named(new QPushButton(QStringLiteral("Review &questions"), m_resultPage),
                              "examReviewQuestions");
    m_newExam = named(new QPushButton(QStringLiteral("New &exam"), m_resultPage), "examNewExam");
    m_studyMissed = named(new QPushButton(QStringLiteral("&Study the ones I missed"), m_resultPage),
                          "examStudyMissed");
    m_studyMissed->setDefault(true);
    connect(m_studyMissed, &QPushButton::clicked, this, &frmExam::studyMissed);
    connect(m_reviewQuestions, &QPushButton::clicked, this, [this] { reviewQuestion(0); });
    connect(m_review, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { reviewQuestion(item->data(Qt::UserRole).toInt()); });
    connect(m_addMissed, &QPushButton::clicked, this, &frmExam::addToMissedList);
    connect(m_newExam, &QPushButton::clicked, this, &frmExam::newExam);
    resultButtons->addWidget(m_studyMissed);
    resultButtons->addWidget(m_addMissed);
    resultButtons->addWidget(m_reviewQuestions);
    resultButtons->addStretch();
    resultButtons->addWidget(m_newExam);
    resultLayout->addLayout(resultButtons);
    m_pages->addWidget(m_resultPage);
}

void frmExam::createKeys()
{
    auto key = [this](QKeySequence sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, m_examPage);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    window::addAnswerKeys(m_examPage, [this](int answer) { choose(answer); });
    for (Qt::Key back : {Qt::Key_Left, Qt::Key_Up})
        key(QKeySequence(back), [this] { previousQuestion(); });
    for (Qt::Key forward : {Qt::Key_Right, Qt::Key_Down})
        key(QKeySequence(forward), [this] { nextQuestion(); });
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        key(QKeySequence(enter), [this] {
            if (m_exam->isLast())
                finishExam();
            else
                nextQuestion();
        });
    }
}

void frmExam::startExam()
{
    std::vector<exam::Question> questions = exam::drawExam(
        m_database->pool(), m_element, [this] { return m_random.nextSingle(); },
        m_history.last(m_element));
    m_exam = std::make_unique<exam::Exam>(m_element, std::move(questions));
    m_startedAt = m_clock().toUTC();
    m_history.remember(m_element, m_exam->numbers());
    showExam();
    keep();
}

void frmExam::showExam()
{
    // Only this exam's figures are kept, which bounds what the window holds.
    m_panel->figure()->forgetPictures();

    // One map button a question, in rows of five.
    qDeleteAll(m_mapButtons);
    m_mapButtons.clear();
    auto* grid = static_cast<QGridLayout*>(m_map->layout());
    for (int i = 0; i < m_exam->questionCount(); ++i) {
        auto* button = new QToolButton(m_map);
        button->setObjectName(QStringLiteral("examMap%1").arg(i + 1));
        button->setText(QString::number(i + 1));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFixedSize(34, 26);
        connect(button, &QToolButton::clicked, this, [this, i] { showQuestion(i); });
        grid->addWidget(button, i / kMapColumns, i % kMapColumns);
        m_mapButtons.push_back(button);
    }
    m_finish->setText(QStringLiteral("&Finish"));
    m_pages->setCurrentWidget(m_examPage);
    showCurrent();
    m_panel->focusQuestion();
    // The other figures are read while the learner reads the first question, so that
    // moving to a question with a figure finds it ready.
    m_panel->figure()->readAhead(m_exam->numbers());
}

void frmExam::showCurrent()
{
    const int index = m_exam->current();
    if (m_exam->questionCount() == 0)
        return;
    const exam::Question& question = m_exam->question(index);
    m_position->setText(
        QStringLiteral("Question %1 of %2").arg(index + 1).arg(m_exam->questionCount()));
    m_panel->showQuestion(question, m_exam->answer(index), m_exam->isFinished());
    describeCurrent();
    if (m_exam->isFinished()) {
        const QString explanation = pool::currentExplanation(*m_database, question.number);
        window::setWrappedText(m_explanation,
                               explanation.isEmpty() ? pool::kNoExplanation : explanation);
        m_explanation->show();
    } else {
        m_explanation->clear();
        m_explanation->hide();
    }
    m_previous->setEnabled(index > 0);
    m_next->setEnabled(!m_exam->isLast());
    updateMap();
}

void frmExam::describeCurrent()
{
    // An answer of the pool seldom ends its sentence; spoken, the next one must start anew.
    const auto sentence = [](const QString& text) {
        return text.endsWith(u'.') || text.endsWith(u'?') || text.endsWith(u'!') ? text
                                                                                 : text + u'.';
    };
    const int index = m_exam->current();
    const int given = m_exam->answer(index);
    const QString givenText =
        given == 0 ? QString() : sentence(m_panel->answers()[std::size_t(given - 1)]->answerText());
    const QString rightText = sentence(m_panel->correctAnswerText());
    QString more;
    if (m_exam->isFinished()) {
        if (given == 0)
            more = QStringLiteral("Not answered. The right answer is: %1").arg(rightText);
        else if (m_exam->isCorrect(index))
            more = QStringLiteral("Your answer, right: %1").arg(givenText);
        else
            more = QStringLiteral("Your answer, wrong: %1 The right answer is: %2")
                       .arg(givenText, rightText);
    } else {
        more = given == 0 ? QStringLiteral("Not answered yet.")
                          : QStringLiteral("Your answer: %1").arg(givenText);
        more += m_exam->isLast()
                    ? QStringLiteral(" Keys 1 to 4 or A to D answer; Left goes back; Enter "
                                     "finishes the exam.")
                    : QStringLiteral(" Keys 1 to 4 or A to D answer; Right or Enter: next "
                                     "question; Left goes back.");
    }
    m_panel->describeQuestion(
        QStringLiteral("Question %1 of %2").arg(index + 1).arg(m_exam->questionCount()), more);
}

void frmExam::updateMap()
{
    const bool finished = m_exam->isFinished();
    for (int i = 0; i < int(m_mapButtons.size()); ++i) {
        QToolButton* button = m_mapButtons[std::size_t(i)];
        button->setChecked(i == m_exam->current());
        std::optional<QColor> colour;
        QString state;
        if (finished) {
            colour = m_exam->isCorrect(i) ? kRightColour : kWrongColour;
            state = m_exam->isCorrect(i) ? QStringLiteral("right") : QStringLiteral("wrong");
        } else if (m_exam->isAnswered(i)) {
            colour = kAnsweredColour;
            state = QStringLiteral("answered");
        } else {
            state = QStringLiteral("not answered");
        }
        setButtonColour(button, colour);
        QFont font = button->font();
        if (font.bold() != m_exam->isAnswered(i)) {
            font.setBold(m_exam->isAnswered(i));
            button->setFont(font);
        }
        button->setAccessibleName(QStringLiteral("Question %1, %2").arg(i + 1).arg(state));
    }
}

void frmExam::choose(int answer)
{
    if (m_exam->isFinished() || m_exam->questionCount() == 0)
        return;
    m_exam->choose(m_exam->current(), answer);
    keep();
    showCurrent();
    // The keyboard goes to the answer chosen, and a screen reader says which it is.
    if (answer >= 1 && answer <= 4 && m_examPage->isAncestorOf(QApplication::focusWidget()))
        m_panel->answers()[std::size_t(answer - 1)]->setFocus();
}

void frmExam::showQuestion(int index)
{
    m_exam->goTo(index);
    keep();
    showCurrent();
    m_panel->focusQuestion();
}

void frmExam::previousQuestion()
{
    if (m_exam->previous()) {
        keep();
        showCurrent();
        m_panel->focusQuestion();
    }
}

void frmExam::nextQuestion()
{
    if (m_exam->next()) {
        keep();
        showCurrent();
        m_panel->focusQuestion();
    }
}

bool frmExam::finishExam()
{
    // After the finish the button leads back to the result.
    if (m_exam->isFinished()) {
        m_pages->setCurrentWidget(m_resultPage);
        m_verdict->setFocus();
        return true;
    }
    if (const int unanswered = m_exam->unansweredCount(); unanswered > 0) {
        const QString question =
            QStringLiteral("%1 of the %2 %3 not answered; they count as wrong.\n\n"
                           "Finish the exam now?")
                .arg(unanswered)
                .arg(text::counted(m_exam->questionCount(), u"question", u"questions"))
                .arg(unanswered == 1 ? QStringLiteral("is") : QStringLiteral("are"));
        if (!m_dialogs.ask(this, question))
            return false;
    }
    m_exam->finish();
    m_finishedAt = m_clock();
    m_finish->setText(QStringLiteral("Show &result"));
    showCurrent();
    showResult();
    emit examFinished(m_exam->record(m_database->poolOf(m_element), m_finishedAt));
    return true;
}

void frmExam::showResult()
{
    const exam::Score score = m_exam->score();
    m_verdict->setText(score.passed() ? QStringLiteral("Passed") : QStringLiteral("Not passed"));
    window::setTextColour(m_verdict, window::verdictColour(score.passed()));
    m_score->setText(QStringLiteral("%1 of %2 correct; the pass mark is %3.")
                         .arg(score.correct)
                         .arg(score.total)
                         .arg(score.passMark));
    m_verdict->setAccessibleName(QStringLiteral("%1: %2").arg(m_verdict->text(), m_score->text()));

    const std::vector<exam::SubelementScore> subelements = m_exam->subelementScores();
    m_subelements->setRowCount(int(subelements.size()));
    for (int row = 0; row < int(subelements.size()); ++row) {
        const exam::SubelementScore& s = subelements[std::size_t(row)];
        const QStringList cells = {s.subelement, QString::number(s.correct),
                                   QString::number(s.total)};
        for (int column = 0; column < cells.size(); ++column)
            m_subelements->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }

    m_review->clear();
    for (const exam::ReviewEntry& entry : m_exam->review()) {
        const QString given = entry.given == 0 ? QStringLiteral("not answered") : entry.givenText;
        // One arg() for all: a pool text holding "%1" must stay as it is.
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (question %2): %3\nYour answer: %4\nRight answer: %5")
                .arg(entry.number, QString::number(entry.index + 1), entry.question, given,
                     entry.correctText),
            m_review);
        item->setData(Qt::UserRole, entry.index);
    }
    // Asked now rather than as the exam opens, so that opening waits for no store; the exam's
    // own answers are recorded only after this.
    window::setWrappedText(m_estimateBefore, m_estimate ? m_estimate() : QString());
    m_estimateBefore->setAccessibleName(m_estimateBefore->text());
    m_estimateBefore->setVisible(!m_estimateBefore->text().isEmpty());
    m_addMissed->setEnabled(m_review->count() > 0);
    m_studyMissed->setEnabled(m_review->count() > 0);
    m_verdict->setAccessibleDescription(
        m_review->count() == 0
            ? QStringLiteral("Every question right. Tab leads to the score by subelement and "
                             "the buttons.")
            : QStringLiteral("%1 to review. Tab leads to the score by subelement, the questions "
                             "to review and the buttons.")
                  .arg(text::counted(m_review->count(), u"question", u"questions")));
    m_pages->setCurrentWidget(m_resultPage);
    m_verdict->setFocus();
}

void frmExam::setEstimateBefore(std::function<QString()> estimate)
{
    m_estimate = std::move(estimate);
}

void frmExam::reviewQuestion(int index)
{
    if (!m_exam->isFinished())
        return;
    m_pages->setCurrentWidget(m_examPage);
    showQuestion(index);
}

void frmExam::newExam()
{
    startExam();
}

void frmExam::addToMissedList()
{
    if (!m_exam->isFinished())
        return;
    emit missedListRequested(m_exam->missedNumbers());
    // Once is enough: the list keeps what it was given.
    m_addMissed->setEnabled(false);
}

void frmExam::studyMissed()
{
    if (!m_exam->isFinished())
        return;
    const QStringList numbers = m_exam->missedNumbers();
    if (numbers.isEmpty())
        return;
    const QString day = QLocale(QLocale::English, QLocale::UnitedStates)
                            .toString(m_finishedAt.date(), QStringLiteral("d MMMM"));
    emit studyRequested(numbers,
                        QStringLiteral("%1 you missed in the exam of %2")
                            .arg(text::counted(numbers.size(), u"question", u"questions"), day));
}

bool frmExam::isUnfinished() const
{
    return !m_exam->isFinished() && m_exam->questionCount() > 0;
}

void frmExam::closeEvent(QCloseEvent* event)
{
    if (isUnfinished()) {
        const int choice = m_dialogs.choose(
            this,
            QStringLiteral("This exam is not finished. Keep it, with the %1 given so far, to go "
                           "on with it later from the Exam menu, or discard it?")
                .arg(text::counted(m_exam->questionCount() - m_exam->unansweredCount(), u"answer",
                                   u"answers")),
            {QStringLiteral("&Keep it"), QStringLiteral("&Discard it")});
        if (choice < 0) {
            event->ignore();
            return;
        }
        if (choice == 1)
            emit examDiscarded();
    }
    event->accept();
}
