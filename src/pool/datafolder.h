// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pool {

// The folder where the program keeps what belongs to one user: $XDG_DATA_HOME/vorpella,
// by default ~/.local/share/vorpella. It may not exist yet.
QString userDataFolder();

} // namespace pool
