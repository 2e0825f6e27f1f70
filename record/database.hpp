// A thin layer over the SQLite C API for the record: a connection, prepared
// statements with bound parameters, and transactions that roll back unless
// committed. Every failure becomes a RecordError of the matching kind.
//
// Every file SQLite opens in this process is looked at through its new
// descriptor before SQLite uses it: anything but a regular file or a folder
// (a device, a FIFO, a socket) is closed at once, unread and unwritten, and
// the open fails. The system's random source is the one device let through.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "record/record_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace placewise {

class Statement;

class Database {
 public:
  // Read access never creates the file and never writes to it.
  Database(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout, RecordAccess access);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(const char* sql);
  // Ends the open transaction without keeping it; never throws.
  void rollback() noexcept;
  Statement prepare(std::string_view sql);
  // Throws the RecordError for SQLite result code `code`.
  [[noreturn]] void fail(int code) const;
  const std::filesystem::path& file() const { return file_; }
  RecordAccess access() const { return access_; }
  // The first whole number of a query's first row (a PRAGMA's value); 0
  // when there is no row.
  std::int64_t number(std::string_view sql);

 private:
  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  RecordAccess access_;
};

class Statement {
 public:
  Statement(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  ~Statement();
  Statement& operator=(Statement&&) = delete;

  // Parameters numbered from 1.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::optional<std::string>& text);
  Statement& bind(int index, const std::optional<double>& value);
  Statement& bindBlob(int index, std::string_view bytes);

  // True while there is a row; false when done.
  bool step();
  void reset();

  // Columns numbered from 0.
  std::int64_t integer(int column) const;
  double real(int column) const;
  bool isNull(int column) const;
  std::string_view text(int column) const;
  std::string_view blob(int column) const;

 private:
  Database* db_;
  sqlite3_stmt* stmt_;
};

// BEGIN IMMEDIATE (a writer waits for the lock at the start, never half-way)
// and ROLLBACK unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace placewise
