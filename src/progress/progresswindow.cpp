// SPDX-License-Identifier: GPL-3.0-or-later
#include "progresswindow.h"

#include "carryover.h"
#include "faultteller.h"
#include "pool/database.h"
#include "pool/explanation.h"
#include "pool/questionnumber.h"
#include "recorder.h"
#include "text/text.h"
#include "window/dialogs.h"
#include "window/labels.h"
#include "window/secondarywindow.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <map>

namespace {

using window::named;

// A pool's name in the list of pools: whole in its tool tip.
constexpr qsizetype kLongestPoolName = 80;
// A text of the question database in a table cell: whole in its tool tip.
constexpr qsizetype kLongestCellText = 200;
const QSize kDesignSize(920, 720);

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

void setRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// A cell of a text read from the question database: cut when long, whole in its tool tip.
QTableWidgetItem* textCell(const QString& text)
{
    auto* cell = new QTableWidgetItem(text::elided(text, kLongestCellText));
    cell->setToolTip(window::plainToolTip(text));
    return cell;
}

QChartView* chartView(QWidget* parent, const char* name)
{
    auto* view = named(new QChartView(parent), name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(260);
    return view;
}

} // namespace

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
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    QLabel* poolLabel = window::plainLabel(this, "progressPoolLabel", QStringLiteral("&Pool:"));
    m_poolChoice = named(new QComboBox(this), "progressPool");
    m_poolChoice->setAccessibleName(QStringLiteral("Pool"));
    // Sized for a usual name, not for the longest one a file may hold.
    m_poolChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_poolChoice->setMinimumContentsLength(24);
    poolLabel->setBuddy(m_poolChoice);
    m_summary = window::plainLabel(this, "progressSummary");
    top->addWidget(poolLabel);
    top->addWidget(m_poolChoice, 1);
    top->addWidget(m_summary, 1);
    layout->addLayout(top);
    // Shown only when a pool in use took the place of an earlier edition.
    m_carryOver = window::plainLabel(this, "progressCarryOver");
    m_carryOver->setWordWrap(true);
    m_carryOver->hide();
    layout->addWidget(m_carryOver);

    m_tabs = named(new QTabWidget(this), "progressTabs");
    layout->addWidget(m_tabs, 1);

    m_scores = chartView(m_tabs, "progressScores");
    m_tabs->addTab(m_scores, QStringLiteral("Exam &scores"));
    // One bar a subelement: three elements need more height than the window has.
    auto* sharesArea = named(new QScrollArea(m_tabs), "progressSharesArea");
    sharesArea->setWidgetResizable(true);
    sharesArea->setFrameShape(QFrame::NoFrame);
    m_shares = chartView(sharesArea, "progressShares");
    sharesArea->setWidget(m_shares);
    m_tabs->addTab(sharesArea, QStringLiteral("S&ubelements"));

    auto* weak = new QWidget(m_tabs);
    auto* weakLayout = new QVBoxLayout(weak);
    QLabel* weakNote = window::wrappedLabel(weak, "progressWeakNote");
    weakNote->setText(QStringLiteral("Questions whose latest answer was wrong, or that were "
                                     "answered wrongly more often than rightly. Double-click one "
                                     "to study it."));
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
    m_studyWeak = named(new QPushButton(QStringLiteral("&Study these"), weak), "progressStudyWeak");
    m_studyWeak->setAccessibleDescription(
        QStringLiteral("Starts a study session over the weak questions"));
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
    bottom->addWidget(m_forget);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(m_poolChoice, &QComboBox::activated, this, &frmProgress::choosePool);
    connect(m_studyThese, &QPushButton::clicked, this, &frmProgress::studyWeakQuestions);
    connect(m_studyWeak, &QPushButton::clicked, this, &frmProgress::studyWeak);
    connect(m_weakTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { showWeakQuestion(row); });
    connect(m_weakTable, &QTableWidget::currentCellChanged, this,
            [this](int row) { explainWeakQuestion(row); });
    connect(m_examTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { reviewExam(row); });
    connect(m_forget, &QPushButton::clicked, this, &frmProgress::forgetProgress);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    window::placeAtDesignedSize(this, kDesignSize);
}

