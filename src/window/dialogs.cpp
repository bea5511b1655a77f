// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace window {

void QtDialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

QString QtDialogs::input(QWidget* parent, const QString& prompt)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, QString::fromLatin1(kApplicationTitle),
                                                prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? typed : QString();
}

bool QtDialogs::ask(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace window
