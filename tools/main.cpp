// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool: builds, checks and exports the question database.
#include "commandline.h"

#include <QCoreApplication>

using namespace poolcommand;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VORPELLA_VERSION));
    const QStringList arguments = app.arguments();
    const QString command = arguments.value(1);
    if (command == u"import")
        return importCommand(arguments);
    if (command == u"check")
        return checkCommand(arguments);
    if (command == u"export")
        return exportCommand(arguments);
    return programOptions(arguments);
}
