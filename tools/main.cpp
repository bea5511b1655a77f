// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool: builds, checks and exports the question database.
#include "commandline.h"

#include <QCoreApplication>

using namespace poolcommand;

namespace {
int runCommand(const QStringList& arguments)
{
    const QString command = arguments.value(1);
    if (command == u"import")
        return importCommand(arguments);
    if (command == u"check")
        return checkCommand(arguments);
    if (command == u"export")
        return exportCommand(arguments);
    if (command == u"--help" || command == u"-h" || command == u"help") {
        out() << kUsageText;
        return kOk;
    }
    return usage(command.isEmpty() ? QString()
                                   : QStringLiteral("unknown command \"%1\"").arg(command));
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return finishOutput(runCommand(app.arguments()));
}
