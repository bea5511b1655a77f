// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "figurecontroller.h"

#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <variant>

namespace pool {
class Database;
}

namespace figures {

// The largest figure drawn in a window, the size the pool program gives figures at most:
// those are drawn as they are, larger pictures scaled down.
inline const QSize kFigureArea(588, 360);

// The figure that a question names, drawn in the window that shows the question. Pictures
// are read from the question database's folder, once each, and kept until forgotten.
class FigureLabel : public QLabel {
    Q_OBJECT
public:
    explicit FigureLabel(QWidget* parent = nullptr);

    // The figure table, and the folder that holds the question database and its pictures.
    void setSource(FigureTable table, QString folder);
    // The figures of a question database, which lie in its folder.
    void setSourceOf(const pool::Database& database);
    const FigureTable& table() const { return m_table; }

    // Shows the figure of the question, or why it cannot be shown; hides itself when the
    // question names no figure.
    void showFigureOf(const QString& number);
    // Reads the figures of these questions while the window waits for the learner, one
    // picture between events, so that a later question finds its figure ready.
    void readAhead(QStringList numbers);
    // Drops the pictures read so far, which bounds what is kept.
    void forgetPictures();

    // The figure shown: its name ("T-1") and what it shows in words; empty when none is.
    const QString& shownName() const { return m_shownName; }
    const QString& shownDescription() const { return m_shownDescription; }

private:
    // The picture of a file, read once and scaled to the figure area, or why it cannot be
    // read.
    std::variant<QPixmap, QString> picture(const QString& file);
    void readNext();

    FigureTable m_table;
    QString m_folder;
    QHash<QString, QPixmap> m_pictures;
    QStringList m_toRead;
    QString m_shownName;
    QString m_shownDescription;
};

} // namespace figures
