// SPDX-License-Identifier: GPL-3.0-or-later
#include "studywindow.h"

#include "classquestions.h"
#include "figures/figurelabel.h"
#include "pool/database.h"
#include "pool/explanation.h"
#include "pool/question.h"
#include "pool/questionnumber.h"
#include "progress/carryover.h"
#include "progress/learnerfits.h"
#include "progress/recorder.h"
#include "questionpanel/questionpanel.h"
#include "text/text.h"
#include "window/answerbutton.h"
#include "window/labels.h"
#include "window/programicon.h"
#include "window/random.h"
#include "window/secondarywindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

using window::named;
using window::wrappedLabel;

// The size the window is first placed at; fitContents only ever makes it taller afterwards, when
// its texts need more height than this.
const QSize kDesignSize(820, 700);

// With no pool, or a pool whose years text is empty, the caption is just "<name> study session";
// with a pool whose years read Y it becomes "<name> study session, Y pool".
QString caption(QChar element, const pool::PoolPeriod* pool)
{
    const QString name = QStringLiteral("%1 study session").arg(pool::elementName(element));
    const QString years = pool ? pool->years() : QString();
    return years.isEmpty() ? name : QStringLiteral("%1, %2 pool").arg(name, years);
}

// Why the learner's states last only for this run.
QString memoryNotice(const progress::Fault& fault)
{
    // Each fault kind picks its own wording. The three read failures share one, and when such a
    // fault has no path its detail stands alone as the reason.
    QString reason;
    switch (fault.kind) {
    case progress::Fault::Kind::Unwritable:
        reason = QStringLiteral("\"%1\" cannot be written (%2)").arg(fault.path, fault.detail);
        break;
    case progress::Fault::Kind::NewerVersion:
        reason = QStringLiteral("\"%1\" was written by a newer version of Vorpella (%2)")
                     .arg(fault.path, fault.detail);
        break;
    case progress::Fault::Kind::MovedAside:
    case progress::Fault::Kind::Delayed:
    case progress::Fault::Kind::Failed:
        reason = fault.path.isEmpty()
                     ? fault.detail
                     : QStringLiteral("\"%1\" cannot be read (%2)").arg(fault.path, fault.detail);
        break;
    }
    // The reason is set inside a fixed sentence. loadClass shows it each time a class is loaded
    // while the records report their file unusable.
    return QStringLiteral("Your progress file cannot be used: %1. This session still runs; what "
                          "you answer counts until Vorpella ends, and is not kept after.")
        .arg(reason);
}

// Why answers given from now on may not be kept after this run.
QString unsavedNotice(const progress::Fault& fault)
{
    // Unlike memoryNotice, this always quotes both path and detail. It is used only by the
    // constructor's faultFound handler, for writes that fail after the window opened.
    return QStringLiteral("Your answers could not be written to the progress file \"%1\" "
                          "(%2). This session still runs; what you answer counts until Vorpella "
                          "ends, but may not be kept after.")
        .arg(fault.path, fault.detail);
}

// When the question comes back, in the learner's days.
QString whenBack(const study::Scheduler& scheduler, int index)
{
    // A question last answered wrongly is asked again in this same session, so no count of days is
    // given for it.
    if (!scheduler.learner().question(index).lastCorrect)
        return QStringLiteral("again in this session");
    // After a right answer the header rules out the same day, so 0 and 1 both read as tomorrow.
    // For example, 1 gives "due again tomorrow" and 4 gives "due again in 4 days".
    const int days = scheduler.daysUntilDue(index);
    if (days <= 1)
        return QStringLiteral("due again tomorrow");
    return QStringLiteral("due again in %1 days").arg(days);
}

// How well a box's questions are known, in words.
QString boxInWords(const study::Scheduler& scheduler, int index)
{
    // kWellKnownBox and above reads "learned", box 2 up to just below it reads "getting there",
    // and any lower box depends only on whether the question was ever answered wrongly.
    const int box = scheduler.box(index);
    if (box >= study::kWellKnownBox)
        return QStringLiteral("learned");
    if (box >= 2)
        return QStringLiteral("getting there");
    return scheduler.learner().question(index).wrong > 0 ? QStringLiteral("missed last time")
                                                         : QStringLiteral("still new to you");
}

// The reason comes from the scheduler's current question, not from `index`, which is used only for
// the box words. It must therefore be called with the current question's index.
QString reasonText(const study::Scheduler& scheduler, int index)
{
    switch (scheduler.currentReason()) {
    case study::Reason::New:
        return QStringLiteral("New question");
    case study::Reason::Due:
        return QStringLiteral("Due again today (%1)").arg(boxInWords(scheduler, index));
    case study::Reason::Again:
        return QStringLiteral("Again: answered wrongly a few questions ago");
    case study::Reason::Early:
        return QStringLiteral("Not due yet (%1)").arg(boxInWords(scheduler, index));
    }
    return {};
}

// `before` is the box read in choose before the answer is given, and `after` is read here, once it
// has been applied. The checks run in order. If the question fell to box 1 it reads "Asked again
// in this session" after a wrong answer. A rise from 2 to kWellKnownBox gives "Learned: due again
// in N days". A rise that stays below it gives "Moving up". The same box or a lower one gives
// "Kept".
QString moveText(const study::Scheduler& scheduler, int index, int before)
{
    const int after = scheduler.box(index);
    const QString back = whenBack(scheduler, index);
    if (after == 1)
        return QStringLiteral("Asked %1").arg(back);
    if (after >= study::kWellKnownBox && before < study::kWellKnownBox)
        return QStringLiteral("Learned: %1").arg(back);
    if (after > before)
        return QStringLiteral("Moving up: %1").arg(back);
    return QStringLiteral("Kept: %1").arg(back);
}

// What the boxes mean, for the tooltips of the state and the figures.
const QString kBoxesExplained = QStringLiteral(
    "Vorpella follows how well you remember each question from all your answers and their "
    "times. A question comes back when your chance of recalling it has fallen to your target "
    "(90% unless you choose another); a wrong answer brings it back in this session and again "
    "the next day. A question counts as learned when you would still recall it a week from "
    "now.");

// %v and %m are QProgressBar's value and maximum, so "%v of %m seen" reads like "120 of 409 seen"
// once updateStatus has set the range and the value.
QProgressBar* figureBar(QWidget* parent, const char* name, const QString& format)
{
    auto* bar = named(new QProgressBar(parent), name);
    bar->setFormat(format);
    bar->setTextVisible(true);
    bar->setMinimumWidth(200);
    return bar;
}

} // namespace

