// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace pool {

// Why a figure file name from a question database may not be read, if it may not: figures
// are read from one folder (`folderInWords`, such as "the program's folder"), so a name
// must be relative and must not lead out of it.
std::optional<QString> figureFileProblem(const QString& file, const QString& folderInWords);

} // namespace pool