void frmProgress::reload()
{
    m_history = {};
    const std::optional<progress::Fault> fault =
        m_recorder.withStore([this](progress::Store& store) -> std::optional<progress::Fault> {
            auto read = store.history();
            if (auto* failed = std::get_if<progress::Fault>(&read))
                return *failed;
            m_history = std::move(std::get<progress::History>(read));
            return std::nullopt;
        });
    if (fault)
        m_faults.tell(*fault);
    QStringList carried;
    if (m_database) {
        m_history = progress::withCarriedAnswers(std::move(m_history), *m_database);
        for (const progress::CarryOver& carryOver : progress::carryOversOf(*m_database))
            carried << progress::carryOverText(carryOver);
    }
    m_carryOver->setText(carried.join(u'\n'));
    m_carryOver->setVisible(!carried.isEmpty());
    const std::vector<progress::PoolKey> inUse =
        m_database ? progress::poolsInUse(*m_database) : std::vector<progress::PoolKey>();
    m_choices = progress::poolChoices(m_history, inUse);
    m_poolChoice->clear();
    for (const progress::PoolChoice& choice : m_choices) {
        m_poolChoice->addItem(text::elided(choice.name, kLongestPoolName));
        m_poolChoice->setItemData(m_poolChoice->count() - 1, window::plainToolTip(choice.name),
                                  Qt::ToolTipRole);
    }
    choosePool(0);
}

void frmProgress::choosePool(int index)
{
    if (index < 0 || index >= int(m_choices.size()))
        return;
    m_poolChoice->setCurrentIndex(index);
    m_poolChoice->setToolTip(window::plainToolTip(m_choices[std::size_t(index)].name));
    m_pools = m_choices[std::size_t(index)].pools;
    showFigures();
}

void frmProgress::showFigures()
{
    // Only the pools in use have their questions in the quiz window.
    const bool inUse = m_poolChoice->currentIndex() == 0;
    m_weak = progress::weakQuestions(m_history, m_pools);
    m_exams = progress::examResults(m_history, m_pools);
    const QStringList alsoShow =
        inUse && m_database ? progress::subelementsOf(*m_database) : QStringList();
    const std::vector<progress::SubelementShare> shares =
        progress::subelementShares(m_history, m_pools, alsoShow);
    int answered = 0;
    for (const progress::SubelementShare& share : shares)
        answered += share.answered;
    m_summary->setText(QStringLiteral("%1 answers, %2 practice exams, %3 weak questions")
                           .arg(answered)
                           .arg(m_exams.size())
                           .arg(m_weak.size()));
    showScoreChart(m_exams);
    showShareChart(shares);
    showWeakQuestions();
    m_studyThese->setEnabled(inUse && !m_weak.empty());
    m_studyWeak->setEnabled(inUse && !m_weak.empty());
    showExamHistory(m_exams);
}

