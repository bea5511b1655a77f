// SPDX-License-Identifier: GPL-3.0-or-later
#include "pooltool.h"

#include <QProcess>

namespace pooltool {

Run run(const QStringList& arguments, const QString& workingDirectory, int timeoutMs,
        const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProgram(QStringLiteral(VORPELLA_BINARY_DIR "/vorpella-pool"));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start();
    Run result;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace pooltool
