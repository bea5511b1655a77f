// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QRect>
#include <QTimer>

namespace quiz {

// A drop-down box with an editable text part and an unsorted list that holds exactly the
// entries the program appends. `chosen` comes only from a user's choice of an entry (mouse
// or arrow keys), never from setting the text in code, typing, or Enter. `doubleClicked`
// follows when the user double-clicked the entry: the first click chose it and closed the
// list, the second lands where the list was.
class ChoiceCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceCombo(QWidget* parent = nullptr);

    // Appends an entry at the end of the list; the text part keeps what it shows.
    void appendEntry(const QString& entry);

    QString text() const { return currentText(); }
    void setText(const QString& text);

    void showPopup() override;

signals:
    void chosen();
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchForSecondClick();
    void stopWatching();

    // Where the list stood, on the screen, when an entry was clicked; empty when no second
    // click is awaited.
    QRect m_clickedList;
    QTimer m_secondClickWait;
    bool m_watchingList = false;
};

} // namespace quiz