// Steps run in this order. The controls come first, because the keys, the fault notice and
// loadClass all use widgets built there. The class is loaded next, and the window is sized last,
// so that fitContents measures the first question's real texts.
frmStudy::frmStudy(window::RandomSource& random, std::shared_ptr<const pool::Database> database,
                   study::Records records, Clock clock, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_random(random)
    , m_database(std::move(database))
    , m_records(std::move(records))
    , m_clock(std::move(clock))
    , m_classes(study::classesOf(*m_database))
{
    window::prepareSecondaryWindow(this, QStringLiteral("frmStudy"), QString());
    setWindowIcon(window::programIcon());
    // createKeys attaches its shortcuts to m_questionPage and reads m_panel, so it must run after
    // createControls has built them.
    createControls();
    createKeys();

    // A write that fails while the window is open (a full disk) is said here once; the
    // answers of this run still count, from the run's memory.
    if (progress::Recorder* recorder = m_records.recorder()) {
        // The handler writes only while the notice is hidden. A notice already shown, such as the
        // unusable-file one from loadClass, is therefore kept, and repeated failures show one
        // message. MovedAside faults never show here.
        connect(recorder, &progress::Recorder::faultFound, this,
                [this](const progress::Fault& fault) {
                    if (m_notice->isHidden() && fault.kind != progress::Fault::Kind::MovedAside) {
                        m_notice->setText(unsavedNotice(fault));
                        m_notice->show();
                    }
                });
    }

    // A remembered class that this database lacks, or none at all, falls back to the first class.
    // With no classes at all, nothing is loaded and m_scheduler stays empty.
    const QChar last = m_records.lastClass();
    const bool known = std::find(m_classes.begin(), m_classes.end(), last) != m_classes.end();
    if (!m_classes.empty())
        loadClass(known ? last : m_classes.front());

    // The window is placed at its designed size first; fitContents then grows the height only if
    // the loaded question needs more.
    window::placeAtDesignedSize(this, kDesignSize);
    fitContents();
}

frmStudy::~frmStudy() = default;

// The connection is made for every non-null fits object. Its handler drops fits of other classes
// and fits that arrive before any class is loaded. When a class is already loaded, the current
// fit's parameters go in at once and a fresh fit is requested over the learner's answers.
void frmStudy::setLearnerFits(progress::LearnerFits* fits)
{
    m_fits = fits;
    // A null argument still clears m_fits, so that loadClass later skips fitting altogether.
    if (!fits)
        return;
    connect(fits, &progress::LearnerFits::fitted, this, [this](QChar element) {
        if (element != m_class || !m_scheduler)
            return;
        m_scheduler->setParameters(m_fits->fitOf(element).parameters);
        updatePassChance();
        updateStatus();
    });
    if (m_scheduler) {
        m_scheduler->setParameters(fits->fitOf(m_class).parameters);
        fits->request(m_class, m_scheduler->learner());
        updatePassChance();
        updateStatus();
    }
}

// Counts the questions still new, and adds those first answered today because the scheduler counts
// today's new ones against the daily limit. For example, 300 unseen plus 10 seen today asks the
// plan to spread 310. The pool's end date goes in as well, as a null date when the class has no
// pool period.
void frmStudy::applyExamPace()
{
    // With an exam date, new questions come at the pace that sees the pool by then.
    const QDate examDate = m_records.examDate(m_class);
    int unseen = 0;
    for (int q = 0; q < m_scheduler->questionCount(); ++q)
        unseen += m_scheduler->isNew(q) ? 1 : 0;
    const pool::PoolPeriod* period = m_database->poolOf(m_class);
    const progress::ExamDatePlan plan =
        progress::examDatePlan(m_clock().date(), examDate, unseen + m_scheduler->newToday(),
                               period ? period->validTo : QDate());
    // A missing exam date, or one already past (daysLeft below 0), sets 0, which the scheduler
    // reads as no limit.
    m_scheduler->setNewPerDay(examDate.isValid() && plan.daysLeft >= 0 ? plan.newPerDay : 0);
}

// The outer column is, from top to bottom: the class and subelement row, the subelement bar, the
// session title, the two notices, and the page stack, which takes the spare height. createStatus
// then appends its two rows below the stack through layout().
void frmStudy::createControls()
{
    auto* outer = new QVBoxLayout(this);

    auto* choices = new QHBoxLayout;
    QLabel* classLabel = window::plainLabel(this, "studyClassLabel", QStringLiteral("&Class:"));
    m_classChoice = named(new QComboBox(this), "studyClass");
    m_classChoice->setAccessibleName(QStringLiteral("Class"));
    for (QChar element : m_classes)
        m_classChoice->addItem(pool::elementName(element), QVariant(QString(element)));
    classLabel->setBuddy(m_classChoice);
    // activated fires only on the learner's own choice. The item data holds the element as a
    // one-character string, and any other value is ignored.
    connect(m_classChoice, &QComboBox::activated, this, [this](int index) {
        const QString element = m_classChoice->itemData(index).toString();
        if (element.size() == 1)
            chooseClass(element.front());
    });
    choices->addWidget(classLabel);
    choices->addWidget(m_classChoice);
    choices->addSpacing(16);
    QLabel* subelementLabel =
        window::plainLabel(this, "studySubelementsLabel", QStringLiteral("Subelements:"));
    choices->addWidget(subelementLabel);
    m_allSubelements = named(new QToolButton(this), "studySubelementAll");
    m_allSubelements->setText(QStringLiteral("All"));
    m_allSubelements->setCheckable(true);
    m_allSubelements->setAccessibleName(QStringLiteral("All subelements"));
    // The click asks for an empty list, which means the whole class. The button's checked state is
    // then set by showSubelementChoice rather than left to the click's own toggle.
    connect(m_allSubelements, &QToolButton::clicked, this, [this] { chooseSubelements({}); });
    choices->addWidget(m_allSubelements);
    choices->addStretch();
    outer->addLayout(choices);
    m_subelementBar = named(new QWidget(this), "studySubelements");
    m_subelementBar->setAccessibleName(QStringLiteral("Subelements to study"));
    m_subelementBar->setAccessibleDescription(
        QStringLiteral("A click studies only that subelement; Ctrl and a click adds or removes "
                       "one"));
    // The pressed ones stand out, whatever the style draws.
    m_subelementBar->setStyleSheet(
        QStringLiteral("QToolButton:checked { background: palette(highlight); "
                       "color: palette(highlighted-text); font-weight: bold; }"));
    // rebuildSubelements fills this grid with one button per subelement, five to a row.
    auto* bar = new QGridLayout(m_subelementBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    outer->addWidget(m_subelementBar);
    // Shown only during a session over a list of numbers, whose title studyQuestions puts here;
    // showSubelementChoice decides its visibility.
    m_sessionTitle = wrappedLabel(this, "studySessionTitle");
    m_sessionTitle->hide();
    outer->addWidget(m_sessionTitle);

    m_periodNotice = window::noticeLabel(this, "studyPeriodNotice");
    m_periodNotice->setAccessibleName(QStringLiteral("Pool period"));
    m_periodNotice->hide();
    outer->addWidget(m_periodNotice);
    m_notice = window::noticeLabel(this, "studyNotice");
    m_notice->setAccessibleName(QStringLiteral("Progress file"));
    m_notice->hide();
    outer->addWidget(m_notice);

    // The question page is added first, so it is the page shown until another is chosen.
    m_pages = named(new QStackedWidget(this), "studyPages");
    outer->addWidget(m_pages, 1);
    createQuestionPage();
    createEmptyPage();
    createTodayPage();
    createStatus();
}

void frmStudy::createQuestionPage()
{
    m_questionPage = named(new QWidget(m_pages), "studyQuestionPage");
    auto* layout = new QVBoxLayout(m_questionPage);
    layout->setContentsMargins(0, 0, 0, 0);

    // The panel's answerChosen signal and the answer keys both end in choose, whose guards keep a
    // question from being answered twice.
    m_panel = new questionpanel::QuestionPanel(QStringLiteral("study"), m_questionPage);
    m_state = wrappedLabel(m_panel, "studyState");
    m_state->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_state->setAccessibleDescription(QStringLiteral("Why this question is asked, and when it "
                                                     "comes back"));
    m_state->setToolTip(kBoxesExplained);
    // The state label in the heading shows the reason for asking before the answer, and moveText's
    // result after it.
    m_panel->addToHeading(m_state, questionpanel::QuestionPanel::Side::AfterNumber);
    m_panel->figure()->setSourceOf(*m_database);
    connect(m_panel, &questionpanel::QuestionPanel::answerChosen, this, &frmStudy::choose);
    layout->addWidget(m_panel);

    auto* verdictRow = new QHBoxLayout;
    m_verdict = window::plainLabel(m_questionPage, "studyVerdict");
    QFont large = m_verdict->font();
    // The verdict is drawn at 1.4 times the label's point size, in bold, so that it stands out
    // from the hint beside it.
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    m_verdict->setFont(large);
    // After an answer the keyboard rests on the verdict, whose name says it in full: a
    // screen reader reads what gets the keyboard, and no change of a label elsewhere.
    m_verdict->setFocusPolicy(Qt::StrongFocus);
    m_hint = wrappedLabel(m_questionPage, "studyHint");
    m_hint->setAccessibleDescription(QStringLiteral("Hint"));
    verdictRow->addWidget(m_verdict);
    verdictRow->addWidget(m_hint, 1);
    layout->addLayout(verdictRow);
    // Why the right answer is right; shown only once the question is answered.
    m_explanation = wrappedLabel(m_questionPage, "studyExplanation");
    m_explanation->setAccessibleDescription(QStringLiteral("Explanation"));
    m_explanation->hide();
    layout->addWidget(m_explanation);
    layout->addStretch();

    auto* moves = new QHBoxLayout;
    // The button is disabled by showQuestion and enabled by showVerdict, so it only works once an
    // answer is in.
    m_next = named(new QPushButton(QStringLiteral("&Next question"), m_questionPage), "studyNext");
    m_next->setAccessibleDescription(QStringLiteral("Enter or Space also moves on"));
    connect(m_next, &QPushButton::clicked, this, &frmStudy::nextQuestion);
    moves->addStretch();
    moves->addWidget(m_next);
    layout->addLayout(moves);
    m_pages->addWidget(m_questionPage);
}

// Whether m_goOn and m_backToDue are visible, and m_backToDue's text, are decided each time by
// showEmptyQueue.
void frmStudy::createEmptyPage()
{
    m_emptyPage = named(new QWidget(m_pages), "studyEmptyPage");
    auto* layout = new QVBoxLayout(m_emptyPage);
    m_emptyText = wrappedLabel(m_emptyPage, "studyEmpty");
    QFont larger = m_emptyText->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    m_emptyText->setFont(larger);
    // With no button to offer, showEmptyQueue puts the keyboard on this text so that it is read
    // out; without StrongFocus it could not take focus.
    m_emptyText->setFocusPolicy(Qt::StrongFocus);
    m_goOn =
        named(new QPushButton(QStringLiteral("&Go on with questions not due yet"), m_emptyPage),
              "studyGoOn");
    connect(m_goOn, &QPushButton::clicked, this, &frmStudy::goOnNotDue);
    m_backToDue = named(new QPushButton(m_emptyPage), "studyBackToDue");
    connect(m_backToDue, &QPushButton::clicked, this, &frmStudy::backToDue);
    auto* row = new QHBoxLayout;
    row->addWidget(m_goOn);
    row->addWidget(m_backToDue);
    row->addStretch();
    layout->addWidget(m_emptyText);
    layout->addLayout(row);
    layout->addStretch();
    m_pages->addWidget(m_emptyPage);
}

void frmStudy::createTodayPage()
{
    m_todayPage = named(new QWidget(m_pages), "studyToday");
    m_todayPage->setAccessibleName(QStringLiteral("Today"));
    auto* layout = new QVBoxLayout(m_todayPage);
    m_todayTitle = window::plainLabel(m_todayPage, "studyTodayTitle");
    QFont title = m_todayTitle->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    m_todayTitle->setFont(title);
    m_todayText = wrappedLabel(m_todayPage, "studyTodayText");
    m_todayText->setFocusPolicy(Qt::StrongFocus);
    // Its text is set by showToday. As the default button it answers Enter, and keyPressEvent also
    // routes Enter on this page to startFromToday.
    m_todayStart = named(new QPushButton(m_todayPage), "studyTodayStart");
    m_todayStart->setDefault(true);
    m_todayStart->setAutoDefault(true);
    connect(m_todayStart, &QPushButton::clicked, this, &frmStudy::startFromToday);
    m_todayExam = named(new QPushButton(QStringLiteral("Take a &practice exam"), m_todayPage),
                        "studyTodayExam");
    // The exam is offered for the class now loaded; showToday shows this button only to a learner
    // with no answers yet.
    connect(m_todayExam, &QPushButton::clicked, this, [this] { emit examRequested(m_class); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_todayStart);
    buttons->addWidget(m_todayExam);
    buttons->addStretch();

    m_todayKept = named(new QWidget(m_todayPage), "studyTodayKept");
    auto* kept = new QHBoxLayout(m_todayKept);
    kept->setContentsMargins(0, 0, 0, 0);
    m_todayKeptText = wrappedLabel(m_todayKept, "studyTodayKeptText");
    m_todayKeptGoOn = named(new QPushButton(QStringLiteral("Go &on with the exam"), m_todayKept),
                            "studyTodayKeptGoOn");
    // The class comes from the offer that showToday stored, not from the loaded class.
    connect(m_todayKeptGoOn, &QPushButton::clicked, this,
            [this] { emit examRequested(m_todayOffer.keptExamClass); });
    m_todayKeptDiscard =
        named(new QPushButton(QStringLiteral("&Discard it"), m_todayKept), "studyTodayKeptDiscard");
    // The signal is sent before the offer is cleared, since it reads the kept exam's class from
    // that offer.
    connect(m_todayKeptDiscard, &QPushButton::clicked, this, [this] {
        emit keptExamDiscarded(m_todayOffer.keptExamClass);
        m_todayOffer = {};
        m_todayKept->hide();
    });
    kept->addWidget(m_todayKeptText, 1);
    kept->addWidget(m_todayKeptGoOn, 0, Qt::AlignTop);
    kept->addWidget(m_todayKeptDiscard, 0, Qt::AlignTop);

    m_todayAtStart =
        named(new QCheckBox(QStringLiteral("&Show this when Vorpella starts"), m_todayPage),
              "studyTodayAtStart");
    // Each toggle is stored at once. showToday blocks this signal while it sets the stored value,
    // so showing the page never writes the setting back.
    connect(m_todayAtStart, &QCheckBox::toggled, this,
            [this](bool show) { m_records.rememberTodayAtStart(show); });

    layout->addWidget(m_todayTitle);
    layout->addWidget(m_todayText);
    layout->addLayout(buttons);
    layout->addWidget(m_todayKept);
    layout->addStretch();
    layout->addWidget(m_todayAtStart);
    m_pages->addWidget(m_todayPage);
}

// Needs a loaded class, since it reads m_scheduler. A newcomer is a learner with no answers at all
// for this class, counting those carried over from an earlier edition of the pool by loadClass.
void frmStudy::showToday(const TodayOffer& offer)
{
    m_todayOffer = offer;
    const bool newcomer = m_scheduler->learner().answerCount() == 0;
    QString text;
    if (newcomer) {
        m_todayTitle->setText(QStringLiteral("Welcome to Vorpella"));
        QStringList classes;
        for (QChar element : m_classes) {
            // Every class is listed with its question count, and the entries are joined with a
            // middle dot.
            classes << QStringLiteral("%1: %2").arg(
                pool::elementName(element),
                text::counted(pool::questionsOf(*m_database, element).numbers.size(), u"question",
                              u"questions"));
        }
        text = QStringLiteral("Study the questions of the official pools: Vorpella asks each when "
                              "you are about to forget it, and tells you how likely you are to "
                              "pass.\n%1")
                   .arg(classes.join(QStringLiteral(" \u00b7 ")));
        m_todayStart->setText(QStringLiteral("&Start studying"));
    } else {
        m_todayTitle->setText(QStringLiteral("Today"));
        const study::Scheduler::SessionCounts counts = m_scheduler->sessionCounts();
        const QDate examDate = m_records.examDate(m_class);
        // With an exam pace set, the new count is today's share. The exam date is written as the
        // day followed by the English month name, whatever the system locale.
        QString fresh = text::counted(counts.newLeft, u"new question", u"new questions");
        if (m_scheduler->newPerDay() > 0 && examDate.isValid())
            fresh +=
                QStringLiteral(" for today, at the pace of your exam on %1")
                    .arg(QLocale(QLocale::English).toString(examDate, QStringLiteral("d MMMM")));
        text = QStringLiteral("%1: %2 due now, %3.")
                   .arg(pool::elementName(m_class),
                        text::counted(counts.dueLeft, u"question", u"questions"), fresh);
        if (m_passChance)
            text += u'\n' + progress::passChanceText(*m_passChance).section(u'\n', 0, 0);
        // The button promises today's study only when anything is due or new. When neither is
        // left, starting leads on to the empty queue.
        m_todayStart->setText(counts.dueLeft + counts.newLeft > 0
                                  ? QStringLiteral("&Start today's study")
                                  : QStringLiteral("&Start studying"));
    }
    // The practice-exam button is offered only to a newcomer.
    m_todayExam->setVisible(newcomer);
    window::setWrappedText(m_todayText, text);
    m_todayText->setAccessibleName(m_todayTitle->text());
    m_todayText->setAccessibleDescription(text);
    // The accessible name drops the & mnemonic marker, which would otherwise be read aloud.
    m_todayStart->setAccessibleName(m_todayStart->text().remove(u'&'));
    // The row for a kept exam shows only when the offer names a class; a null QChar means there is
    // no kept exam.
    m_todayKept->setVisible(!offer.keptExamClass.isNull());
    if (!offer.keptExamClass.isNull()) {
        const QString keptText = QStringLiteral("Go on with %1?").arg(offer.keptExam);
        window::setWrappedText(m_todayKeptText, keptText);
        m_todayKeptText->setAccessibleName(keptText);
    }
    {
        const QSignalBlocker quiet(m_todayAtStart);
        m_todayAtStart->setChecked(m_records.todayAtStart());
    }
    m_pages->setCurrentWidget(m_todayPage);
    m_todayStart->setFocus();
    fitContents();
}

bool frmStudy::isOnToday() const
{
    return m_pages->currentWidget() == m_todayPage;
}

// The guard lets the button and keyPressEvent's Enter act only while the Today page is the one
// shown.
void frmStudy::startFromToday()
{
    if (!isOnToday())
        return;
    showNext();
}

// The list session is left for a session over the subelements remembered for the class; an empty
// remembered list means the whole class.
void frmStudy::backToDue()
{
    // The class's session, with the subelements last chosen.
    m_scheduler->startSession(m_records.subelementsOf(m_class));
    showSubelementChoice();
    showNext();
}

// Escape closes only without modifiers. On the Today page, Return and Enter start the study. On
// the question page, Enter is taken by createKeys' shortcuts, and every other key goes to
// QWidget's own handling.
void frmStudy::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, as it closes a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (isOnToday() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        startFromToday();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs last in createControls, so its rows sit below the page stack. The cast holds because
// layout() is the QVBoxLayout made at the top of createControls.
void frmStudy::createStatus()
{
    auto* status = new QHBoxLayout;
    m_session = wrappedLabel(this, "studySession");
    m_session->setAccessibleDescription(QStringLiteral("This session"));
    m_seen = figureBar(this, "studySeen", QStringLiteral("%v of %m seen"));
    m_wellKnown = figureBar(this, "studyWellKnown", QStringLiteral("%v of %m learned"));
    m_wellKnown->setToolTip(kBoxesExplained);
    status->addWidget(m_session, 1);
    status->addWidget(m_seen);
    status->addWidget(m_wellKnown);
    static_cast<QVBoxLayout*>(layout())->addLayout(status);

    auto* chance = new QHBoxLayout;
    m_passChanceLabel = wrappedLabel(this, "studyPassChance");
    // TabFocus lets the keyboard reach the label, so that its accessible name, the full
    // pass-chance text, gets read.
    m_passChanceLabel->setFocusPolicy(Qt::TabFocus);
    m_passChanceLabel->setToolTip(
        QStringLiteral("How likely you are to pass the class's exam today, from your answers in "
                       "every window, and how it moved since this window opened"));
    m_weakGroups =
        named(new QPushButton(QStringLiteral("Study the next &groups"), this), "studyWeakGroups");
    m_weakGroups->setAccessibleDescription(
        QStringLiteral("Starts a session over the questions still to learn of the groups that "
                       "raise your expected score most"));
    connect(m_weakGroups, &QPushButton::clicked, this, &frmStudy::studyWeakGroups);
    chance->addWidget(m_passChanceLabel, 1);
    chance->addWidget(m_weakGroups);
    static_cast<QVBoxLayout*>(layout())->addLayout(chance);
}

void frmStudy::createKeys()
{
    // The answer keys go to choose with 1 to 4. choose ignores them unless an unanswered question
    // is on screen.
    window::addAnswerKeys(m_questionPage, [this](int answer) { choose(answer); });
    // The shortcuts act only while the keyboard is within the question page, and with auto-repeat
    // off, a held key cannot run through several questions.
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(enter), m_questionPage);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_scheduler && m_scheduler->isCurrentAnswered()) {
                nextQuestion();
                return;
            }
            // Before the verdict, Enter chooses the answer that has the keyboard.
            const std::array<window::AnswerButton*, 4>& answers = m_panel->answers();
            // Answer buttons are counted from 0 and answers from 1, so button k gives answer k +
            // 1. When no answer button has the keyboard, Enter does nothing.
            for (std::size_t k = 0; k < answers.size(); ++k) {
                if (answers[k]->hasFocus())
                    choose(int(k) + 1);
            }
        });
    }
    // Only after the verdict: before it, Space presses the answer that has the keyboard.
    m_spaceNext = new QShortcut(QKeySequence(Qt::Key_Space), m_questionPage);
    m_spaceNext->setContext(Qt::WidgetWithChildrenShortcut);
    m_spaceNext->setAutoRepeat(false);
    // It starts disabled; showVerdict enables it and showQuestion disables it again.
    m_spaceNext->setEnabled(false);
    connect(m_spaceNext, &QShortcut::activated, this, &frmStudy::nextQuestion);
}

