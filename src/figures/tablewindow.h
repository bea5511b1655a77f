// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <optional>

class QTextEdit;

namespace figures {

inline const QString kTableFileName = QStringLiteral("NTO-1.rtf");

// frmTable: the table document "NTO-1.rtf" from the working directory, read before the
// window is first shown.
class TableWindow : public QWidget {
    Q_OBJECT
public:
    TableWindow();

    // Reads the document into the box the first time; later calls do nothing. A missing
    // file leaves the box empty without a word: the document is optional. Any other
    // failure leaves it empty too and says why.
    std::optional<QString> loadDocument();

private:
    QTextEdit* m_richText;
    bool m_loaded = false;
};

} // namespace figures
