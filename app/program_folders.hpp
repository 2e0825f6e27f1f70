// The folder of this run's working files and of its single-copy lock,
// chosen once per run from the folder the program runs from (see
// service/working_folder.hpp).
#pragma once

#include <QString>
#include <functional>

namespace placewise {

QString workingFolder();
QString instanceLockPath();
// The socket the running copy listens on for a second start, beside the
// lock, so the copy that holds a lock is the one a second start asks.
QString showRequestSocketPath();
// The same for any working folder: beside its lock when that path fits in
// a local socket address, else a short name made from the folder's path in
// the folder `privateFolder` gives, one of the user's own, so each working
// folder still has a socket of its own.
QString showRequestSocketPath(const QString& folder, const std::function<QString()>& privateFolder);

}  // namespace placewise