// The class already loaded, or one this database lacks, changes nothing. Otherwise the class is
// remembered before it is loaded.
void frmStudy::chooseClass(QChar element)
{
    if (element == m_class ||
        std::find(m_classes.begin(), m_classes.end(), element) == m_classes.end())
        return;
    m_records.rememberClass(element);
    loadClass(element);
}

// A new scheduler replaces the old one, so the session, its counts and its current question all
// start afresh. Its random draws come from m_random, which the lambda reads through this window.
void frmStudy::loadClass(QChar element)
{
    m_class = element;
    m_pool = progress::poolKeyFor(m_database.get(), QString(element));
    pool::ClassQuestions questions = pool::questionsOf(*m_database, element);
    m_rows = std::move(questions.rows);
    m_liveQuestions = questions.numbers;
    // Scheduler indexes follow the order of `questions.numbers`. showQuestion and showVerdict look
    // up m_rows by those same indexes, so both lists must come from the same ClassQuestions.
    m_scheduler = std::make_unique<study::Scheduler>(questions.numbers, m_clock,
                                                     [this] { return m_random.nextSingle(); });
    // What was learned on an earlier edition of the pool counts for its questions here, in
    // the schedule and in the pass chance alike.
    const std::vector<progress::Store::PoolAnswer> answers =
        progress::carriedAnswersOf(m_pool, *m_database, [this](const progress::PoolKey& pool) {
            return m_records.answersOf(pool);
        });
    // The parameters are set before the carried answers are replayed. The fit request comes only
    // after the replay, so the learner it is handed holds every carried answer.
    if (m_fits)
        m_scheduler->setParameters(m_fits->fitOf(element).parameters);
    // Each carried answer goes through applyAnswer, which ignores numbers of other classes.
    for (const progress::Store::PoolAnswer& answer : answers)
        m_scheduler->applyAnswer(answer.question, answer.correct, answer.answeredAtMs);
    if (m_fits)
        m_fits->request(element, m_scheduler->learner());
    m_scheduler->setRetention(m_records.retention());
    // The pace is worked out after the replay, so that questions answered before count as seen
    // rather than new.
    applyExamPace();
    // The baseline is cleared first, so this first estimate carries no "when this session began"
    // part. That estimate then becomes the baseline that later answers are compared with.
    m_passChanceAtStart.reset();
    updatePassChance();
    m_passChanceAtStart = m_passChance;

    {
        // Selects the loaded class in the combo box without sending its signals.
        const QSignalBlocker quiet(m_classChoice);
        m_classChoice->setCurrentIndex(m_classChoice->findData(QVariant(QString(element))));
    }
    window::setCaption(this, caption(element, m_database->poolOf(element)));
    if (const std::optional<progress::Fault>& unusable = m_records.unusable()) {
        m_notice->setText(memoryNotice(*unusable));
        m_notice->show();
    }
    rebuildSubelements();
    QStringList remembered;
    // Only remembered subelements that this class has are kept. A remembered subelement the class
    // lacks is dropped, and if none remain the session stays over the whole class.
    for (const QString& subelement : m_records.subelementsOf(element)) {
        if (m_scheduler->subelements().contains(subelement))
            remembered << subelement;
    }
    // The scheduler starts on the whole class; a choice kept from before narrows it.
    if (!remembered.isEmpty())
        m_scheduler->startSession(remembered);
    showSubelementChoice();
    // The notice shows only when periodNotice has something to say about the pool for today's
    // date.
    const std::optional<QString> period =
        pool::periodNotice(m_database->poolOf(element), m_clock().date());
    m_periodNotice->setText(period.value_or(QString()));
    m_periodNotice->setVisible(period.has_value());
    // The class's figures are read while the learner reads the first question.
    m_panel->figure()->forgetPictures();
    m_panel->figure()->readAhead(questions.numbers);
    showNext();
}

