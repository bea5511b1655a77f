// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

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
    // A modal dialog that chooses a file to read, offering those `filter` names ("Question
    // pools (*.pdf *.txt)"); the file's path, or the empty text when the user cancels. A
    // dialog that was not given one cancels.
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& filter);
};

// The real dialogs, on QMessageBox and QInputDialog.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override;
    QString input(QWidget* parent, const QString& prompt) override;
    bool ask(QWidget* parent, const QString& question) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& filter) override;
};

inline constexpr auto kApplicationTitle = "Vorpella";

// The width a window needs to show its whole caption under a window manager, in pixels.
int captionWidth(const QWidget* window);

} // namespace window
