// Files the user chose to write (a CSV, a PDF, a picture): written whole
// through a temporary file beside the target, or not at all.
#pragma once

#include <QString>
#include <string>

namespace placewise {

// Writes `bytes` to `path`; empty when done, else why not in plain words
// ("the disk is full", "the folder /x cannot be written").
QString writeWholeFile(const QString& path, const std::string& bytes);

}  // namespace placewise
