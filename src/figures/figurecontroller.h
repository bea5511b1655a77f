#pragma once

#include "window/dialogs.h"

#include <QObject>
#include <QString>

#include <vector>

class QAbstractButton;
class QWidget;

namespace pool {
class Database;
}

namespace figures {

enum class Handling { Fit, Corner };

struct FigureEntry {
    QString number;
    QString file;
    Handling handling;
};
using FigureTable = std::vector<FigureEntry>;

// The figures the program knows without a Figures table in the database.
const FigureTable& builtinFigureTable();
// The database's Figures table when it has one, else the built-in table.
FigureTable figureTableFor(const pool::Database* database);

// The figure step that ends every change of question, the Show Picture button it drives,
// and the picture and table windows.
class FigureController : public QObject {
    Q_OBJECT
public:
    FigureController(QAbstractButton* showPictureButton, window::Dialogs& dialogs,
                     QObject* parent = nullptr);
    ~FigureController() override;

    void setFigureTable(FigureTable table);

    // Looks up the current question number (as stored; spaces around it are removed here).
    void figureStep(const QString& number);
    // The Show Picture button's click.
    void Command11_Click();
    // Hides the picture window (after a correct answer).
    void hidePictureWindow();

private:
    QAbstractButton* m_showPictureButton;
    window::Dialogs& m_dialogs;
    FigureTable m_table;
};

} // namespace figures
