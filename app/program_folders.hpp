// This run's folders, chosen once (see service/working_folder.hpp): the
// working files' folder, and the user's private folder that holds the
// single-copy lock and the running copy's socket.
#pragma once

#include <QString>

namespace placewise {

QString workingFolder();
QString instanceLockPath();
QString showRequestSocketPath();

}  // namespace placewise
