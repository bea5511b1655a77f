// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/dialogs.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace pool {
class Database;
}

namespace figures {

class PictureWindow;
class TableWindow;

enum class Handling { Fit, Corner };

struct FigureEntry {
    QString number;
    QString file;
    Handling handling;
    // What the figure shows, in words; empty when the database says nothing.
    QString description = {};
};

// The name of a figure, as questions give it: its file's name without the extension ("T-1").
QString figureName(const FigureEntry& entry);
using FigureTable = std::vector<FigureEntry>;

// The figures the program knows without a Figures table in the database.
const FigureTable& builtinFigureTable();
// The database's Figures table when it has one, else the built-in table.
FigureTable figureTableFor(const pool::Database* database);
// The first entry whose number equals `number` with the spaces around it removed; the
// comparison is exact and case-sensitive. Null on a miss.
const FigureEntry* findFigure(const FigureTable& table, const QString& number);
// Why a figure file name from the database may not be read, if it may not: figures are
// read from the program's folder, so a name must stay inside it.
std::optional<QString> figureNameProblem(const QString& file);

// The geometry of the screen a window is on, in pixels.
using ScreenGeometry = std::function<QRect(const QWidget* window)>;
// The frame the window manager has put around a window, in pixels.
using WindowFrame = std::function<QMargins(const QWidget* window)>;

// The figure step that ends every change of question, the Show Picture button it drives,
// and the picture and table windows.
class FigureController : public QObject {
    Q_OBJECT
public:
    FigureController(QAbstractButton* showPictureButton, window::Dialogs& dialogs,
                     QObject* parent = nullptr);
    ~FigureController() override;

    void setFigureTable(FigureTable table);
    // Tests place windows on a screen of known size, and in frames of known size.
    void setScreenGeometry(ScreenGeometry screenGeometry);
    void setWindowFrame(WindowFrame windowFrame);

    // Looks up the current question number (as stored; spaces around it are removed here).
    void figureStep(const QString& number);
    // The Show Picture button's click.
    void Command11_Click();
    // Hides the picture window (after a correct answer).
    void hidePictureWindow();

    bool figureShown() const { return m_figureShown; }
    // The windows as they are now; null before their first use and after the close box.
    PictureWindow* pictureWindow() const;
    TableWindow* tableWindow() const;

private:
    PictureWindow& picture();
    TableWindow& table();
    void hit(const FigureEntry& entry, const QString& number);
    void miss();

    QAbstractButton* m_showPictureButton;
    window::Dialogs& m_dialogs;
    FigureTable m_table;
    ScreenGeometry m_screenGeometry;
    WindowFrame m_windowFrame;
    bool m_figureShown = false;
    QPointer<PictureWindow> m_picture;
    QPointer<TableWindow> m_tableWindow;
};

} // namespace figures