// The old buttons are deleted, which takes them off the grid, and questions are counted per
// subelement from their numbers. Buttons fill the grid row by row, five to a row: the eighth
// button (place 7) goes to row 1, column 2.
void frmStudy::rebuildSubelements()
{
    qDeleteAll(m_subelementButtons);
    m_subelementButtons.clear();
    QHash<QString, int> counts;
    for (int i = 0; i < m_scheduler->questionCount(); ++i)
        ++counts[pool::subelementOf(m_scheduler->number(i))];
    constexpr int kColumns = 5;
    auto* grid = static_cast<QGridLayout*>(m_subelementBar->layout());
    for (const QString& subelement : m_scheduler->subelements()) {
        auto* button = new QToolButton(m_subelementBar);
        button->setObjectName(QStringLiteral("studySubelement%1").arg(subelement));
        button->setProperty("subelement", subelement);
        const QString topic = pool::TopicOfQuestion(subelement).value_or(QString());
        const int count = counts.value(subelement);
        // The first line reads, for example, "T1 · 42", and the second holds the topic, which is
        // empty when none is known.
        button->setText(QStringLiteral("%1 · %2\n%3").arg(subelement).arg(count).arg(topic));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        button->setCheckable(true);
        button->setToolTip(QStringLiteral("%1. A click studies only this subelement; "
                                          "Ctrl and a click adds or removes it.")
                               .arg(text::counted(count, u"question", u"questions")));
        const QString questions = text::counted(count, u"question", u"questions");
        button->setAccessibleName(
            topic.isEmpty()
                ? QStringLiteral("Subelement %1, %2").arg(subelement, questions)
                : QStringLiteral("Subelement %1, %2, %3").arg(subelement, topic, questions));
        // The lambda captures the button; the connection ends when the button is deleted by the
        // next rebuild.
        connect(button, &QToolButton::clicked, this, [this, button] { subelementClicked(button); });
        const int place = int(m_subelementButtons.size());
        grid->addWidget(button, place / kColumns, place % kColumns);
        m_subelementButtons.push_back(button);
    }
}

