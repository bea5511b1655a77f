// SPDX-License-Identifier: GPL-3.0-or-later
#include "quizwindow.h"

#include "about/aboutwindow.h"
#include "choicecombo.h"
#include "clicklabel.h"
#include "datacontrol.h"
#include "figures/figurecontroller.h"
#include "hiddenbox.h"
#include "pool/criteria.h"
#include "pool/explanation.h"
#include "pool/questionnumber.h"
#include "quizrules.h"
#include "session/session.h"
#include "shape.h"
#include "text/text.h"
#include "window/dialogs.h"
#include "window/events.h"
#include "window/programicon.h"
#include "window/random.h"
#include "window/twips.h"
#include "wrapbutton.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

constexpr int kClientWidth = 8040;
constexpr int kClientHeight = 5640;
constexpr int kClientLeft = 1500;
constexpr int kClientTop = 1815;
// Below this a text in the question and answer labels would be hard to read.
constexpr qreal kSmallestLegiblePoints = 7;

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(window::twipsRect(left, top, width, height));
}

// The places were designed for a narrower font than today's usual default; a condensed
// sans-serif keeps the captions inside them (where it is missing, the default font stands
// in). Naming an installed family also spares the font search that a missing one costs.
QFont sansSerif(qreal points)
{
    QFont font;
    font.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A label in the window's background colour, without border.
QLabel* plainLabel(QWidget* parent, const char* name, const QString& text,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    return label;
}

// A label that shows a field of the current question: white, framed, wrapped, fixed size.
// Its design place matters only until the first question is laid out.
quiz::ClickLabel* boundLabel(QWidget* parent, const char* name, const QString& designCaption,
                             int left, int top)
{
    auto* label = named(new quiz::ClickLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setText(designCaption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setLineBorder(true);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, kWhite);
    label->setPalette(palette);
    place(label, left, top, 3495, 495);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QString unopenableMessage(const pool::StoreError& error)
{
    return QStringLiteral("%1\n\nTo use a question pool, import it into your data folder with "
                          "\"vorpella-pool import --user POOL.txt\"; or start Vorpella in the "
                          "folder that holds the question database \"%2\".")
        .arg(error.message(), pool::kDatabaseFileName);
}

QString emptyPoolMessage(const QString& path)
{
    return QStringLiteral("The question database \"%1\" holds no questions.\n\nTo fill it, run "
                          "\"vorpella-pool import\".")
        .arg(path);
}

} // namespace

frmQuiz::frmQuiz(window::Dialogs& dialogs, window::RandomSource& random, QString databasePath,
                 QWidget* parent)
    : frmQuiz(
          dialogs, random, [path = std::move(databasePath)] { return pool::Database::open(path); },
          parent)
{
}

frmQuiz::frmQuiz(window::Dialogs& dialogs, window::RandomSource& random,
                 DatabaseOpener openDatabase, QWidget* parent)
    : QMainWindow(parent)
    , m_dialogs(dialogs)
    , m_random(random)
    , m_database(std::async(std::launch::async, std::move(openDatabase)))
{
    setObjectName(QStringLiteral("frmQuiz"));
    setWindowTitle(QString::fromLatin1(window::kApplicationTitle));
    setWindowIcon(window::programIcon());
    setFont(sansSerif(8.25));
    createControls();
    createMenus();
    m_figures = new figures::FigureController(ui.Command11, m_dialogs, this);
    connectHandlers();
    placeWindow();
    Form_Load();
    describeForScreenReaders();
}

frmQuiz::~frmQuiz() = default;

void frmQuiz::createControls()
{
    auto* client = named(new QWidget(this), "client");
    setCentralWidget(client);

    // Outlines and labels first: they lie beneath the buttons, boxes and frames.
    ui.Shape3 = named(new quiz::ShapeOutline(QColor(), client), "Shape3");
    place(ui.Shape3, 120, 360, 7815, 615);
    ui.Shape2 = named(new quiz::ShapeOutline(kBlue, client), "Shape2");
    place(ui.Shape2, 120, 1080, 7815, 1215);
    ui.Shape1 = named(new quiz::ShapeOutline(kRed, client), "Shape1");
    place(ui.Shape1, 120, 2400, 7815, 2535);

    ui.Label7 = plainLabel(client, "Label7", QStringLiteral("Choose Current Topics:"));
    ui.Label7->setFont(sansSerif(9.75));
    place(ui.Label7, 240, 480, 3015, 255);
    ui.Label5 = plainLabel(client, "Label5", QStringLiteral("Question number"),
                           Qt::AlignHCenter | Qt::AlignTop);
    place(ui.Label5, 240, 1200, 1455, 255);
    ui.Label6 = plainLabel(client, "Label6", QStringLiteral("Click The Answer"),
                           Qt::AlignHCenter | Qt::AlignTop);
    ui.Label6->setFont(sansSerif(12));
    place(ui.Label6, 240, 3000, 855, 1095);
    const std::array<QLabel**, 4> letters = {&ui.Label1, &ui.Label2, &ui.Label3, &ui.Label4};
    const std::array<int, 4> letterTops = {2640, 3240, 3840, 4320};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const QString letter(QChar(u'A' + int(i)));
        const QByteArray name = "Label" + QByteArray::number(int(i) + 1);
        *letters[i] = plainLabel(client, name.constData(), letter, Qt::AlignHCenter | Qt::AlignTop);
        (*letters[i])->setFont(sansSerif(12));
        place(*letters[i], 1080, letterTops[i], 375, 375);
    }

    ui.Label12 = boundLabel(client, "Label12", QStringLiteral("Lab12"), 120, 720);
    ui.Label13 = boundLabel(client, "Label13", QStringLiteral("Lab13"), 120, 720);
    ui.Label8 = boundLabel(client, "Label8", QStringLiteral("Lab8"), 120, 720);
    ui.Label9 = boundLabel(client, "Label9", QStringLiteral("Lab9"), 120, 0);
    ui.Label10 = boundLabel(client, "Label10", QStringLiteral("Lab10"), 0, 0);
    ui.Label11 = boundLabel(client, "Label11", QStringLiteral("Lab11"), 0, 0);
    ui.answerLabels = {ui.Label8, ui.Label9, ui.Label10, ui.Label11};
    // Some questions and answers of today's pools are longer than the labels were made for.
    for (quiz::ClickLabel* label : {ui.Label13, ui.Label8, ui.Label9, ui.Label10, ui.Label11})
        label->setMinimumPoints(kSmallestLegiblePoints);

    ui.Command8 = named(new QPushButton(QStringLiteral("Hint"), client), "Command8");
    place(ui.Command8, 7200, 0, 735, 255);
    ui.Combo1 = named(new quiz::ChoiceCombo(client), "Combo1");
    place(ui.Combo1, 3480, 480, 3855, 315);
    ui.Command6 = named(new QPushButton(QStringLiteral("Search"), client), "Command6");
    place(ui.Command6, 360, 1920, 1095, 255);
    ui.Command11 = named(new quiz::WrapButton(QStringLiteral("Show Picture"), client), "Command11");
    place(ui.Command11, 1560, 1440, 855, 615);
    {
        QPalette palette = ui.Command11->palette();
        palette.setColor(QPalette::Button, kRed);
        ui.Command11->setPalette(palette);
    }
    ui.Command11->hide();

    // Bears the name of the topic jump's find; it has no caption and no click handler.
    ui.Command7 = named(new QPushButton(client), "Command7");
    ui.Command7->hide();

    ui.Frame1 = named(new QGroupBox(QStringLiteral("Mode"), client), "Frame1");
    place(ui.Frame1, 240, 3960, 855, 855);
    ui.Option1 = named(new QRadioButton(QStringLiteral("Quiz"), ui.Frame1), "Option1");
    place(ui.Option1, 120, 240, 615, 255);
    ui.Option2 = named(new QRadioButton(QStringLiteral("Drill"), ui.Frame1), "Option2");
    place(ui.Option2, 120, 480, 615, 255);

    ui.Text10 = named(new QPlainTextEdit(client), "Text10");
    ui.Text10->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control here as everywhere else in the window.
    ui.Text10->setTabChangesFocus(true);
    place(ui.Text10, 120, 5040, 2535, 375);
    ui.Text10->hide();

    // The hint cursor comes before the question cursor: the first question already looks
    // up its hint.
    ui.Data2 = new quiz::DataControl(QStringLiteral("Data2"), QStringLiteral("Data2"), client);
    ui.Data2->hide();
    ui.Data1 = new quiz::DataControl(QStringLiteral("Data1"),
                                     QStringLiteral("Click Here To Browse"), client);
    place(ui.Data1, 2880, 5040, 2895, 375);

    ui.Combo2 = named(new quiz::ChoiceCombo(client), "Combo2");
    place(ui.Combo2, 6000, 5040, 1095, 315);
    ui.Combo2->setText(QStringLiteral("Missed"));
    ui.Combo2->setCursor(Qt::ArrowCursor);
    ui.Combo2->lineEdit()->setCursor(Qt::ArrowCursor);

    ui.Text1 = new quiz::HiddenBox(QStringLiteral("Text1"), QRect(360, 1560, 615, 285), this);
    ui.Text3 = new quiz::HiddenBox(QStringLiteral("Text3"), QRect(2520, 1200, 5175, 975), this);
    ui.Text4 = new quiz::HiddenBox(QStringLiteral("Text4"), QRect(480, 2520, 495, 375), this);
    ui.Text5 = new quiz::HiddenBox(QStringLiteral("Text5"), QRect(1560, 2520, 6135, 495), this);
    ui.Text6 = new quiz::HiddenBox(QStringLiteral("Text6"), QRect(1560, 3120, 6135, 495), this);
    ui.Text7 = new quiz::HiddenBox(QStringLiteral("Text7"), QRect(1560, 3720, 6135, 495), this);
    ui.Text8 = new quiz::HiddenBox(QStringLiteral("Text8"), QRect(1560, 4320, 6135, 495), this);
    ui.Text11 = new quiz::HiddenBox(QStringLiteral("Text11"), QRect(), this);
    ui.Text12 = new quiz::HiddenBox(QStringLiteral("Text12"), QRect(), this);
    ui.answerBoxes = {ui.Text5, ui.Text6, ui.Text7, ui.Text8};

    // Tab goes Search, topics, missed list, Hint, hint box, mode, Show Picture; hidden
    // controls are skipped.
    setTabOrder(ui.Command6, ui.Combo1);
    setTabOrder(ui.Combo1, ui.Combo2);
    setTabOrder(ui.Combo2, ui.Command8);
    setTabOrder(ui.Command8, ui.Text10);
    setTabOrder(ui.Text10, ui.Option1);
    setTabOrder(ui.Option1, ui.Option2);
    setTabOrder(ui.Option2, ui.Command11);
    ui.Command6->setFocus();
}

void frmQuiz::createMenus()
{
    ui.mnuFile = named(menuBar()->addMenu(QStringLiteral("&File")), "mnuFile");
    ui.mnuFileExit = named(ui.mnuFile->addAction(QStringLiteral("E&xit")), "mnuFileExit");
    ui.mnuHelp = named(menuBar()->addMenu(QStringLiteral("&Help")), "mnuHelp");
    ui.mnuHelpHint = named(ui.mnuHelp->addAction(QStringLiteral("H&ints")), "mnuHelpHint");
    ui.mnuHelpHint->setCheckable(true);
    ui.mnuHelpHint->setChecked(true);
    ui.mnuHelpAbout = named(ui.mnuHelp->addAction(QStringLiteral("&About")), "mnuHelpAbout");
}

void frmQuiz::connectHandlers()
{
    connect(ui.mnuFileExit, &QAction::triggered, this, &frmQuiz::mnuFileExit_Click);
    connect(ui.mnuHelpHint, &QAction::triggered, this, &frmQuiz::mnuHelpHint_Click);
    connect(ui.mnuHelpAbout, &QAction::triggered, this, &frmQuiz::mnuHelpAbout_Click);

    pool::Recordset& questions = ui.Data1->recordset();
    connect(&questions, &pool::Recordset::aboutToMove, this, &frmQuiz::Data1_Validate);
    connect(&questions, &pool::Recordset::currentRecordChanged, this, &frmQuiz::bindQuestionRecord);
    connect(&ui.Data2->recordset(), &pool::Recordset::currentRecordChanged, this,
            &frmQuiz::bindHintRecord);
    connect(ui.Text1, &quiz::HiddenBox::changed, this, &frmQuiz::Text1_Change);
    connect(ui.Text4, &quiz::HiddenBox::changed, this, &frmQuiz::Text4_Change);

    // Selecting an option from code raises its click as well.
    connect(ui.Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option1_Click();
    });
    connect(ui.Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option2_Click();
    });

    connect(ui.Label8, &quiz::ClickLabel::clicked, this, &frmQuiz::Text5_Click);
    connect(ui.Label9, &quiz::ClickLabel::clicked, this, &frmQuiz::Text6_Click);
    connect(ui.Label10, &quiz::ClickLabel::clicked, this, &frmQuiz::Text7_Click);
    connect(ui.Label11, &quiz::ClickLabel::clicked, this, &frmQuiz::Text8_Click);

    connect(ui.Combo1, &quiz::ChoiceCombo::chosen, this, &frmQuiz::Combo1_Click);
    connect(ui.Combo1, &quiz::ChoiceCombo::doubleClicked, this, &frmQuiz::Combo1_DblClick);
    connect(ui.Command6, &QPushButton::clicked, this, &frmQuiz::Command6_Click);
    connect(ui.Command8, &QPushButton::clicked, this, &frmQuiz::Command8_Click);
    connect(ui.Command11, &QPushButton::clicked, m_figures,
            &figures::FigureController::Command11_Click);
}

