// SPDX-License-Identifier: GPL-3.0-or-later
#include "progresswindow.h"

#include "carryover.h"
#include "faultteller.h"
#include "learnerfits.h"
#include "pool/database.h"
#include "pool/explanation.h"
#include "pool/question.h"
#include "pool/questionnumber.h"
#include "recorder.h"
#include "text/text.h"
#include "transfer.h"
#include "window/dialogs.h"
#include "window/labels.h"
#include "window/secondarywindow.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace {

using window::named;

// A pool's name in the list of pools: whole in its tool tip.
constexpr qsizetype kLongestPoolName = 80;
// A text of the question database in a table cell: whole in its tool tip.
constexpr qsizetype kLongestCellText = 200;
// The size handed to window::placeAtDesignedSize as the last step of createControls.
const QSize kDesignSize(920, 720);
// A chart's least height: the window stays within a screen 600 pixels high.
constexpr int kChartHeight = 220;

// Builds a table with one column per header and no rows yet; callers size it with setRowCount and
// fill it with setRow. Cells cannot be edited, and a click selects one whole row. The vertical
// header is hidden, each row is the font's line height plus 8 pixels, and the last column
// stretches to the table's width.
QTableWidget* readOnlyTable(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* table = named(new QTableWidget(0, int(headers.size()), parent), name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Puts one new item per text into the row, from column 0 on; the row must already exist
// (setRowCount first). Columns past the end of `cells` are left as they were, and the table owns
// each item it is given.
void setRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// A cell of a text read from the question database: cut when long, whole in its tool tip.
QTableWidgetItem* textCell(const QString& text)
{
    // Long texts are cut to kLongestCellText characters in the cell; the tool tip always carries
    // the whole text.
    auto* cell = new QTableWidgetItem(text::elided(text, kLongestCellText));
    cell->setToolTip(window::plainToolTip(text));
    return cell;
}

// Every chart of the window is drawn antialiased and is never lower than kChartHeight.
QChartView* chartView(QWidget* parent, const char* name)
{
    auto* view = named(new QChartView(parent), name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(kChartHeight);
    return view;
}

} // namespace

// A window of its own that deletes itself when closed. The controls must exist before reload fills
// them from the store, so createControls runs first.
frmProgress::frmProgress(window::Dialogs& dialogs, progress::Recorder& recorder,
                         progress::FaultTeller& faults,
                         std::shared_ptr<const pool::Database> database, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_dialogs(dialogs)
    , m_recorder(recorder)
    , m_faults(faults)
    , m_database(std::move(database))
{
    setObjectName(QStringLiteral("frmProgress"));
    window::setCaption(this, QStringLiteral("Progress"));
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    reload();
}

frmProgress::~frmProgress() = default;

void frmProgress::createControls()
{
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // The `&` in each label's text marks its keyboard shortcut; setBuddy below sends that
    // shortcut's focus to the control beside the label.
    QLabel* poolLabel = window::plainLabel(this, "progressPoolLabel", QStringLiteral("&Pool:"));
    m_poolChoice = named(new QComboBox(this), "progressPool");
    m_poolChoice->setAccessibleName(QStringLiteral("Pool"));
    // Sized for a usual name, not for the longest one a file may hold.
    m_poolChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // At least 24 characters wide, whatever the names in the list.
    m_poolChoice->setMinimumContentsLength(24);
    poolLabel->setBuddy(m_poolChoice);
    QLabel* classLabel = window::plainLabel(this, "progressClassLabel", QStringLiteral("C&lass:"));
    m_classChoice = named(new QComboBox(this), "progressClass");
    m_classChoice->setAccessibleName(QStringLiteral("Class"));
    classLabel->setBuddy(m_classChoice);
    m_summary = window::plainLabel(this, "progressSummary");
    top->addWidget(poolLabel);
    top->addWidget(m_poolChoice, 1);
    top->addWidget(classLabel);
    top->addWidget(m_classChoice);
    top->addWidget(m_summary, 1);
    outer->addLayout(top);
    // Shown only when a pool in use took the place of an earlier edition.
    m_carryOver = window::plainLabel(this, "progressCarryOver");
    m_carryOver->setWordWrap(true);
    // Tab focus lets a keyboard or screen reader user reach a label's text; the pass chance,
    // study-next and plan labels below do the same.
    m_carryOver->setFocusPolicy(Qt::TabFocus);
    m_carryOver->hide();
    outer->addWidget(m_carryOver);

    // The pass chance and what goes with it scroll on a low screen, so that the figures and
    // the buttons below always show. (The figures stay outside: a scroll area would lay the
    // charts out again and again as the window first shows.)
    auto* scroll = named(new QScrollArea(this), "progressScroll");
    scroll->setAccessibleName(QStringLiteral("Pass chance"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With Maximum, the scroll area takes no more height than its content asks for, and the tabs,
    // stretched below, take the rest.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* content = named(new QWidget(scroll), "progressContent");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    m_passChance = window::plainLabel(content, "progressPassChance");
    m_passChance->setWordWrap(true);
    m_passChance->setFocusPolicy(Qt::TabFocus);
    // The pass chance is set 1.5 times the label's usual point size, and bold.
    QFont large = m_passChance->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    m_passChance->setFont(large);
    m_passChance->setToolTip(
        QStringLiteral("How likely you are to pass the class's exam today, from your answers in "
                       "every window. The range says how sure that is."));
    layout->addWidget(m_passChance);
    m_studyNext = window::wrappedLabel(content, "progressStudyNext");
    m_studyNext->setFocusPolicy(Qt::TabFocus);
    m_studyNext->setToolTip(QStringLiteral("The groups whose questions raise your expected score "
                                           "most for each question you learn"));
    // Shown only when showPassChance has study-next text to show beside it.
    m_studyNextGroups = named(new QPushButton(QStringLiteral("Study the &next groups"), content),
                              "progressStudyNextGroups");
    m_studyNextGroups->setAccessibleName(QStringLiteral("Study the next groups"));
    m_studyNextGroups->setAccessibleDescription(
        QStringLiteral("Starts a study session over the questions still to learn of the groups "
                       "named to study next"));
    auto* nextRow = new QHBoxLayout;
    nextRow->addWidget(m_studyNext, 1);
    nextRow->addWidget(m_studyNextGroups, 0, Qt::AlignTop);
    layout->addLayout(nextRow);

    // The whole row is shown only when there is a pass estimate; showExamDate decides.
    m_examDateRow = named(new QWidget(content), "progressExamDateRow");
    m_examDateRow->setAccessibleName(QStringLiteral("Exam date"));
    auto* dateRow = new QHBoxLayout(m_examDateRow);
    dateRow->setContentsMargins(0, 0, 0, 0);
    // Checked when the class has an exam date kept in the store; unchecking clears the kept date.
    m_examDateSet =
        named(new QCheckBox(QStringLiteral("Exam &date:"), m_examDateRow), "progressExamDateSet");
    m_examDateSet->setAccessibleName(QStringLiteral("Exam date set"));
    m_examDate = named(new QDateEdit(m_examDateRow), "progressExamDate");
    m_examDate->setAccessibleName(QStringLiteral("Exam date"));
    m_examDate->setCalendarPopup(true);
    // Shown as year-month-day, the same form the date is kept in (ISO).
    m_examDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_examDatePlan = window::wrappedLabel(m_examDateRow, "progressExamDatePlan");
    m_examDatePlan->setAccessibleDescription(QStringLiteral("What the exam date leaves to do"));
    m_examDatePlan->setFocusPolicy(Qt::TabFocus);
    dateRow->addWidget(m_examDateSet);
    dateRow->addWidget(m_examDate);
    dateRow->addWidget(m_examDatePlan, 1);
    layout->addWidget(m_examDateRow);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    m_tabs = named(new QTabWidget(this), "progressTabs");
    // The stretch of 1 gives the tabs all the height left over by the rows above and the buttons
    // below.
    outer->addWidget(m_tabs, 1);

    m_scores = chartView(m_tabs, "progressScores");
    m_tabs->addTab(m_scores, QStringLiteral("Exam sc&ores"));
    // One bar a subelement: three elements need more height than the window has.
    auto* sharesArea = named(new QScrollArea(m_tabs), "progressSharesArea");
    sharesArea->setWidgetResizable(true);
    sharesArea->setFrameShape(QFrame::NoFrame);
    m_shares = chartView(sharesArea, "progressShares");
    // showShareChart raises m_shares's minimum height with its number of bars; this area then
    // scrolls instead of squeezing the bars.
    sharesArea->setWidget(m_shares);
    m_tabs->addTab(sharesArea, QStringLiteral("S&ubelements"));

    auto* weak = new QWidget(m_tabs);
    auto* weakLayout = new QVBoxLayout(weak);
    QLabel* weakNote = window::wrappedLabel(weak, "progressWeakNote");
    weakNote->setText(QStringLiteral("Questions whose latest answer was wrong, or that were "
                                     "answered wrongly more often than rightly. Double-click one "
                                     "to study it."));
    // Six columns; showWeakQuestions fills Number and Question through textCell, so long texts are
    // cut and have tool tips.
    m_weakTable = readOnlyTable(weak, "progressWeak",
                                {QStringLiteral("Number"), QStringLiteral("Topic"),
                                 QStringLiteral("Right"), QStringLiteral("Wrong"),
                                 QStringLiteral("Latest answer"), QStringLiteral("Question")});
    m_weakTable->setAccessibleName(QStringLiteral("Weak questions"));
    // The selected question whole, and why its right answer is right.
    m_weakExplanation = window::wrappedLabel(weak, "progressWeakExplanation");
    m_weakExplanation->setAccessibleName(QStringLiteral("Explanation of the selected question"));
    m_weakExplanation->setText(QStringLiteral("Select a question to read why its right answer "
                                              "is right."));
    // Connected below to studyWeak: one study session over the weak questions of a single class.
    m_studyWeak = named(new QPushButton(QStringLiteral("&Study these"), weak), "progressStudyWeak");
    m_studyWeak->setAccessibleDescription(
        QStringLiteral("Starts a study session over the weak questions"));
    // Connected below to studyWeakQuestions, which sends every weak question's number to the quiz
    // window's missed list.
    m_studyThese =
        named(new QPushButton(QStringLiteral("Add to the quiz window's &missed list"), weak),
              "progressStudyThese");
    weakLayout->addWidget(weakNote);
    weakLayout->addWidget(m_weakTable, 1);
    weakLayout->addWidget(m_weakExplanation);
    auto* weakButtons = new QHBoxLayout;
    weakButtons->addWidget(m_studyWeak);
    weakButtons->addWidget(m_studyThese);
    weakButtons->addStretch();
    weakLayout->addLayout(weakButtons);
    m_tabs->addTab(weak, QStringLiteral("&Weak questions"));

    auto* exams = new QWidget(m_tabs);
    auto* examLayout = new QVBoxLayout(exams);
    QLabel* examNote =
        window::plainLabel(exams, "progressExamNote",
                           QStringLiteral("Double-click an exam to look at its review again."));
    m_examTable = readOnlyTable(exams, "progressExams",
                                {QStringLiteral("Date"), QStringLiteral("Element"),
                                 QStringLiteral("Score"), QStringLiteral("Result")});
    m_examTable->setAccessibleName(QStringLiteral("Exam history"));
    examLayout->addWidget(examNote);
    examLayout->addWidget(m_examTable, 1);
    m_tabs->addTab(exams, QStringLiteral("E&xam history"));

    auto* bottom = new QHBoxLayout;
    m_forget =
        named(new QPushButton(QStringLiteral("&Forget progress\u2026"), this), "progressForget");
    auto* close = named(new QPushButton(QStringLiteral("&Close"), this), "progressClose");
    m_export =
        named(new QPushButton(QStringLiteral("Expo&rt Progress\u2026"), this), "progressExport");
    m_import =
        named(new QPushButton(QStringLiteral("&Import Progress\u2026"), this), "progressImport");
    bottom->addWidget(m_forget);
    // Created after the forget button but laid out after import: the row reads Forget, Export,
    // Import, Sync Folder, then Close at the far right.
    m_syncFolder =
        named(new QPushButton(QStringLiteral("S&ync Folder\u2026"), this), "progressSyncFolder");
    bottom->addWidget(m_export);
    bottom->addWidget(m_import);
    bottom->addWidget(m_syncFolder);
    bottom->addStretch(1);
    bottom->addWidget(close);
    outer->addLayout(bottom);

    // activated fires only on the user's choice, not on setCurrentIndex, so choosePool and
    // chooseClass setting the current item themselves does not call them again.
    connect(m_poolChoice, &QComboBox::activated, this, &frmProgress::choosePool);
    connect(m_classChoice, &QComboBox::activated, this, &frmProgress::chooseClass);
    connect(m_studyNextGroups, &QPushButton::clicked, this, &frmProgress::studyNextGroups);
    // clicked carries the check box's new state; the date used is the one the date edit shows now.
    connect(m_examDateSet, &QCheckBox::clicked, this,
            [this](bool set) { setExamDate(set, m_examDate->date()); });
    // dateChanged also fires when code sets the date, which is why showExamDate and setExamDate
    // block this edit's signals while they set it. While the check box is unchecked a changed date
    // is not kept.
    connect(m_examDate, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (m_examDateSet->isChecked())
            setExamDate(true, date);
    });
    connect(m_studyThese, &QPushButton::clicked, this, &frmProgress::studyWeakQuestions);
    connect(m_studyWeak, &QPushButton::clicked, this, &frmProgress::studyWeak);
    connect(m_weakTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { showWeakQuestion(row); });
    // currentCellChanged passes the new current row first; it is -1 when no cell is current, which
    // explainWeakQuestion takes as a cue to clear the explanation.
    connect(m_weakTable, &QTableWidget::currentCellChanged, this,
            [this](int row) { explainWeakQuestion(row); });
    connect(m_examTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { reviewExam(row); });
    connect(m_forget, &QPushButton::clicked, this, &frmProgress::forgetProgress);
    connect(m_export, &QPushButton::clicked, this, &frmProgress::exportProgress);
    connect(m_import, &QPushButton::clicked, this, &frmProgress::importProgress);
    connect(m_syncFolder, &QPushButton::clicked, this, &frmProgress::chooseSyncFolder);
    // Closing deletes the window (WA_DeleteOnClose).
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    window::placeAtDesignedSize(this, kDesignSize);
}

// Reads the whole history from the store, adds answers carried over from earlier editions of the
// pools in use, rebuilds the pool list and shows its first choice. It runs at construction, after
// forgetting and after an import, so each of these shows what the store holds now.
void frmProgress::reload()
{
    // Emptied first: the lambda below fills m_history only when the store reads without a fault,
    // so a failed read leaves an empty history behind, not the one shown before.
    m_history = {};
    const std::optional<progress::Fault> fault =
        m_recorder.withStore([this](progress::Store& store) -> std::optional<progress::Fault> {
            auto read = store.history();
            if (auto* failed = std::get_if<progress::Fault>(&read))
                return *failed;
            m_history = std::move(std::get<progress::History>(read));
            return std::nullopt;
        });
    // The fault is reported, and the window goes on with whatever history it has.
    if (fault)
        m_faults.tell(*fault);
    QStringList carried;
    if (m_database) {
        // Only with a question database are there pools in use to carry earlier answers into, or
        // carry-overs to name.
        m_history = progress::withCarriedAnswers(std::move(m_history), *m_database);
        for (const progress::CarryOver& carryOver : progress::carryOversOf(*m_database))
            carried << progress::carryOverText(carryOver);
    }
    // One line per carry-over; the label is hidden when there are none.
    m_carryOver->setText(carried.join(u'\n'));
    m_carryOver->setVisible(!carried.isEmpty());
    const std::vector<progress::PoolKey> inUse =
        m_database ? progress::poolsInUse(*m_database) : std::vector<progress::PoolKey>();
    // The rest of the window treats choice 0 as the pools in use: weak questions, the pass chance
    // and question texts are offered only while it is chosen.
    m_choices = progress::poolChoices(m_history, inUse);
    m_poolChoice->clear();
    for (const progress::PoolChoice& choice : m_choices) {
        m_poolChoice->addItem(text::elided(choice.name, kLongestPoolName));
        m_poolChoice->setItemData(m_poolChoice->count() - 1, window::plainToolTip(choice.name),
                                  Qt::ToolTipRole);
    }
    // Within choosePool, an empty list of choices fails the range check, so it returns before
    // drawing any figures.
    choosePool(0);
}

// Ignores an index outside the list. Otherwise it shows that choice as current, which reload
// needs, puts its whole name in the tool tip, and redraws every figure for its pools.
void frmProgress::choosePool(int index)
{
    if (index < 0 || index >= int(m_choices.size()))
        return;
    m_poolChoice->setCurrentIndex(index);
    m_poolChoice->setToolTip(window::plainToolTip(m_choices[std::size_t(index)].name));
    // The history's answers and exams are matched against these pools by each record's pool.
    m_pools = m_choices[std::size_t(index)].pools;
    showFigures();
}

// Recomputes the weak questions, exam results, summary, charts and tables for m_pools, then
// rebuilds the class list last; chooseClass leads on to the pass chance, which needs m_pools
// already set.
void frmProgress::showFigures()
{
    // Only the pools in use have their questions in the quiz window.
    const bool inUse = m_poolChoice->currentIndex() == 0;
    m_weak = progress::weakQuestions(m_history, m_pools);
    m_exams = progress::examResults(m_history, m_pools);
    // Counts only answers in the chosen pools: with 10 answers, 7 of them in these pools, the
    // summary begins "7 answers".
    int answered = 0;
    for (const progress::History::Answer& answer : m_history.answers)
        answered += m_pools.contains(answer.pool) ? 1 : 0;
    m_summary->setText(
        QStringList{text::counted(answered, u"answer", u"answers"),
                    text::counted(qint64(m_exams.size()), u"practice exam", u"practice exams"),
                    text::counted(qint64(m_weak.size()), u"weak question", u"weak questions")}
            .join(QStringLiteral(", ")));
    showScoreChart(m_exams);
    showWeakQuestions();
    // Both study buttons need the pools in use (choice 0) and at least one weak question.
    m_studyThese->setEnabled(inUse && !m_weak.empty());
    m_studyWeak->setEnabled(inUse && !m_weak.empty());
    showExamHistory(m_exams);

    // Only classes with answers are offered; the one shown stays when it can.
    const QChar shown = m_class;
    m_classes = progress::classesWithAnswers(m_history, m_pools);
    m_classChoice->clear();
    for (QChar element : m_classes)
        m_classChoice->addItem(progress::elementName(element));
    m_classChoice->setEnabled(!m_classes.empty());
    // Keeps the class shown before when it still has answers: with the list T then G and G shown
    // before, index 1 is chosen. When that class is gone, index 0; an empty list makes index 0 out
    // of range, and chooseClass then shows no class.
    const auto kept = std::find(m_classes.begin(), m_classes.end(), shown);
    chooseClass(kept == m_classes.end() ? 0 : int(kept - m_classes.begin()));
}

// An index outside the list leaves m_class null, which showPassChance and showClassFigures take as
// no class to show.
void frmProgress::chooseClass(int index)
{
    const bool known = index >= 0 && index < int(m_classes.size());
    m_class = known ? m_classes[std::size_t(index)] : QChar();
    if (known)
        m_classChoice->setCurrentIndex(index);
    showClassFigures();
}

// showPassChance must run first: it sets m_estimate and m_learner, which showExamDate, the plan
// and the share chart read.
void frmProgress::showClassFigures()
{
    showPassChance();
    showExamDate();
    std::vector<progress::SubelementShare> shares;
    if (!m_class.isNull()) {
        const bool inUse = m_poolChoice->currentIndex() == 0;
        // For the pools in use, the database's subelements are handed to subelementShares along
        // with the history's.
        const QStringList alsoShow =
            inUse && m_database ? progress::subelementsOf(*m_database) : QStringList();
        for (const progress::SubelementShare& share :
             progress::subelementShares(m_history, m_pools, alsoShow)) {
            // Only the shown class's subelements go into the chart.
            if (pool::elementOf(share.subelement) == m_class)
                shares.push_back(share);
        }
    }
    showShareChart(shares);
}

// `fits` may be null; the window then estimates without a learner fit. A fit that finishes for the
// shown class redraws the class's figures. The connection lasts as long as this window.
void frmProgress::setLearnerFits(progress::LearnerFits* fits)
{
    m_fits = fits;
    if (fits) {
        connect(fits, &progress::LearnerFits::fitted, this, [this](QChar element) {
            if (element == m_class)
                showClassFigures();
        });
    }
}

namespace {
// The date of the class's exam kept in the store; invalid when none is set.
QDate keptExamDate(progress::Recorder& recorder, QChar element)
{
    // A fault, or a setting that is no text, leaves `stored` empty; an empty text, the same as a
    // cleared date, makes an invalid QDate, which means no date is set.
    QString stored;
    recorder.withStore([&](progress::Store& store) -> std::optional<progress::Fault> {
        auto read = store.setting(progress::examDateSetting(element));
        if (auto* value = std::get_if<QString>(&read))
            stored = *value;
        return std::nullopt;
    });
    return QDate::fromString(stored, Qt::ISODate);
}
} // namespace

// Resets the estimate and the learner first, so no earlier class's figures survive when no
// estimate is made. There are three cases: no class; another pool than those in use, or no
// database, where nothing is estimated; or a full estimate with its exam-day lines and what to
// study next.
void frmProgress::showPassChance()
{
    m_estimate.reset();
    m_learner.reset();
    QString chance;
    QStringList next;
    if (m_class.isNull()) {
        chance = progress::noEstimateText();
    } else if (m_poolChoice->currentIndex() != 0 || !m_database) {
        chance = QStringLiteral("%1: the pass chance is estimated for the pools in use only.")
                     .arg(progress::elementName(m_class));
    } else {
        // Counted as the study window counts them: an earlier edition's answers included.
        const progress::PoolKey pool = progress::poolKeyFor(m_database.get(), QString(m_class));
        // carriedAnswersOf gets its answers for a pool key through this function, which scans
        // every loaded answer and keeps those whose pool entry equals the key.
        const std::vector<progress::Store::PoolAnswer> answers =
            progress::carriedAnswersOf(pool, *m_database, [this](const progress::PoolKey& key) {
                std::vector<progress::Store::PoolAnswer> found;
                for (const progress::History::Answer& answer : m_history.answers) {
                    if (m_history.pools.at(std::size_t(answer.pool)) == key)
                        found.push_back({answer.question, answer.correct, answer.answeredAtMs});
                }
                return found;
            });
        // Without fits, a default Fit's parameters and errors are used.
        const memory::Fit fit = m_fits ? m_fits->fitOf(m_class) : memory::Fit{};
        m_learner = progress::learnerOf(pool::questionsOf(*m_database, m_class).numbers, answers,
                                        fit.parameters);
        // When the fit finishes, fitted leads back here through showClassFigures, for the class
        // shown then.
        if (m_fits)
            m_fits->request(m_class, *m_learner);
        // The local UTC offset travels with the time so the estimate can tell where local days
        // begin.
        const QDateTime now = QDateTime::currentDateTime();
        progress::EstimateRequest request;
        request.nowMs = now.toMSecsSinceEpoch();
        request.utcOffsetSeconds = now.offsetFromUtc();
        // Invalid when no exam date is kept; a kept date feeds into the estimate, so setExamDate
        // runs this method again.
        request.examDate = keptExamDate(m_recorder, m_class);
        request.scaleError = fit.scaleError;
        request.guessError = fit.guessError;
        m_estimate = progress::estimatePass(*m_learner, request);
        if (!m_estimate) {
            chance = QStringLiteral("%1: %2").arg(progress::elementName(m_class),
                                                  progress::noEstimateText());
        } else {
            chance =
                QStringLiteral("%1 \u2013 %2")
                    .arg(progress::elementName(m_class), progress::passChanceText(*m_estimate));
            for (const QString& line : progress::examDayLines(*m_estimate))
                chance += u'\n' + line;
            // The first study-next line comes before the details, and only when it is not empty. A
            // group with no known topic is named by an empty topic.
            if (const QString first = progress::studyNextText(*m_estimate); !first.isEmpty())
                next << first;
            next << progress::studyNextDetails(*m_estimate, [this](const QString& group) {
                return pool::TopicOfQuestion(group).value_or(QString());
            });
        }
    }
    // The accessible name carries the same text, so a screen reader reads the whole estimate.
    m_passChance->setText(chance);
    m_passChance->setAccessibleName(chance);
    const QString nextText = next.join(u'\n');
    window::setWrappedText(m_studyNext, nextText);
    m_studyNext->setAccessibleName(nextText);
    // The text and its button show or hide together: with no study-next text there is nothing for
    // the button to study.
    m_studyNext->setVisible(!nextText.isEmpty());
    m_studyNextGroups->setVisible(!nextText.isEmpty());
}

// Shows the kept exam date for the class, or, with none kept, an unchecked box and today plus 28
// days as a date to pick. Signals are blocked so that showing the date does not run setExamDate,
// which would write it back to the store.
void frmProgress::showExamDate()
{
    m_examDateRow->setVisible(m_estimate.has_value());
    if (!m_estimate)
        return;
    const QDate date = keptExamDate(m_recorder, m_class);
    const QSignalBlocker quietSet(m_examDateSet);
    const QSignalBlocker quietDate(m_examDate);
    m_examDateSet->setChecked(date.isValid());
    m_examDate->setDate(date.isValid() ? date : QDate::currentDate().addDays(28));
    showExamDatePlan();
}

// Does nothing with no class, or when asked to set an invalid date. A set date is kept as ISO
// text; unsetting keeps an empty text, which keptExamDate reads as no date. The controls are
// brought in line with signals blocked, then the pass chance and the plan are redrawn with the new
// date.
void frmProgress::setExamDate(bool set, QDate date)
{
    if (m_class.isNull() || (set && !date.isValid()))
        return;
    m_recorder.keepSetting(progress::examDateSetting(m_class),
                           set ? date.toString(Qt::ISODate) : QString());
    const QSignalBlocker quietSet(m_examDateSet);
    const QSignalBlocker quietDate(m_examDate);
    m_examDateSet->setChecked(set);
    if (set)
        m_examDate->setDate(date);
    showPassChance();
    showExamDatePlan();
}

// The date edit can be changed only while the box is checked. The plan needs an estimate, a
// learner and a checked box; otherwise the label is emptied.
void frmProgress::showExamDatePlan()
{
    m_examDate->setEnabled(m_examDateSet->isChecked());
    QString text;
    if (m_estimate && m_learner && m_examDateSet->isChecked()) {
        // Questions the learner has never seen; a learner with 411 questions and 300 seen gives
        // 111.
        int unseen = 0;
        for (int q = 0; q < m_learner->questionCount(); ++q)
            unseen += m_learner->question(q).isNew() ? 1 : 0;
        const pool::PoolPeriod* period = m_database ? m_database->poolOf(m_class) : nullptr;
        // With no pool period for the class, validTo stays invalid.
        const QDate validTo = period ? period->validTo : QDate();
        text = progress::examDateText(
            progress::examDatePlan(QDate::currentDate(), m_examDate->date(), unseen, validTo),
            unseen, validTo);
    }
    window::setWrappedText(m_examDatePlan, text);
    m_examDatePlan->setAccessibleName(text);
}

// Builds a new chart every time, titled to say when there are no exams. Exams are numbered per
// class, from 1 in the order of `results`, with one line of scores and one dashed pass line for
// each class.
void frmProgress::showScoreChart(const std::vector<progress::ExamResult>& results)
{
    auto* chart = new QChart;
    chart->setTitle(results.empty() ? QStringLiteral("Practice exam scores: no exams yet")
                                    : QStringLiteral("Practice exam scores, by exam"));
    m_scores->setChart(chart);
    if (results.empty())
        return;
    // Grouped by the class's rank, so the std::map puts the series in rank order. `longest` is the
    // most exams any one class has; `most` is the largest question count.
    std::map<int, std::vector<const progress::ExamResult*>> byElement;
    std::size_t longest = 0;
    int most = 0;
    for (const progress::ExamResult& result : results) {
        auto& exams = byElement[pool::elementRank(result.element)];
        exams.push_back(&result);
        longest = std::max(longest, exams.size());
        most = std::max(most, result.questionCount);
    }
    auto* number = new QValueAxis;
    // With 12 exams of one class and 3 of another, longest is 12: the axis runs from 0.5 to 12.5
    // and the ticks fall every ceil(12 / 10) = 2 exams, starting at 1.
    number->setRange(0.5, double(longest) + 0.5);
    number->setLabelFormat(QStringLiteral("%d"));
    number->setTickType(QValueAxis::TicksDynamic);
    number->setTickAnchor(1);
    number->setTickInterval(std::max(1.0, std::ceil(double(longest) / 10.0)));
    number->setTitleText(QStringLiteral("Practice exam"));
    auto* score = new QValueAxis;
    // The score axis ends at the largest question count, so a full score reaches the top; with 35
    // questions the ticks fall at 0, 5, …, 35.
    score->setRange(0, most);
    score->setLabelFormat(QStringLiteral("%d"));
    score->setTickType(QValueAxis::TicksDynamic);
    score->setTickAnchor(0);
    score->setTickInterval(5);
    score->setTitleText(QStringLiteral("Questions right"));
    chart->addAxis(number, Qt::AlignBottom);
    chart->addAxis(score, Qt::AlignLeft);
    // Pass lines of the same height (Technician and General both ask 26 of 35) each show,
    // drawn in their class's colour and a dash of their own.
    const std::array<Qt::PenStyle, 3> dashes = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
    // Cycles through the three dashes: a fourth class would take the first dash again.
    std::size_t dash = 0;
    QStringList described;
    for (const auto& [rank, exams] : byElement) {
        const QString name = progress::elementName(exams.front()->element);
        auto* scores = new QLineSeries;
        scores->setName(name);
        scores->setPointsVisible(true);
        QStringList tips;
        for (std::size_t i = 0; i < exams.size(); ++i) {
            const progress::ExamResult& exam = *exams[i];
            scores->append(double(i + 1), exam.score);
            tips << QStringLiteral("%1 exam %2, %3: %4 of %5, %6")
                        .arg(name)
                        .arg(i + 1)
                        .arg(progress::localTimeText(exam.finishedAtMs))
                        .arg(exam.score)
                        .arg(exam.questionCount)
                        .arg(exam.passed ? QStringLiteral("passed") : QStringLiteral("not passed"));
        }
        // The hovered point's x is the exam number: a hover at x = 2.9 rounds to 3 and shows
        // tips[2]. Any other x, or leaving the line, hides the tool tip. The tips are captured
        // with the lambda, and the connection ends with m_scores.
        connect(scores, &QLineSeries::hovered, m_scores, [tips](const QPointF& point, bool over) {
            const qsizetype at = qRound(point.x()) - 1;
            if (over && at >= 0 && at < tips.size())
                QToolTip::showText(QCursor::pos(), tips[at]);
            else
                QToolTip::hideText();
        });
        // Each class's latest exam goes into the chart's accessible description.
        described << tips.back();
        auto* passLine = new QLineSeries;
        // The pass mark is the class's latest exam's, drawn across the whole width of the axis.
        const int passMark = exams.back()->passMark;
        passLine->setName(QStringLiteral("%1 pass mark (%2)").arg(name).arg(passMark));
        passLine->append(0.5, passMark);
        passLine->append(double(longest) + 0.5, passMark);
        // Each series is added to the chart before being attached to the axes, as Qt Charts
        // requires.
        for (QLineSeries* series : {scores, passLine}) {
            chart->addSeries(series);
            series->attachAxis(number);
            series->attachAxis(score);
        }
        // Read after addSeries, once the chart has given the scores their colour, so each pass
        // line matches its class.
        QPen dashed = passLine->pen();
        dashed.setColor(scores->color());
        dashed.setStyle(dashes[dash++ % dashes.size()]);
        passLine->setPen(dashed);
    }
    m_scores->setAccessibleDescription(QStringLiteral("Latest: %1").arg(described.join(u';')));
}

// One horizontal bar per subelement of the shown class, showing its percentage of right answers.
// The chart is 110 pixels plus 26 per bar high, at least kChartHeight: 10 subelements give 370.
// With no shares it shows only the title.
void frmProgress::showShareChart(const std::vector<progress::SubelementShare>& shares)
{
    auto* chart = new QChart;
    chart->setTitle(shares.empty()
                        ? QStringLiteral("Right answers per subelement: none yet")
                        : QStringLiteral("%1: right answers per subelement, in percent (answers, "
                                         "and expected exam points of the subelement's)")
                              .arg(progress::elementName(m_class)));
    chart->legend()->hide();
    m_shares->setChart(chart);
    // Room for each bar and its label.
    constexpr int kBarHeight = 26;
    m_shares->setMinimumHeight(std::max(kChartHeight, 110 + kBarHeight * int(shares.size())));
    if (shares.empty())
        return;
    // Each subelement's expected exam points: the sum of its groups' chances.
    std::map<QString, std::pair<double, int>> points;
    if (m_estimate) {
        for (const memory::GroupOutlook& group : m_estimate->today.groups) {
            auto& [expected, groups] = points[pool::subelementOf(group.group)];
            expected += group.chance;
            groups += 1;
        }
    }
    auto* set = new QBarSet(QStringLiteral("Right answers"));
    set->setColor(QColor(0x8c, 0xb8, 0xe6));
    set->setLabelColor(Qt::black);
    QStringList categories;
    // The bars run from top to bottom in the pools' order.
    for (auto share = shares.rbegin(); share != shares.rend(); ++share) {
        // 7 right of 9 answers gives 77.8; no answers gives 0 rather than a division by zero.
        set->append(share->answered == 0 ? 0.0 : 100.0 * share->right / share->answered);
        QString category = share->subelement;
        if (const std::optional<QString> topic = pool::TopicOfQuestion(share->subelement))
            category += u' ' + *topic;
        // A subelement with 9 answers and the points above reads "(9 · 1.3 of 2)"; without points,
        // "(9)".
        category += QStringLiteral(" (%1").arg(share->answered);
        const auto found = points.find(share->subelement);
        if (found != points.end())
            category += QStringLiteral(" \u00b7 %1 of %2")
                            .arg(found->second.first, 0, 'f', 1)
                            .arg(found->second.second);
        categories << category + u')';
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    // Each bar is labelled with its value and a percent sign, to 3 significant digits: 77.777…
    // shows as 77.8.
    series->setLabelsFormat(QStringLiteral("@value %"));
    series->setLabelsPrecision(3);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideBase);
    chart->addSeries(series);
    auto* subelements = new QBarCategoryAxis;
    subelements->append(categories);
    // Long subelement names are shown whole instead of being cut.
    subelements->setTruncateLabels(false);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(subelements, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignBottom);
    series->attachAxis(subelements);
    series->attachAxis(percent);
}

// Sets the row count first, then fills each row; the Number and Question cells are then replaced
// by textCell items, cut when long, each with the whole text as its tool tip.
void frmProgress::showWeakQuestions()
{
    m_weakTable->setRowCount(int(m_weak.size()));
    for (int row = 0; row < int(m_weak.size()); ++row) {
        const progress::WeakQuestion& question = m_weak[std::size_t(row)];
        setRow(m_weakTable, row,
               {QString(), question.topic, QString::number(question.right),
                QString::number(question.wrong),
                question.latestWrong ? QStringLiteral("wrong") : QStringLiteral("right")});
        m_weakTable->setItem(row, 0, textCell(question.number));
        m_weakTable->setItem(row, 5, textCell(questionTextOf(question.number)));
    }
    m_weakTable->resizeColumnsToContents();
}

// The question's text from the database in use, looked up by its number; empty with no database,
// with an older pool chosen, or when the number is not found.
QString frmProgress::questionTextOf(const QString& number) const
{
    // An older pool's questions are not in the database in use.
    if (!m_database || m_poolChoice->currentIndex() != 0)
        return {};
    const pool::Table& questions = m_database->pool();
    const qsizetype row =
        questions.findFirst(questions.columnIndex(pool::schema::numberField), number);
    return row < 0 ? QString()
                   : questions.value(row, questions.columnIndex(pool::schema::questionField));
}

// Shows the current weak question in full with its explanation, or pool::kNoExplanation when the
// explanation is empty. A row of -1 clears the label; a question with no text in the database in
// use is named as missing.
void frmProgress::explainWeakQuestion(int row)
{
    if (row < 0 || row >= int(m_weak.size())) {
        m_weakExplanation->clear();
        return;
    }
    const QString& number = m_weak[std::size_t(row)].number;
    const QString question = questionTextOf(number);
    if (question.isEmpty()) {
        window::setWrappedText(
            m_weakExplanation,
            QStringLiteral("%1 is not in the question database in use.").arg(number));
        return;
    }
    const QString explanation = pool::currentExplanation(*m_database, number);
    window::setWrappedText(
        m_weakExplanation,
        QStringLiteral("%1: %2\n\n%3")
            .arg(number, question, explanation.isEmpty() ? pool::kNoExplanation : explanation));
}

void frmProgress::showExamHistory(const std::vector<progress::ExamResult>& results)
{
    // `results` runs from the earliest exam, so each row reads from the end: with 3 results, row 0
    // shows results[2].
    m_examTable->setRowCount(int(results.size()));
    // The latest exam first.
    for (int row = 0; row < int(results.size()); ++row) {
        const progress::ExamResult& result = results[results.size() - 1 - std::size_t(row)];
        setRow(m_examTable, row,
               {progress::localTimeText(result.finishedAtMs), progress::elementName(result.element),
                QStringLiteral("%1 of %2 (pass mark %3)")
                    .arg(result.score)
                    .arg(result.questionCount)
                    .arg(result.passMark),
                result.passed ? QStringLiteral("passed") : QStringLiteral("not passed")});
    }
    m_examTable->resizeColumnsToContents();
}

// Only for the pools in use; the button is disabled otherwise, but the check stands on its own.
// Every weak question goes, whatever its class.
void frmProgress::studyWeakQuestions()
{
    if (m_poolChoice->currentIndex() != 0)
        return;
    QStringList numbers;
    for (const progress::WeakQuestion& question : m_weak)
        numbers << question.number;
    emit missedListRequested(numbers);
}

void frmProgress::showWeakQuestion(int row)
{
    // Double-clicking is ignored unless the pools in use are chosen; the session holds the one
    // question.
    if (m_poolChoice->currentIndex() != 0 || row < 0 || row >= int(m_weak.size()))
        return;
    const QString& number = m_weak[std::size_t(row)].number;
    emit studyRequested({number}, QStringLiteral("Weak question %1").arg(number));
}

void frmProgress::studyWeak()
{
    // Weak questions of other classes than the first's are left out of this session.
    if (m_poolChoice->currentIndex() != 0 || m_weak.empty())
        return;
    // A session is of one class: the class of the first weak question, the others after.
    const QChar element = pool::elementOf(m_weak.front().number);
    QStringList numbers;
    for (const progress::WeakQuestion& question : m_weak) {
        if (pool::elementOf(question.number) == element)
            numbers << question.number;
    }
    emit studyRequested(
        numbers,
        text::counted(numbers.size(),
                      QStringLiteral("weak %1 question").arg(pool::elementName(element)),
                      QStringLiteral("weak %1 questions").arg(pool::elementName(element))));
}

void frmProgress::studyNextGroups()
{
    // The button shows only when there is study-next text, but the estimate and learner are
    // checked again here before they are used.
    if (m_estimate && m_learner && !m_estimate->studyNext().isEmpty())
        emit studyRequested(progress::questionsToStudyNext(*m_estimate, *m_learner),
                            progress::studyNextTitle(*m_estimate));
}

void frmProgress::reviewExam(int row)
{
    // m_exams is in the order shown in the table reversed: row 0 is the last exam.
    if (row < 0 || row >= int(m_exams.size()))
        return;
    // The table shows the latest exam first.
    emit examReviewRequested(m_exams[m_exams.size() - 1 - std::size_t(row)].exam);
}

// Asks first; nothing happens unless the learner agrees. Whether forgetting fails or not, reload
// shows what the store holds afterwards.
void frmProgress::forgetProgress()
{
    if (!m_dialogs.ask(this, QStringLiteral("Forget all the answers and practice exams recorded "
                                            "so far, for every pool? This cannot be undone.")))
        return;
    // The learner asked: a failure is said every time, not once a run as for recording.
    if (const std::optional<progress::Fault> fault =
            m_recorder.withStore([](progress::Store& store) { return store.forget(); })) {
        m_dialogs.message(this, QStringLiteral("Nothing was forgotten. %1").arg(fault->message()));
    }
    reload();
}

namespace {
// The transfer on the recording thread; its report, or why it failed.
progress::TransferResult
transfer(progress::Recorder& recorder,
         const std::function<progress::TransferResult(progress::Store&)>& what)
{
    // Runs `what` against the store through the recorder. A fault from withStore becomes the
    // result's failure text; otherwise the result is the report `what` gave, a failure text or
    // lines to show.
    progress::TransferResult result;
    if (const std::optional<progress::Fault> fault =
            recorder.withStore([&](progress::Store& store) -> std::optional<progress::Fault> {
                result = what(store);
                return std::nullopt;
            })) {
        return fault->message();
    }
    return result;
}
} // namespace

void frmProgress::exportProgress()
{
    // Suggests a file in the home folder named with today's ISO date and ending in .jsonl.
    const QString suggested =
        QDir::home().filePath(QStringLiteral("vorpella-progress-%1.jsonl")
                                  .arg(QDate::currentDate().toString(Qt::ISODate)));
    const QString path = m_dialogs.saveFileName(this, QStringLiteral("Export Progress"), suggested);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const progress::TransferResult result = transfer(
        m_recorder, [&](progress::Store& store) { return progress::exportProgress(store, path); });
    if (const auto* failure = std::get_if<QString>(&result)) {
        m_dialogs.message(this, QStringLiteral("Nothing was exported. %1").arg(*failure));
        return;
    }
    m_dialogs.message(this, QStringLiteral("Your progress was written to \"%1\":\n%2")
                                .arg(path, std::get<QStringList>(result).join(u'\n')));
}

// Reads and adds a chosen file on a thread of its own, while this thread shows a progress dialog
// that can stop it. The thread captures the locals below by reference, so it must be joined before
// they go out of scope.
void frmProgress::importProgress()
{
    const QString path = m_dialogs.openFileName(this, QStringLiteral("Import Progress"), QString());
    if (path.isEmpty())
        return;
    // A large file takes a while: the window shows how far it is and may stop it, while the
    // recording thread reads and adds it.
    QProgressDialog shown(QString(), QStringLiteral("Cancel"), 0, 1000, this);
    shown.setObjectName(QStringLiteral("importProgressDialog"));
    shown.setLabel(window::plainLabel(
        &shown, "importProgressDialogText",
        QStringLiteral("Importing \u201c%1\u201d\u2026").arg(QFileInfo(path).fileName())));
    shown.setWindowTitle(QString::fromLatin1(window::kApplicationTitle));
    shown.setWindowModality(Qt::WindowModal);
    // The dialog shows only when the import takes longer than half a second.
    shown.setMinimumDuration(500);
    // Shared between the threads: `done` carries the progress out, `stop` carries a cancel in, and
    // `finished` tells whether the thread has already ended.
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    progress::TransferResult result;
    // Records are checked against limits taken from the clock now. The reading calls the function
    // with the share read, and it stops as soon as the function returns false after a cancel.
    const progress::ImportControl control{
        progress::RecordLimits::at(QDateTime::currentMSecsSinceEpoch()), [&](double share) {
            done = int(share * 1000);
            return !stop;
        }};
    QEventLoop waiting;
    std::thread worker([&] {
        result = transfer(m_recorder, [&](progress::Store& store) {
            return progress::importProgress(store, path, control);
        });
        finished = true;
        // Queued, so quit runs in this thread's event loop, not in the worker.
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer follow;
    // Every 50 ms the dialog is given the share read so far, and a cancel is turned into `stop`.
    connect(&follow, &QTimer::timeout, &shown, [&] {
        shown.setValue(done);
        if (shown.wasCanceled())
            stop = true;
    });
    follow.start(50);
    // The loop is skipped when the worker has already finished.
    if (!finished)
        waiting.exec();
    // The thread has ended before `result` and the other locals are read or freed.
    worker.join();
    shown.close();
    // On failure the window is not reloaded; the message gives the reason.
    if (const auto* failure = std::get_if<QString>(&result)) {
        m_dialogs.message(this, QStringLiteral("Nothing was imported. %1").arg(*failure));
        return;
    }
    reload();
    m_dialogs.message(
        this,
        QStringLiteral("From \"%1\":\n%2").arg(path, std::get<QStringList>(result).join(u'\n')));
}

// The folder dialog opens at the current sync folder; a cancel, or the same folder chosen again,
// changes nothing.
void frmProgress::chooseSyncFolder()
{
    const QString current = m_recorder.syncFolder();
    const QString folder = m_dialogs.folderName(this, QStringLiteral("Sync Folder"), current);
    if (folder.isEmpty() || folder == current)
        return;
    m_recorder.setSyncFolder(folder);
    m_dialogs.message(this, QStringLiteral("Your progress is shared through \"%1\" from now on: "
                                           "each computer adds its answers to a file of its own "
                                           "there, and reads those of the others at start and "
                                           "whenever the folder changes.")
                                .arg(folder));
}