// Only a subelement session starts from its current choice; a list session starts from nothing. A
// Ctrl click toggles the subelement, and a plain click chooses it alone. For a class of T1 to T3
// with T1 and T3 chosen, a Ctrl click on T2 makes three, which clears to the whole class. A Ctrl
// click on the only one chosen empties the choice, which also means the whole class.
void frmStudy::subelementClicked(QToolButton* button)
{
    const QString clicked = button->property("subelement").toString();
    QStringList chosen =
        m_scheduler->sessionNumbers().isEmpty() ? m_scheduler->sessionSubelements() : QStringList();
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        if (chosen.contains(clicked))
            chosen.removeAll(clicked);
        else
            chosen << clicked;
    } else {
        chosen = {clicked};
    }
    // Nothing chosen, or everything, is the whole class.
    if (chosen.size() == m_scheduler->subelements().size())
        chosen.clear();
    // The choice is put back into the class's order, whatever order the clicks came in.
    QStringList ordered;
    for (const QString& subelement : m_scheduler->subelements()) {
        if (chosen.contains(subelement))
            ordered << subelement;
    }
    chooseSubelements(ordered);
}

// A session over the whole class holds every subelement, which is what the size test checks. In
// that case "All" is checked and no single button is. A narrowed choice checks its own buttons,
// and a list session checks none and shows its title instead.
void frmStudy::showSubelementChoice()
{
    const bool list = !m_scheduler->sessionNumbers().isEmpty();
    const QStringList& chosen = m_scheduler->sessionSubelements();
    const bool whole = !list && chosen.size() == m_scheduler->subelements().size();
    {
        const QSignalBlocker quiet(m_allSubelements);
        m_allSubelements->setChecked(whole);
    }
    for (QToolButton* button : m_subelementButtons) {
        const QSignalBlocker quiet(button);
        button->setChecked(!list && !whole &&
                           chosen.contains(button->property("subelement").toString()));
    }
    m_sessionTitle->setVisible(list);
}

