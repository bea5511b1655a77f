// Stand-in until the figure windows are built: every question is a miss.
#include "figurecontroller.h"

#include <QAbstractButton>

namespace figures {

const FigureTable& builtinFigureTable()
{
    static const FigureTable table;
    return table;
}

FigureTable figureTableFor(const pool::Database*)
{
    return builtinFigureTable();
}

FigureController::FigureController(QAbstractButton* showPictureButton, window::Dialogs& dialogs,
                                   QObject* parent)
    : QObject(parent)
    , m_showPictureButton(showPictureButton)
    , m_dialogs(dialogs)
{
}

FigureController::~FigureController() = default;

void FigureController::setFigureTable(FigureTable table)
{
    m_table = std::move(table);
}

void FigureController::figureStep(const QString&)
{
    m_showPictureButton->hide();
}

void FigureController::Command11_Click() {}

void FigureController::hidePictureWindow() {}

} // namespace figures
