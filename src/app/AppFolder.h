// The installation folder a program uses when none is named: one per user, where per-user data
// belongs on this platform, the same for every program of the product.
#pragma once

#include <QString>

namespace tv::app {

/// $XDG_DATA_HOME/tallyvane, else ~/.local/share/tallyvane.
QString defaultAppFolder();

} // namespace tv::app
