// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace window {

int captionWidth(const QWidget* window)
{
    // Window managers draw the caption in a bold face, beside the window's icon and up to
    // three buttons; Qt sizes a message box for a narrower caption.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 4 * titleBar;
}

namespace {
// A message box keeps to the width its contents need; a spacer across its grid makes room
// for the whole caption as well.
void makeRoomForCaption(QMessageBox& box)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(
            new QSpacerItem(captionWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// Messages carry names of files and folders and texts of the question database: shown as they
// stand, never as markup.
void showPlain(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
}
} // namespace

void QtDialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Ok, parent);
    showPlain(box);
    makeRoomForCaption(box);
    box.exec();
}

QString QtDialogs::input(QWidget* parent, const QString& prompt)
{
    QInputDialog box(parent);
    box.setWindowTitle(QString::fromLatin1(kApplicationTitle));
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(prompt);
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

bool QtDialogs::ask(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    showPlain(box);
    box.setDefaultButton(QMessageBox::No);
    makeRoomForCaption(box);
    return box.exec() == QMessageBox::Yes;
}

int QtDialogs::choose(QWidget* parent, const QString& question, const QStringList& choices)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), question,
                    QMessageBox::NoButton, parent);
    showPlain(box);
    std::vector<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
    if (!buttons.empty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    // Escape closes the box as no choice.
    QPushButton* none = box.addButton(QMessageBox::Cancel);
    box.setEscapeButton(none);
    makeRoomForCaption(box);
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? -1 : int(chosen - buttons.begin());
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested);
}

QString QtDialogs::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QDir::homePath(), filter);
}

QString QtDialogs::folderName(QWidget* parent, const QString& caption, const QString& current)
{
    return QFileDialog::getExistingDirectory(parent, caption,
                                             current.isEmpty() ? QDir::homePath() : current);
}

} // namespace window