void frmStudy::chooseSubelements(const QStringList& subelements)
{
    // The choice is remembered even when it is empty, meaning the whole class.
    m_records.rememberSubelements(m_class, subelements);
    // The session goes on: its counts stay, and the next questions come from the choice.
    m_scheduler->chooseSubelements(subelements);
    showSubelementChoice();
    // When an answered question is still on screen, its verdict stays until Next is pressed and
    // only the counts are refreshed. Otherwise showNext asks again; an unanswered current question
    // remains the one to ask.
    if (m_scheduler->current() && m_scheduler->isCurrentAnswered() &&
        m_pages->currentWidget() == m_questionPage) {
        updateStatus();
        return;
    }
    showNext();
}

// The class is taken from the first number, and numbers of other classes are dropped by
// startSessionOf. A class this database lacks ends the call. Switching class runs loadClass, whose
// session is at once replaced by the list session.
void frmStudy::studyQuestions(const QStringList& numbers, const QString& title)
{
    if (numbers.isEmpty())
        return;
    const QChar element = pool::elementOf(numbers.front());
    if (std::find(m_classes.begin(), m_classes.end(), element) == m_classes.end())
        return;
    if (element != m_class) {
        m_records.rememberClass(element);
        loadClass(element);
    }
    m_scheduler->startSessionOf(numbers);
    // The title is set before showSubelementChoice makes the title label visible.
    m_sessionTitle->setText(title);
    m_sessionTitle->setAccessibleName(title);
    showSubelementChoice();
    showNext();
    fitContents();
}