void frmProgress::showScoreChart(const std::vector<progress::ExamResult>& results)
{
    auto* chart = new QChart;
    chart->setTitle(results.empty() ? QStringLiteral("Practice exam scores: no exams yet")
                                    : QStringLiteral("Practice exam scores"));
    m_scores->setChart(chart);
    if (results.empty())
        return;
    std::map<int, std::vector<const progress::ExamResult*>> byElement;
    qint64 first = results.front().finishedAtMs;
    qint64 last = first;
    int most = 0;
    for (const progress::ExamResult& result : results) {
        byElement[pool::elementRank(result.element)].push_back(&result);
        first = std::min(first, result.finishedAtMs);
        last = std::max(last, result.finishedAtMs);
        most = std::max(most, result.questionCount);
    }
    // Some room on either side, so that no exam sits on the chart's edge; exams of one
    // afternoon are told apart by their time.
    constexpr qint64 kHourMs = 60 * 60 * 1000;
    const qint64 span = last - first;
    const qint64 margin = std::max(span / 10, kHourMs / 12);
    first -= margin;
    last += margin;
    auto* time = new QDateTimeAxis;
    time->setFormat(span < 48 * kHourMs ? QStringLiteral("MMM d HH:mm") : QStringLiteral("MMM d"));
    time->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    auto* score = new QValueAxis;
    score->setRange(0, most);
    score->setLabelFormat(QStringLiteral("%d"));
    score->setTickType(QValueAxis::TicksDynamic);
    score->setTickAnchor(0);
    score->setTickInterval(5);
    score->setTitleText(QStringLiteral("Questions right"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(score, Qt::AlignLeft);
    for (const auto& [rank, exams] : byElement) {
        const QString name = progress::elementName(exams.front()->element);
        auto* scores = new QLineSeries;
        scores->setName(name);
        scores->setPointsVisible(true);
        for (const progress::ExamResult* exam : exams)
            scores->append(double(exam->finishedAtMs), exam->score);
        auto* passLine = new QLineSeries;
        const int passMark = exams.back()->passMark;
        passLine->setName(QStringLiteral("%1 pass mark (%2)").arg(name).arg(passMark));
        passLine->append(double(first), passMark);
        passLine->append(double(last), passMark);
        for (QLineSeries* series : {scores, passLine}) {
            chart->addSeries(series);
            series->attachAxis(time);
            series->attachAxis(score);
        }
        QPen dashed = passLine->pen();
        dashed.setColor(scores->color());
        dashed.setStyle(Qt::DashLine);
        passLine->setPen(dashed);
    }
}

void frmProgress::showShareChart(const std::vector<progress::SubelementShare>& shares)
{
    auto* chart = new QChart;
    chart->setTitle(shares.empty() ? QStringLiteral("Right answers per subelement: none yet")
                                   : QStringLiteral("Right answers per subelement, in percent "
                                                    "(answers in brackets)"));
    chart->legend()->hide();
    m_shares->setChart(chart);
    // Room for each bar and its label.
    constexpr int kBarHeight = 22;
    m_shares->setMinimumHeight(std::max(260, 110 + kBarHeight * int(shares.size())));
    if (shares.empty())
        return;
    auto* set = new QBarSet(QStringLiteral("Right answers"));
    set->setColor(QColor(0x8c, 0xb8, 0xe6));
    set->setLabelColor(Qt::black);
    QStringList categories;
    // The bars run from top to bottom in the pools' order.
    for (auto share = shares.rbegin(); share != shares.rend(); ++share) {
        set->append(share->answered == 0 ? 0.0 : 100.0 * share->right / share->answered);
        categories << QStringLiteral("%1 (%2)").arg(share->subelement).arg(share->answered);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value %"));
    series->setLabelsPrecision(3);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideBase);
    chart->addSeries(series);
    auto* subelements = new QBarCategoryAxis;
    subelements->append(categories);
    subelements->setTruncateLabels(false);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(subelements, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignBottom);
    series->attachAxis(subelements);
    series->attachAxis(percent);
}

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
    if (m_poolChoice->currentIndex() != 0 || row < 0 || row >= int(m_weak.size()))
        return;
    const QString& number = m_weak[std::size_t(row)].number;
    emit studyRequested({number}, QStringLiteral("Weak question %1").arg(number));
}

void frmProgress::studyWeak()
{
    if (m_poolChoice->currentIndex() != 0 || m_weak.empty())
        return;
    // A session is of one class: the class of the first weak question, the others after.
    const QChar element = pool::elementOf(m_weak.front().number);
    QStringList numbers;
    for (const progress::WeakQuestion& question : m_weak) {
        if (pool::elementOf(question.number) == element)
            numbers << question.number;
    }
    emit studyRequested(numbers,
                        numbers.size() == 1
                            ? QStringLiteral("1 weak %1 question").arg(pool::elementName(element))
                            : QStringLiteral("%1 weak %2 questions")
                                  .arg(numbers.size())
                                  .arg(pool::elementName(element)));
}

void frmProgress::reviewExam(int row)
{
    if (row < 0 || row >= int(m_exams.size()))
        return;
    // The table shows the latest exam first.
    emit examReviewRequested(m_exams[m_exams.size() - 1 - std::size_t(row)].exam);
}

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
