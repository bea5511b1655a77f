// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs vorpella-pool as a user would, for the tests of the program.
namespace pooltool {

struct Run {
    int exitCode = -1; // -1 when the program did not end normally within the time limit
    QString out;
    QString err;
};

// Runs the program built beside the tests; `timeoutMs` bounds how long it may take.
Run run(const QStringList& arguments, const QString& workingDirectory = {}, int timeoutMs = 60000,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace pooltool
