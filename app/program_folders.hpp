// The folder of this run's working files and of its single-copy lock,
// chosen once per run from the folder the program runs from (see
// service/working_folder.hpp).
#pragma once

#include <QString>

namespace placewise {

QString workingFolder();
QString instanceLockPath();
// The socket the running copy listens on for a second start, beside the
// lock, so the copy that holds a lock is the one a second start asks.
QString showRequestSocketPath();

}  // namespace placewise
