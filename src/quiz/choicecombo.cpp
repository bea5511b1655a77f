// SPDX-License-Identifier: GPL-3.0-or-later
#include "choicecombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace quiz {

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
    m_secondClickWait.setSingleShot(true);
    connect(&m_secondClickWait, &QTimer::timeout, this, &ChoiceCombo::stopWatching);
}

void ChoiceCombo::showPopup()
{
    // The list is made when it is first opened. Installed after the list's own filter, this
    // one sees a click while the list is still open.
    if (!m_watchingList) {
        view()->viewport()->installEventFilter(this);
        m_watchingList = true;
    }
    QComboBox::showPopup();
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

bool ChoiceCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == view()->viewport()) {
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton &&
            view()->indexAt(release->position().toPoint()).isValid()) {
            const QWidget* list = view()->window();
            m_clickedList = QRect(list->mapToGlobal(QPoint(0, 0)), list->size());
            watchForSecondClick();
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && !m_clickedList.isEmpty()) {
        const auto* doubleClick = static_cast<QMouseEvent*>(event);
        if (m_clickedList.contains(doubleClick->globalPosition().toPoint())) {
            stopWatching();
            emit doubleClicked();
            // It belongs to the list, not to whatever lies there now that the list is closed.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void ChoiceCombo::watchForSecondClick()
{
    // The click closes the list, so the second click of a double-click reaches the window
    // beneath; only a double-click within the system's interval counts.
    qApp->installEventFilter(this);
    m_secondClickWait.start(QApplication::doubleClickInterval());
}

void ChoiceCombo::stopWatching()
{
    m_secondClickWait.stop();
    m_clickedList = QRect();
    qApp->removeEventFilter(this);
}

} // namespace quiz
