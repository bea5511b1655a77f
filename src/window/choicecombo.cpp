// SPDX-License-Identifier: GPL-3.0-or-later
#include "choicecombo.h"

#include <QLineEdit>

namespace window {

ChoiceCombo::ChoiceCombo(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Without a completer and with duplicates allowed, Enter in the text part neither
    // completes nor selects an entry, so typing never counts as a choice.
    setCompleter(nullptr);
    setDuplicatesEnabled(true);
    // Qt also selects the entry that matches the typed text when editing finishes (Enter,
    // or the focus leaving) and reports that as activated.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(this, &QComboBox::activated, this, &ChoiceCombo::chosen);
}

void ChoiceCombo::appendEntry(const QString& entry)
{
    const bool wasEmpty = count() == 0;
    const QString shown = currentText();
    addItem(entry);
    // Qt selects the first entry added to an empty list, which would replace the text.
    if (wasEmpty) {
        setCurrentIndex(-1);
        setEditText(shown);
    }
}

void ChoiceCombo::setText(const QString& text)
{
    // The entry that reads the same becomes current, so that the arrow keys go on from it.
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index != currentIndex())
        setCurrentIndex(index);
    setEditText(text);
}

} // namespace window
