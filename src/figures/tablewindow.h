// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QTextEdit;

namespace figures {

inline const QString kTableFileName = QStringLiteral("NTO-1.rtf");

// frmTable: the table document "NTO-1.rtf" from the working directory, read when the
// window is first shown. A missing or unreadable file leaves the box empty.
class TableWindow : public QWidget {
    Q_OBJECT
public:
    TableWindow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadDocument();

    QTextEdit* m_richText;
    bool m_loaded = false;
};

} // namespace figures
