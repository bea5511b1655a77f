// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace window {

// The program's icon, shared by all its windows: a lattice mast sending out waves.
QIcon programIcon();

} // namespace window
