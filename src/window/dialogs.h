// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace window {

// The program's modal dialogs, behind one interface so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal message: the text, one OK button, no icon, caption "Vorpella".
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A modal input box with caption "Vorpella" and an empty default; the typed text, or
    // the empty text when the user cancels.
    virtual QString input(QWidget* parent, const QString& prompt) = 0;
    // A modal question with caption "Vorpella" and the buttons Yes and No, No being the
    // default; true for Yes.
    virtual bool ask(QWidget* parent, const QString& question) = 0;
    // A modal question with caption "Vorpella" and a button for each choice, the first the
    // default; the index of the choice, or -1 when the learner closes it (Escape).
    virtual int choose(QWidget* parent, const QString& question, const QStringList& choices) = 0;
    // Modal file choosers with the caption given; the chosen path, or the empty text when the
    // user cancels. A file to write (`suggested` names the folder and file offered), a file to
    // read among those `filter` names ("Question pools (*.pdf *.txt)"; empty: any file), a
    // folder (starting at `current` when it is set).
    virtual QString saveFileName(QWidget* parent, const QString& caption,
                                 const QString& suggested) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption,
                                 const QString& filter) = 0;
    virtual QString folderName(QWidget* parent, const QString& caption, const QString& current) = 0;
};

// The real dialogs, on QMessageBox, QInputDialog and QFileDialog.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override;
    QString input(QWidget* parent, const QString& prompt) override;
    bool ask(QWidget* parent, const QString& question) override;
    int choose(QWidget* parent, const QString& question, const QStringList& choices) override;
    QString saveFileName(QWidget* parent, const QString& caption,
                         const QString& suggested) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString folderName(QWidget* parent, const QString& caption, const QString& current) override;
};

inline constexpr auto kApplicationTitle = "Vorpella";

// The width a window needs to show its whole caption under a window manager, in pixels.
int captionWidth(const QWidget* window);

} // namespace window