void frmStudy::showNext()
{
    if (const std::optional<int> index = m_scheduler->next())
        showQuestion(*index);
    else
        showEmptyQueue();
    updateStatus();
}

// The question's row is looked up by the scheduler's index. For the spoken heading, 4 answered
// with 10 due and 5 new left reads "Question 5 of 20".
void frmStudy::showQuestion(int index)
{
    const pool::Question question =
        pool::questionAt(m_database->pool(), m_rows.at(std::size_t(index)));
    m_pages->setCurrentWidget(m_questionPage);
    m_panel->showQuestion(question);
    m_state->setText(reasonText(*m_scheduler, index));
    const study::Scheduler::SessionCounts counts = m_scheduler->sessionCounts();
    m_panel->describeQuestion(
        QStringLiteral("Question %1 of %2")
            .arg(counts.answered + 1)
            .arg(counts.answered + 1 + counts.dueLeft + counts.newLeft),
        QStringLiteral("%1. Keys 1 to 4 or A to D answer.").arg(m_state->text()));
    // The keyboard moves to the question before the verdict and the Next button that had it
    // are hidden and disabled, so that it never passes through another control on the way.
    m_panel->focusQuestion();
    // The previous verdict, hint and explanation are cleared and hidden, and Next and Space are
    // disabled until the new question is answered.
    m_verdict->clear();
    m_verdict->setAccessibleName(QString());
    m_verdict->setAccessibleDescription(QString());
    m_verdict->hide();
    m_hint->clear();
    m_hint->hide();
    m_explanation->clear();
    m_explanation->hide();
    m_next->setEnabled(false);
    m_spaceNext->setEnabled(false);
    fitContents();
}

// The guards ignore answers outside 1 to 4, answers given while another page is shown, and a
// second answer to the same question. The box is read before the answer, so moveText can compare
// it with the box afterwards. The answer goes into the scheduler first, and is then recorded with
// the clock's time in UTC.
void frmStudy::choose(int answer)
{
    if (!m_scheduler || answer < 1 || answer > 4 || m_pages->currentWidget() != m_questionPage)
        return;
    const std::optional<int> index = m_scheduler->current();
    if (!index || m_scheduler->isCurrentAnswered())
        return;
    const int before = m_scheduler->box(*index);
    // The given answer and the panel's correct answer are both counted from 1.
    const bool correct = answer == m_panel->correctAnswer();
    m_scheduler->answer(correct);
    const QDateTime answeredAt = m_clock().toUTC();
    m_records.record(
        {m_pool, m_scheduler->number(*index), correct, answeredAt, progress::AnswerSource::Study});
    // The pass chance is worked out again after each answer, so the status line follows the
    // session.
    updatePassChance();
    m_state->setText(moveText(*m_scheduler, *index, before));
    showVerdict(answer);
}

// The question's number is read from its pool row, and the hint and explanation are found by it.
// The explanation always shows, with kNoExplanation when the pool has none, while the hint shows
// only when there is one.
void frmStudy::showVerdict(int given)
{
    m_panel->judge(given);
    const bool correct = given == m_panel->correctAnswer();
    m_verdict->setText(correct ? QStringLiteral("Correct") : QStringLiteral("Wrong"));
    window::setTextColour(m_verdict, window::verdictColour(correct));
    m_verdict->show();
    const QString number =
        m_database->pool().value(m_rows.at(std::size_t(*m_scheduler->current())),
                                 m_database->pool().columnIndex(pool::schema::numberField));
    const QString hint = study::hintOf(*m_database, number);
    window::setWrappedText(m_hint, hint);
    m_hint->setVisible(!hint.isEmpty());
    const QString explanation = pool::currentExplanation(*m_database, number);
    window::setWrappedText(m_explanation,
                           explanation.isEmpty() ? pool::kNoExplanation : explanation);
    m_explanation->show();
    m_next->setEnabled(true);
    m_spaceNext->setEnabled(true);
    // Read out as a sighted learner sees it: the verdict, the right answer marked green, then
    // why it is right.
    const QString right = m_panel->correctAnswerText();
    // The verdict's accessible name adds the right answer's text, when the panel gives one, to
    // "Correct" or "Wrong".
    m_verdict->setAccessibleName(
        right.isEmpty()
            ? m_verdict->text()
            : QStringLiteral("%1. The right answer is: %2").arg(m_verdict->text(), right));
    // The description reads the explanation, or else the hint, then the move text, then how to go
    // on. The keyboard comes to the verdict last, so everything here is set before it is read out.
    QStringList after;
    if (!explanation.isEmpty())
        after << explanation;
    else if (!hint.isEmpty())
        after << hint;
    after << m_state->text() + u'.' << QStringLiteral("Enter or Space: next question.");
    m_verdict->setAccessibleDescription(after.join(u' '));
    m_verdict->setFocus();
    updateStatus();
    fitContents();
}

// The guards apply alike to the Next button, Enter and Space, which move on only after an answer
// while the question page is shown.
void frmStudy::nextQuestion()
{
    if (!m_scheduler || !m_scheduler->isCurrentAnswered() ||
        m_pages->currentWidget() != m_questionPage)
        return;
    showNext();
}

// Works once per session. The flag lets next() go on past the due and new questions to those not
// due yet.
void frmStudy::goOnNotDue()
{
    if (!m_scheduler || m_scheduler->includesNotDue())
        return;
    m_scheduler->includeNotDue();
    showNext();
}

