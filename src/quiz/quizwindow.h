// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pool/database.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <future>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace figures {
class FigureController;
}

namespace session {
class Session;
}

namespace quiz {
class ChoiceCombo;
class ClickLabel;
class DataControl;
class HiddenBox;
class ShapeOutline;
class WrapButton;
} // namespace quiz

namespace window {
class Dialogs;
class RandomSource;
} // namespace window

// The quiz window. Who does what when the question cursor Data1 changes its record:
//   Data1_Validate         hides the hint box before every move or find, also one that
//                          finds nothing or cannot go on;
//   bound controls         take the new record's fields (labels, hidden boxes);
//   Text4_Change           colours the answers for the mode (runs when the answer changes);
//   Text1_Change           lays the labels over their boxes, sets the topic, looks up the
//                          hint, lets pending events run once, then hands the number to the
//                          figure step (runs when the number changes).
// The move that changed the record returns only when all of this has run.
class frmQuiz : public QMainWindow {
    Q_OBJECT
public:
    using DatabaseOpener = std::function<pool::Database::OpenResult()>;

    // Reads the question database at `databasePath`; the first showing of the window opens
    // the cursors on it.
    frmQuiz(window::Dialogs& dialogs, window::RandomSource& random, QString databasePath,
            QWidget* parent = nullptr);
    frmQuiz(window::Dialogs& dialogs, window::RandomSource& random, DatabaseOpener openDatabase,
            QWidget* parent = nullptr);
    ~frmQuiz() override;

    // The learner's session: answers given here are handed to it, and its Exam menu stands
    // between File and Help. Without one the window records nothing.
    void setSession(session::Session* session);

    // Opens both cursors on the question database and shows the first question. The first
    // showing of the window does it, before the window is painted; later calls do nothing.
    void openCursors();

    // Shows the questions of another question database from its first record on, as after an
    // imported pool took its place.
    void useDatabase(const std::shared_ptr<const pool::Database>& database);

    // Handlers of the window, its controls and its menus.
    void Form_Load();
    // Closing the window in any way ends the program, once the learner agrees to discard a
    // practice exam under way.
    void Form_Unload();
    void mnuFileExit_Click();
    void Text1_Change();
    void Text4_Change();
    void Option1_Click();
    void Option2_Click();
    void Text5_Click();
    void Text6_Click();
    void Text7_Click();
    void Text8_Click();
    void Combo1_Click();
    void Combo1_DblClick();
    void Command7_NewItem(const QString& number);
    void Command6_Click();
    void Command8_Click();
    void Data1_Validate();
    void mnuHelpHint_Click();
    void mnuHelpAbout_Click();

    // The question database as read at start-up; null until then, or when it could not be
    // read.
    std::shared_ptr<const pool::Database> database() const { return m_loadedDatabase; }
    // Appends question numbers that another window hands in to the missed list: spaces
    // around them removed, numbers already listed left out, the text of the list unchanged.
    void appendMissed(const QStringList& numbers);

signals:
    // The first question (or, without one, the start-up message) has been shown.
    void startupFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Keys that the control with the keyboard leaves unused: 1 to 4 and A to D answer the
    // row beside that letter, Page Up and Page Down browse.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Controls {
        quiz::ShapeOutline* Shape1;
        quiz::ShapeOutline* Shape2;
        quiz::ShapeOutline* Shape3;
        QLabel* Label1;
        QLabel* Label2;
        QLabel* Label3;
        QLabel* Label4;
        QLabel* Label5;
        QLabel* Label6;
        QLabel* Label7;
        quiz::ClickLabel* Label8;
        quiz::ClickLabel* Label9;
        quiz::ClickLabel* Label10;
        quiz::ClickLabel* Label11;
        quiz::ClickLabel* Label12;
        quiz::ClickLabel* Label13;
        quiz::ChoiceCombo* Combo1;
        quiz::ChoiceCombo* Combo2;
        QPushButton* Command6;
        QPushButton* Command7;
        QPushButton* Command8;
        quiz::WrapButton* Command11;
        QGroupBox* Frame1;
        QRadioButton* Option1;
        QRadioButton* Option2;
        quiz::DataControl* Data1;
        quiz::DataControl* Data2;
        QPlainTextEdit* Text10;
        quiz::HiddenBox* Text1;
        quiz::HiddenBox* Text3;
        quiz::HiddenBox* Text4;
        quiz::HiddenBox* Text5;
        quiz::HiddenBox* Text6;
        quiz::HiddenBox* Text7;
        quiz::HiddenBox* Text8;
        quiz::HiddenBox* Text11;
        quiz::HiddenBox* Text12;
        QMenu* mnuFile;
        QAction* mnuFileExit;
        QMenu* mnuHelp;
        QAction* mnuHelpHint;
        QAction* mnuHelpAbout;
        // Slot k (1 to 4) is index k - 1.
        std::array<quiz::HiddenBox*, 4> answerBoxes;
        std::array<quiz::ClickLabel*, 4> answerLabels;
    };

    void createControls();
    void createMenus();
    void describeForScreenReaders();
    void connectHandlers();
    void placeWindow();

    // The answer check of slot 1 to 4.
    void checkAnswer(int slot);
    void recordAnswer(bool correct);
    // Puts the current record of Data1 (or empty texts without one) into its bound controls.
    void bindQuestionRecord();
    // Puts the current hint record into its bound controls.
    void bindHintRecord();
    void lookUpHint(const QString& number);
    // Puts the hint into the hint box: whole (reference and explanation), or the reference
    // alone while the box is hidden.
    void fillHintBox(bool whole);
    // A message about the question database, then the end of start-up.
    void startupMessage(const QString& text);
    // Binds the cursors, the figures and the session to the database.
    void showDatabase(const std::shared_ptr<const pool::Database>& database);

    window::Dialogs& m_dialogs;
    window::RandomSource& m_random;
    // The question database, read while the window is being built.
    std::future<pool::Database::OpenResult> m_database;
    Controls ui{};
    figures::FigureController* m_figures = nullptr;
    session::Session* m_session = nullptr;
    bool m_formLoaded = false;
    bool m_cursorsOpened = false;
    bool m_exiting = false;
    // What the hint box shows when it is not being edited: the hint of the current question
    // and its explanation.
    QString m_hintText;
    // The text of the hint record found for the current question; empty without one.
    QString m_hintRecordText;
    // The hint box holds m_hintText (perhaps edited since), not only the hint record's text.
    bool m_hintBoxWhole = false;

    std::shared_ptr<const pool::Database> m_loadedDatabase;
};
