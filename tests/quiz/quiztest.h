// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quiz/choicecombo.h"
#include "quiz/clicklabel.h"
#include "quiz/datacontrol.h"
#include "quiz/hiddenbox.h"
#include "quiz/quizwindow.h"
#include "session/session.h"
#include "support/fixtures.h"
#include "window/dialogs.h"
#include "window/random.h"
#include "window/twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <functional>
#include <memory>

// A quiz window over a question database that the test writes, with dialogs the test
// answers and a fixed answer order.
namespace quiztest {

class FakeDialogs final : public window::Dialogs {
public:
    QStringList messages;
    QStringList prompts;
    std::deque<QString> inputs; // answers to the input box; empty means cancel
    QStringList questions;
    std::deque<bool> replies; // answers to the questions; empty means No
    std::deque<int> choices;  // choices in the choice boxes; empty means none (Escape)
    QStringList fileCaptions;
    std::deque<QString> files; // answers to the file and folder choosers; empty means cancel
    // Runs while a message is open, as the user would look at the window then.
    std::function<void(const QString&)> whileMessageOpen;

    void message(QWidget*, const QString& text) override
    {
        messages << text;
        if (whileMessageOpen)
            whileMessageOpen(text);
    }
    QString input(QWidget*, const QString& prompt) override
    {
        prompts << prompt;
        if (inputs.empty())
            return {};
        QString typed = inputs.front();
        inputs.pop_front();
        return typed;
    }
    bool ask(QWidget*, const QString& question) override
    {
        questions << question;
        if (replies.empty())
            return false;
        const bool yes = replies.front();
        replies.pop_front();
        return yes;
    }
    int choose(QWidget*, const QString& question, const QStringList&) override
    {
        questions << question;
        if (choices.empty())
            return -1;
        const int chosen = choices.front();
        choices.pop_front();
        return chosen;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString&) override
    {
        return chosenFile(caption);
    }
    QString openFileName(QWidget*, const QString& caption, const QString&) override
    {
        return chosenFile(caption);
    }
    QString folderName(QWidget*, const QString& caption, const QString&) override
    {
        return chosenFile(caption);
    }

private:
    QString chosenFile(const QString& caption)
    {
        fileCaptions << caption;
        if (files.empty())
            return {};
        QString chosen = files.front();
        files.pop_front();
        return chosen;
    }
};

class FixedRandom final : public window::RandomSource {
public:
    explicit FixedRandom(float r)
        : m_r(r)
    {
    }
    float nextSingle() override { return m_r; }

private:
    float m_r;
};

// The r that draws answer order k.
inline float randomForOrder(int k)
{
    return (float(k) - 0.5f) / 6.0f;
}

// A figure table that names no question of the tests, so that no bitmap is looked for.
inline std::vector<fixtures::FigureRow> noFigures()
{
    return {{QStringLiteral("Z9Z99"), QStringLiteral("none.bmp"), QStringLiteral("corner")}};
}

struct Quiz {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FixedRandom random;
    // Outlives the window, as in the program.
    session::Session session{dialogs, random};
    std::unique_ptr<frmQuiz> window;
    // Explanations the database is written with, when the test gives them.
    std::vector<fixtures::ExplanationRow> explanations;

    explicit Quiz(int order = 1)
        : random(randomForOrder(order))
    {
    }

    QString databasePath() const { return dir.filePath(QStringLiteral("Vask2.mdb")); }

    // Writes the database and makes the window, without opening the cursors yet.
    void create(const std::vector<fixtures::PoolRow>& pool,
                const std::vector<fixtures::HintRow>& hints = {},
                const std::vector<fixtures::FigureRow>& figures = noFigures())
    {
        QVERIFY(dir.isValid());
        fixtures::writeSqlitePool(databasePath(), pool, hints, figures);
        if (!explanations.empty())
            fixtures::addExplanations(databasePath(), explanations);
        window = std::make_unique<frmQuiz>(dialogs, random, databasePath());
        window->setSession(&session);
    }