// "Go on" is offered only when not-due questions remain and the session is not already going
// through them. "Back" is offered only when a list session has ended. The keyboard goes to the
// first of these shown, or else to the text, so something is read out.
void frmStudy::showEmptyQueue()
{
    m_emptyText->setText(m_scheduler->emptyQueueText());
    m_emptyText->setAccessibleName(m_emptyText->text());
    const bool canGoOn = !m_scheduler->includesNotDue() && m_scheduler->hasNotDue();
    m_goOn->setVisible(canGoOn);
    // A list that has ended leads back to the class's own session.
    const bool list = !m_scheduler->sessionNumbers().isEmpty();
    m_backToDue->setVisible(list);
    if (list) {
        int due = 0;
        // The due count runs over the whole class at this moment, not over the ended list. For
        // example, 7 due reads "Go on with the 7 due questions".
        const qint64 now = m_clock().toMSecsSinceEpoch();
        for (int q = 0; q < m_scheduler->questionCount(); ++q)
            due += m_scheduler->isDue(q, now) ? 1 : 0;
        m_backToDue->setText(due > 0
                                 ? QStringLiteral("&Go on with the %1")
                                       .arg(text::counted(due, u"due question", u"due questions"))
                                 : QStringLiteral("&Go on with the class"));
        m_backToDue->setAccessibleName(m_backToDue->text().remove(u'&'));
    }
    m_pages->setCurrentWidget(m_emptyPage);
    if (canGoOn)
        m_goOn->setFocus();
    else if (list)
        m_backToDue->setFocus();
    else
        m_emptyText->setFocus();
    fitContents();
}

// Answers given in other windows come here. Answers from another pool edition are ignored. The
// current question and its verdict are left as they are; only the learner's states, the pass
// chance and the counts follow the answer.
void frmStudy::takeAnswer(const progress::AnswerRecord& answer)
{
    if (!m_scheduler || !(answer.pool == m_pool))
        return;
    m_scheduler->applyAnswer(answer.question, answer.correct,
                             answer.answeredAt.toMSecsSinceEpoch());
    updatePassChance();
    // An answer given elsewhere may bring a question due again.
    if (m_pages->currentWidget() == m_emptyPage)
        showNext();
    else
        updateStatus();
}

// The status line reports the session, while both bars cover the whole class.
void frmStudy::updateStatus()
{
    const study::Scheduler::SessionCounts counts = m_scheduler->sessionCounts();
    m_session->setText(QStringLiteral("This session: %1 answered, %2 right. Left: %3 due, %4 new.")
                           .arg(counts.answered)
                           .arg(counts.right)
                           .arg(counts.dueLeft)
                           .arg(counts.newLeft));
    m_session->setAccessibleName(m_session->text());
    const study::Scheduler::Totals totals = m_scheduler->classTotals();
    const QString name = pool::elementName(m_class);
    for (QProgressBar* bar : {m_seen, m_wellKnown}) {
        // The floor of 1 keeps a class with no questions from a 0-to-0 range, which QProgressBar
        // draws as a busy indicator.
        bar->setRange(0, std::max(totals.questions, 1));
        bar->setValue(bar == m_seen ? totals.seen : totals.wellKnown);
    }
    m_seen->setAccessibleName(QStringLiteral("%1 questions seen: %2 of %3")
                                  .arg(name)
                                  .arg(totals.seen)
                                  .arg(totals.questions));
    m_wellKnown->setAccessibleName(QStringLiteral("%1 questions learned: %2 of %3")
                                       .arg(name)
                                       .arg(totals.wellKnown)
                                       .arg(totals.questions));
}

// The estimate is taken for the clock's time and UTC offset, with no draws. No estimate gives
// noEstimateText, and the groups button is then disabled.
void frmStudy::updatePassChance()
{
    // No range here: the window follows every answer, and the Progress window shows it.
    const QDateTime now = m_clock();
    progress::EstimateRequest request;
    request.nowMs = now.toMSecsSinceEpoch();
    request.utcOffsetSeconds = now.offsetFromUtc();
    request.draws = 0;
    m_passChance = progress::estimatePass(m_scheduler->learner(), request);
    QString text;
    if (!m_passChance) {
        text = progress::noEstimateText();
    } else {
        text = progress::passChanceText(*m_passChance, pool::elementName(m_class) +
                                                           QStringLiteral(" pass chance today"));
        // How the session moved it, on the first line.
        if (m_passChanceAtStart) {
            // The percentages are compared as their texts. If both read 72%, " (as when this
            // session began)" is added; if the start read 68%, " (68% when this session began)" is
            // added. The part goes before the first line break, or at the end when there is none.
            const QString before = progress::percentText(m_passChanceAtStart->passChance());
            const QString shown = before == progress::percentText(m_passChance->passChance())
                                      ? QStringLiteral(" (as when this session began)")
                                      : QStringLiteral(" (%1 when this session began)").arg(before);
            const qsizetype lineEnd = text.indexOf(u'\n');
            text.insert(lineEnd < 0 ? text.size() : lineEnd, shown);
        }
    }
    m_passChanceLabel->setText(text);
    m_passChanceLabel->setAccessibleName(text);
    // The button names the groups, so that the pass chance keeps to its lines.
    const QStringList groups = m_passChance ? m_passChance->studyNext() : QStringList();
    m_weakGroups->setText(
        groups.isEmpty()
            ? QStringLiteral("Study the next &groups")
            : QStringLiteral("Study the next &groups: %1").arg(groups.join(QStringLiteral(", "))));
    m_weakGroups->setAccessibleName(m_weakGroups->text().remove(u'&'));
    m_weakGroups->setEnabled(!groups.isEmpty());
}

void frmStudy::studyWeakGroups()
{
    // Runs only with an estimate that names groups. The questions picked are those still to learn
    // in the groups the estimate names, studied as a list session under the estimate's title.
    if (m_passChance && !m_passChance->studyNext().isEmpty())
        studyQuestions(progress::questionsToStudyNext(*m_passChance, m_scheduler->learner()),
                       progress::studyNextTitle(*m_passChance));
}

// Only ever makes the window taller. A layout with wrapped text gives its height for the current
// width. A window that is already tall enough stays as it is.
void frmStudy::fitContents()
{
    QLayout* outer = layout();
    outer->activate();
    const int needed = outer->hasHeightForWidth() ? outer->totalHeightForWidth(width())
                                                  : outer->totalSizeHint().height();
    if (needed <= height())
        return;
    const QRect room = window::clientRoom(this);
    // The new height is capped by the screen's room, but never set below the current height. For
    // example, needing 900 with 800 of room and a height of 700 gives 800. Empty room means the
    // needed height is used as it is.
    resize(width(), room.isEmpty() ? needed : std::min(needed, std::max(room.height(), height())));
    // Grown, the window stays within its screen, however much a text needs.
    window::keepOnScreen(this);
}
