// The record file's shape: its tables, the one place they change (the
// migrations, an ordered list, each run once in a transaction of its own),
// and the checks that make a file ours before anything in it changes.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "record/database.hpp"

namespace placewise {

// Opens the record as RecordStore's constructor says (see there).
std::unique_ptr<Database> openRecord(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                                     RecordAccess access);

}  // namespace placewise
