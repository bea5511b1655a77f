// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool: builds, checks and exports the question database.
#include "commandline.h"

#include <QCoreApplication>

using namespace poolcommand;

namespace {
int runCommand(const QStringList& arguments)
{
    const QString command = arguments.value(1);
    int (*const run)(const QStringList&) = command == u"import"     ? importCommand
                                           : command == u"check"    ? checkCommand
                                           : command == u"export"   ? exportCommand
                                           : command == u"progress" ? progressCommand
                                                                    : nullptr;
    if (!run)
        return programOptions(arguments);
    // "vorpella-pool import --help" asks for the help text, as --help alone does.
    const QStringList rest = arguments.mid(2);
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        printHelp();
        return kOk;
    }
    return run(arguments);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VORPELLA_VERSION));
    return finishOutput(runCommand(app.arguments()));
}