    // Makes the window and shows its first question.
    void start(const std::vector<fixtures::PoolRow>& pool,
               const std::vector<fixtures::HintRow>& hints = {},
               const std::vector<fixtures::FigureRow>& figures = noFigures())
    {
        create(pool, hints, figures);
        if (window)
            window->openCursors();
    }

    // Shows the window on the screen, for popups and posted clicks.
    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    template <typename T = QWidget> T* control(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    quiz::HiddenBox* box(const char* name) const { return control<quiz::HiddenBox>(name); }
    quiz::ClickLabel* label(const char* name) const { return control<quiz::ClickLabel>(name); }
    quiz::ChoiceCombo* combo(const char* name) const { return control<quiz::ChoiceCombo>(name); }
    quiz::DataControl* data(const char* name) const { return control<quiz::DataControl>(name); }
    QPlainTextEdit* hintBox() const { return control<QPlainTextEdit>("Text10"); }

    QString number() const { return box("Text1")->text(); }
    QString shownNumber() const { return label("Label12")->text(); }
    QString topic() const { return combo("Combo1")->text(); }
    // The entries of the missed list, in list order.
    QStringList missedEntries() const
    {
        QStringList entries;
        for (int i = 0; i < combo("Combo2")->count(); ++i)
            entries << combo("Combo2")->itemText(i);
        return entries;
    }

    void clickArrow(const char* arrow) const
    {
        QTest::mouseClick(data("Data1")->arrow(arrow), Qt::LeftButton);
    }
    void clickLabel(const char* name) const { QTest::mouseClick(label(name), Qt::LeftButton); }
    void clickButton(const char* name) const
    {
        QTest::mouseClick(control<QWidget>(name), Qt::LeftButton);
    }

    // The answer label on screen row 1 to 4 (top row first).
    quiz::ClickLabel* labelOnRow(int row) const
    {
        const int top = window::twipsToPixels(2520 + 600 * (row - 1));
        for (const char* name : {"Label8", "Label9", "Label10", "Label11"}) {
            if (label(name)->geometry().top() == top)
                return label(name);
        }
        return nullptr;
    }

    // Opens a drop-down list with the entry in view, and gives where the entry stands in
    // the list's viewport.
    static void showEntry(quiz::ChoiceCombo* combo, const QString& entry, QPoint& centre)
    {
        const int index = combo->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(index >= 0, qPrintable(entry));
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex item =
            view->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
        view->scrollTo(item);
        centre = view->visualRect(item).center();
    }

    // Picks an entry of a drop-down list with the mouse, as a user does.
    static void choose(quiz::ChoiceCombo* combo, const QString& entry)
    {
        QPoint centre;
        showEntry(combo, entry, centre);
        if (QTest::currentTestFailed())
            return;
        QTest::mouseMove(combo->view()->viewport(), centre);
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, centre);
    }

    // Double-clicks an entry: the first click chooses it and closes the list, so the second
    // reaches the window beneath, where the list was.
    static void doubleClickEntry(quiz::ChoiceCombo* combo, const QString& entry)
    {
        QPoint centre;
        showEntry(combo, entry, centre);
        if (QTest::currentTestFailed())
            return;
        QWidget* list = combo->view()->viewport();
        const QPoint global = list->mapToGlobal(centre);
        QTest::mouseClick(list, Qt::LeftButton, {}, centre);
        QVERIFY(!list->isVisible());
        QWidget* topLevel = combo->window();
        QWidget* beneath = topLevel->childAt(topLevel->mapFromGlobal(global));
        if (!beneath)
            beneath = topLevel;
        const QPointF local = beneath->mapFromGlobal(QPointF(global));
        QMouseEvent second(QEvent::MouseButtonDblClick, local, QPointF(global), Qt::LeftButton,
                           Qt::LeftButton, {});
        QApplication::sendEvent(beneath, &second);
    }
};

inline QColor textColour(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

} // namespace quiztest