void frmQuiz::placeWindow()
{
    // The client area below the menu bar has the designed place and size.
    const int menuHeight = menuBar()->sizeHint().height();
    const QRect client = window::twipsRect(kClientLeft, kClientTop, kClientWidth, kClientHeight);
    setGeometry(client.adjusted(0, -menuHeight, 0, 0));
}

void frmQuiz::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The window reaches the screen after this: its first painting shows the first question.
    if (!m_cursorsOpened)
        openCursors();
}

void frmQuiz::closeEvent(QCloseEvent* event)
{
    // A practice exam under way is not lost without a question.
    if (!m_exiting && m_session && !m_session->mayEnd()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmQuiz::Form_Load()
{
    m_formLoaded = true;
    for (const QString& topic : pool::TopicTable())
        ui.Combo1->appendEntry(topic);
    // Not a choice by the user: no topic jump.
    ui.Combo1->setText(QStringLiteral("Commission's Rules"));
    ui.Option1->setChecked(true);
    ui.Option2->setChecked(false);
    const std::array<int, 4> tops =
        quiz::answerBoxTops(quiz::answerOrderFromRandom(m_random.nextSingle()));
    for (std::size_t slot = 0; slot < tops.size(); ++slot)
        ui.answerBoxes[slot]->setTop(tops[slot]);
}

void frmQuiz::setSession(session::Session* session)
{
    m_session = session;
    if (!session)
        return;
    session->setMainWindow(this);
    menuBar()->insertMenu(ui.mnuHelp->menuAction(), session->examMenu(this));
    connect(session, &session::Session::missedListRequested, this, &frmQuiz::appendMissed);
    connect(session, &session::Session::databaseReplaced, this, &frmQuiz::useDatabase);
    connect(this, &frmQuiz::startupFinished, session, &session::Session::started);
    if (m_loadedDatabase)
        session->setDatabase(m_loadedDatabase);
}

void frmQuiz::openCursors()
{
    if (m_cursorsOpened)
        return;
    m_cursorsOpened = true;
    pool::Database::OpenResult opened = m_database.get();
    if (const auto* error = std::get_if<pool::StoreError>(&opened)) {
        startupMessage(unopenableMessage(*error));
        return;
    }
    showDatabase(std::get<std::shared_ptr<const pool::Database>>(std::move(opened)));
    if (!ui.Data1->recordset().hasCurrent()) {
        startupMessage(emptyPoolMessage(m_loadedDatabase->path()));
        return;
    }
    emit startupFinished();
}

void frmQuiz::showDatabase(const std::shared_ptr<const pool::Database>& database)
{
    m_loadedDatabase = database;
    if (m_session)
        m_session->setDatabase(database);
    m_figures->setFigureTable(figures::figureTableFor(database.get()));
    ui.Data2->recordset().open(database, &database->hints());
    pool::Recordset& questions = ui.Data1->recordset();
    questions.open(database, &database->pool());
    // Without a record the bound controls go empty.
    if (!questions.hasCurrent())
        bindQuestionRecord();
    // The number box starts empty, so an empty first number (or none) is no change of it;
    // the first record still lays the labels over their boxes.
    if (ui.Text1->text().isEmpty())
        Text1_Change();
}

void frmQuiz::useDatabase(const std::shared_ptr<const pool::Database>& database)
{
    if (!database || database == m_loadedDatabase)
        return;
    m_cursorsOpened = true;
    showDatabase(database);
}

void frmQuiz::startupMessage(const QString& text)
{
    auto tell = [this, text] {
        m_dialogs.message(this, text);
        emit startupFinished();
    };
    // While the window is being shown, the message waits until the window is on the screen,
    // so that it stands over it.
    if (isVisible())
        QMetaObject::invokeMethod(this, tell, Qt::QueuedConnection);
    else
        tell();
}

void frmQuiz::bindQuestionRecord()
{
    const pool::Recordset& questions = ui.Data1->recordset();
    const QString number = questions.field(pool::schema::numberField);
    const QString question = questions.field(pool::schema::questionField);
    std::array<QString, 4> answers;
    for (std::size_t slot = 0; slot < answers.size(); ++slot)
        answers[slot] = questions.field(pool::schema::answerFields.at(qsizetype(slot)));
    ui.Label12->setText(number);
    ui.Label13->setFittedText(question);
    ui.Text3->setText(question);
    for (std::size_t slot = 0; slot < answers.size(); ++slot) {
        ui.answerLabels[slot]->setFittedText(answers[slot]);
        ui.answerBoxes[slot]->setText(answers[slot]);
    }
    // Every field is in place before the two change handlers run, so that a click let in
    // by Text1_Change's yield sees the new record whole.
    ui.Text4->setText(questions.field(pool::schema::answerNumberField));
    ui.Text1->setText(number);
}

void frmQuiz::bindHintRecord()
{
    const pool::Recordset& hints = ui.Data2->recordset();
    ui.Text11->setText(hints.field(pool::schema::hintNumberField));
    ui.Text12->setText(hints.field(pool::schema::hintNumberField));
    // The box takes it with the explanation once the question's hint is looked up.
    m_hintRecordText = hints.field(pool::schema::hintTextField);
}

void frmQuiz::lookUpHint(const QString& number)
{
    pool::Recordset& hints = ui.Data2->recordset();
    hints.FindFirst(pool::makeCriteria(pool::schema::hintNumberField, number));
    // A question without a hint shows an empty hint box, never the hint of another one.
    if (hints.NoMatch())
        m_hintRecordText.clear();
    // The rule reference, then why the right answer is right, when the database explains it.
    QString hint = m_hintRecordText;
    if (m_loadedDatabase) {
        const QString explanation = pool::currentExplanation(*m_loadedDatabase, number);
        if (!explanation.isEmpty())
            hint = hint.isEmpty() ? explanation : hint + QStringLiteral("\n\n") + explanation;
    }
    m_hintText = hint;
    fillHintBox(ui.Text10->isVisible());
}

void frmQuiz::fillHintBox(bool whole)
{
    // The rule reference goes in at once, the explanation when the box is shown: laying out a
    // long text at every record change would double the time it takes.
    const QString& text = whole ? m_hintText : m_hintRecordText;
    m_hintBoxWhole = whole;
    if (ui.Text10->toPlainText() == text)
        return;
    // The document's own setter skips the editor's selection and format bookkeeping, which
    // costs several times the setting itself; the caret goes back to the start as with the
    // editor's setter.
    ui.Text10->document()->setPlainText(text);
    ui.Text10->setTextCursor(QTextCursor(ui.Text10->document()));
}

void frmQuiz::Text1_Change()
{
    const std::array<std::pair<QLabel*, quiz::HiddenBox*>, 6> overlay = {{
        {ui.Label13, ui.Text3},
        {ui.Label12, ui.Text1},
        {ui.Label8, ui.Text5},
        {ui.Label9, ui.Text6},
        {ui.Label10, ui.Text7},
        {ui.Label11, ui.Text8},
    }};
    for (const auto& [label, box] : overlay) {
        const QRect place = box->placeTwips();
        label->setGeometry(
            window::twipsRect(place.left(), place.top(), place.width(), place.height()));
    }

    // Setting the topic from code must not start a topic jump; ChoiceCombo::setText does not.
    if (const std::optional<QString> topic = pool::TopicOfQuestion(ui.Text1->text()))
        ui.Combo1->setText(*topic);

    const QString number = ui.Text1->text();
    if (number.isEmpty()) {
        m_hintText.clear();
        m_hintRecordText.clear();
        ui.Text10->setPlainText(m_hintText);
        return;
    }
    lookUpHint(number);

    // Clicks made meanwhile run here; one may move on to another question, whose own
    // Text1_Change then runs whole inside this one.
    window::yieldToEvents();

    if (!m_formLoaded)
        return;
    // Read again: after a nested run this is the question now on screen.
    m_figures->figureStep(ui.Text1->text());
}

void frmQuiz::Text4_Change()
{
    // Until a question is shown the answers keep the colour they were created with.
    if (!ui.Data1->recordset().hasCurrent())
        return;
    const std::array<QColor, 4> colours =
        quiz::answerColours(ui.Text4->text(), ui.Option2->isChecked());
    for (std::size_t slot = 0; slot < colours.size(); ++slot)
        ui.answerBoxes[slot]->setForeground(colours[slot]);
    for (std::size_t slot = 0; slot < colours.size(); ++slot)
        setTextColour(ui.answerLabels[slot], ui.answerBoxes[slot]->foreground());
}

void frmQuiz::Option1_Click()
{
    Text4_Change();
}

void frmQuiz::Option2_Click()
{
    Text4_Change();
}

void frmQuiz::Text5_Click()
{
    checkAnswer(1);
}

void frmQuiz::Text6_Click()
{
    checkAnswer(2);
}

void frmQuiz::Text7_Click()
{
    checkAnswer(3);
}

void frmQuiz::Text8_Click()
{
    checkAnswer(4);
}

void frmQuiz::checkAnswer(int slot)
{
    pool::Recordset& questions = ui.Data1->recordset();
    // Without a current question there is nothing to judge.
    if (!questions.hasCurrent())
        return;
    switch (quiz::judgeAnswer(ui.Text4->text(), slot)) {
    case quiz::Verdict::Invalid:
        m_dialogs.message(this, quiz::invalidAnswerMessage(ui.Text1->text(), ui.Text4->text()));
        return;
    case quiz::Verdict::Correct:
        recordAnswer(true);
        m_dialogs.message(this, QString::fromLatin1(quiz::kCorrectMessage));
        if (quiz::movesOnAfterCorrect(ui.Text1->text()) && !questions.MoveNext())
            m_dialogs.message(this, QString::fromLatin1(quiz::kEndOfPoolMessage));
        m_figures->hidePictureWindow();
        return;
    case quiz::Verdict::Wrong:
        recordAnswer(false);
        m_dialogs.message(this, QString::fromLatin1(quiz::kSorryMessage));
        ui.Combo2->appendEntry(text::trimSpaces(ui.Text1->text()));
        return;
    }
}

void frmQuiz::recordAnswer(bool correct)
{
    // Handed on unseen: the session records it without making the window wait.
    if (m_session)
        m_session->quizAnswered(ui.Text1->text(), correct);
}

void frmQuiz::Combo1_Click()
{
    Combo1_DblClick();
}

void frmQuiz::Combo1_DblClick()
{
    const pool::FirstQuestion first =
        pool::FirstQuestionOfTopic(ui.Combo1->text(), quiz::elementCharacter(ui.Text1->text()));
    if (first.failed) {
        m_dialogs.message(this, QString::fromLatin1(quiz::kUnexpectedTopicMessage));
        return;
    }
    Command7_NewItem(first.number);
}

void frmQuiz::Command7_NewItem(const QString& number)
{
    pool::Recordset& questions = ui.Data1->recordset();
    questions.FindFirst(pool::makeCriteria(pool::schema::numberField, number));
    if (questions.NoMatch())
        m_dialogs.message(this, QString::fromLatin1(quiz::kNoMatchMessage));
}

void frmQuiz::Command6_Click()
{
    const std::optional<QString> number =
        quiz::searchNumber(m_dialogs.input(this, QString::fromLatin1(quiz::kSearchPrompt)));
    if (!number)
        return;
    Command7_NewItem(*number);
}

void frmQuiz::Command8_Click()
{
    // The explanation joins the hint the first time the box is shown for this question; after
    // that the box keeps what it holds, an edit typed into it included, until the question
    // changes.
    if (!m_hintBoxWhole)
        fillHintBox(true);
    ui.Text10->show();
}

void frmQuiz::Data1_Validate()
{
    ui.Text10->hide();
    // An edit typed into the hint box is never kept.
    fillHintBox(false);
}

void frmQuiz::mnuHelpHint_Click()
{
    // The menu has already inverted the check mark.
    if (ui.mnuHelpHint->isChecked()) {
        ui.Command8->show();
        return;
    }
    ui.Command8->hide();
    ui.Text10->hide();
}

void frmQuiz::mnuHelpAbout_Click()
{
    about::showAboutWindow();
}

void frmQuiz::Form_Unload()
{
    mnuFileExit_Click();
}

void frmQuiz::mnuFileExit_Click()
{
    if (m_exiting)
        return;
    if (m_session && !m_session->mayEnd())
        return;
    m_exiting = true;
    window::endProgram();
}

void frmQuiz::appendMissed(const QStringList& numbers)
{
    // Unlike wrong answers here, numbers another window hands in are listed once.
    for (const QString& number : numbers) {
        const QString trimmed = text::trimSpaces(number);
        if (ui.Combo2->findText(trimmed, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            ui.Combo2->appendEntry(trimmed);
    }
}

void frmQuiz::keyPressEvent(QKeyEvent* event)
{
    // Only keys that the control with the keyboard passed on arrive here: a text box or
    // the topic box keeps its letters and its paging.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    const std::array<void (frmQuiz::*)(), 4> answerClicks = {
        &frmQuiz::Text5_Click, &frmQuiz::Text6_Click, &frmQuiz::Text7_Click, &frmQuiz::Text8_Click};
    const int key = event->key();
    int row = 0;
    if (key >= Qt::Key_1 && key <= Qt::Key_4)
        row = key - Qt::Key_1 + 1;
    else if (key >= Qt::Key_A && key <= Qt::Key_D)
        row = key - Qt::Key_A + 1;
    if (row != 0) {
        event->accept();
        // A held key would answer again and again.
        if (event->isAutoRepeat())
            return;
        const int top = quiz::kAnswerRowTops[std::size_t(row - 1)];
        for (std::size_t slot = 0; slot < ui.answerBoxes.size(); ++slot) {
            if (ui.answerBoxes[slot]->placeTwips().top() == top) {
                (this->*answerClicks[slot])();
                return;
            }
        }
        return;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        event->accept();
        ui.Data1->arrow(key == Qt::Key_PageUp ? "movePrevious" : "moveNext")->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmQuiz::describeForScreenReaders()
{
    // Labels that show a field read out their text; the description says which field.
    ui.Label12->setAccessibleDescription(QStringLiteral("Question number"));
    ui.Label13->setAccessibleDescription(QStringLiteral("Question"));
    for (std::size_t slot = 0; slot < ui.answerBoxes.size(); ++slot) {
        const int top = ui.answerBoxes[slot]->placeTwips().top();
        const auto row = std::find(quiz::kAnswerRowTops.begin(), quiz::kAnswerRowTops.end(), top);
        const QChar letter(u'A' + int(row - quiz::kAnswerRowTops.begin()));
        ui.answerLabels[slot]->setAccessibleDescription(
            QStringLiteral("Answer %1; key %1 or %2 chooses it")
                .arg(letter)
                .arg(int(row - quiz::kAnswerRowTops.begin()) + 1));
    }
    ui.Combo1->setAccessibleName(QStringLiteral("Topic"));
    ui.Combo2->setAccessibleName(QStringLiteral("Missed questions"));
    // The keyboard rests in the boxes' text fields, which a screen reader names on their own.
    ui.Combo1->lineEdit()->setAccessibleName(QStringLiteral("Topic"));
    ui.Combo2->lineEdit()->setAccessibleName(QStringLiteral("Missed questions"));
    ui.Text10->setAccessibleName(QStringLiteral("Hint"));
    ui.Data1->setAccessibleName(QStringLiteral("Browse questions"));
    ui.Data2->setAccessibleName(QStringLiteral("Browse hints"));
    ui.Frame1->setAccessibleName(QStringLiteral("Mode"));
    ui.Command7->setAccessibleName(QStringLiteral("Find question"));
    ui.Command6->setAccessibleDescription(
        QStringLiteral("Asks for a question number and goes to that question"));
    ui.Command8->setAccessibleDescription(QStringLiteral("Shows the hint of this question"));
    ui.Combo1->setAccessibleDescription(QStringLiteral("Limits the questions to one topic"));
    ui.Combo2->setAccessibleDescription(QStringLiteral("The questions answered wrongly"));
    ui.Option1->setAccessibleDescription(QStringLiteral("The right answer is not marked"));
    ui.Option2->setAccessibleDescription(QStringLiteral("The right answer is shown in blue"));
    // The answers are labels outside the tab order: the keys are how the keyboard answers.
    setAccessibleDescription(
        QStringLiteral("Keys 1 to 4, or A to D, choose answer A to D of the question shown; "
                       "Page Up and Page Down go to the previous and next question. The topic "
                       "and missed list boxes and the hint box keep these keys while they "
                       "have the keyboard."));
}
