// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QWindow;

namespace about {

// frmAbout: a fixed-size, modeless box that goes away as soon as the user turns to
// another window of the program.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    AboutWindow();

    void Command1_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Moves of the keyboard focus between windows; null means another program.
    void focusWindowChanged(QWindow* window);
    QLabel* addLabel(const char* name, const QString& text, QRect twips, Qt::Alignment alignment);

    QLabel* m_picture;
    QPushButton* m_ok;
    // Only a window that was active can be deactivated; this keeps focus changes that
    // were under way when the window opened from hiding it again.
    bool m_wasActive = false;
};

} // namespace about
