// SQLite result codes map onto the kinds of RecordError; the notice names
// the file and says plainly what is wrong with it.
#include "record/database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace placewise {
namespace {

using OpenCall = int (*)(const char*, int, int);
// SQLite's own open call, saved by guardOpens; openRegularFile calls through it, and it stays null
// while the guard is not installed.
OpenCall systemOpen = nullptr;

// Opens without blocking (a FIFO would otherwise wait for a writer) and
// keeps the descriptor only for a regular file, a folder (SQLite opens the
// folder to sync it) or the random source.
int openRegularFile(const char* path, int flags, int mode) {
  // O_NOCTTY keeps a terminal from becoming the controlling one if opened before it is rejected.
  const int fd = systemOpen(path, flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return fd;
  struct stat info {};
  const bool wanted = fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ||
                                                 (S_ISCHR(info.st_mode) && std::strcmp(path, "/dev/urandom") == 0));
  if (!wanted) {
    close(fd);
    // ENXIO makes SQLite see an ordinary failed open, which it reports as a file it cannot open.
    errno = ENXIO;
    return -1;
  }
  // Blocking mode is put back only when the caller did not ask for non-blocking itself.
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Puts openRegularFile in the place of the system's open in SQLite's file
// layer, once, before the first connection.
void guardOpens() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // A file layer without system-call hooks (version below 3) is left as it is, and opens then go
    // unguarded.
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall) return;
    systemOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    if (systemOpen) vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openRegularFile));
  });
}

RecordError::Kind kindOf(int code) {
  // Extended result codes are switched on for every connection, so the low byte is taken to reach
  // the primary code. For example, a busy-snapshot code still maps to Locked.
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return RecordError::Kind::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return RecordError::Kind::Corrupt;
    case SQLITE_READONLY:
    case SQLITE_PERM: return RecordError::Kind::ReadOnly;
    case SQLITE_FULL: return RecordError::Kind::Full;
    case SQLITE_CANTOPEN: return RecordError::Kind::CannotOpen;
    default: return RecordError::Kind::Failed;
  }
}

std::string reasonOf(RecordError::Kind kind, const char* message) {
  switch (kind) {
    case RecordError::Kind::Locked: return "is in use by another program and stayed locked too long";
    case RecordError::Kind::Corrupt: return "is damaged or is not a record file";
    case RecordError::Kind::ReadOnly: return "cannot be written (it or its folder is read-only)";
    case RecordError::Kind::Full: return "cannot be written: the disk is full";
    case RecordError::Kind::CannotOpen: return "cannot be opened";
    // Only this kind carries SQLite's own message, since the other kinds already say plainly what
    // is wrong.
    default: return std::string("failed: ") + message;
  }
}

// The file as a URI, so that no character of its path is taken for part of
// one; an unchanging file is read without locks or the shared files.
std::string fileUri(const std::filesystem::path& file, RecordAccess access) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  // Each byte outside letters, digits and "/-._~" becomes %XX, so a "?" or "#" in a folder name is
  // read as part of the path and not as the start of URI parameters. A space, for example, becomes
  // "%20".
  for (unsigned char c : std::filesystem::absolute(file).string()) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  // immutable=1 tells SQLite the file cannot change, so it takes no locks and opens no journal or
  // WAL files.
  return access == RecordAccess::ReadUnchanging ? uri + "?immutable=1" : uri;
}

}  // namespace

Database::Database(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout, RecordAccess access)
    : file_(file), access_(access) {
  // The guard must be in place before the first sqlite3_open_v2 opens any file.
  guardOpens();
  const int flags = access == RecordAccess::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                  : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  // Write access does not set SQLITE_OPEN_URI, so it takes the plain path, while read access
  // always takes the URI.
  const std::string name = access == RecordAccess::Write ? file.string() : fileUri(file, access);
  const int code = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    const RecordError::Kind kind = kindOf(code);
    // SQLite leaves db_ null only when it could not allocate a connection; otherwise the handle
    // holds the error message and must still be closed.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw RecordError(kind, "The record file " + file.string() + " " + reasonOf(kind, message.c_str()) + ".");
  }
  sqlite3_extended_result_codes(db_, 1);
  // A lock held by another connection is waited on for up to this long before the call fails as
  // Locked.
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
  // Each page's cells are checked against the page as it is read, so more
  // kinds of damage are reported as damage rather than read as data.
  sqlite3_exec(db_, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
}

Database::~Database() { sqlite3_close(db_); }

void Database::fail(int code) const {
  const RecordError::Kind kind = kindOf(code);
  throw RecordError(kind, "The record file " + file_.string() + " " + reasonOf(kind, sqlite3_errmsg(db_)) + ".");
}

// The result is ignored so that this can run from destructors and while another error is being
// thrown.
void Database::rollback() noexcept { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

void Database::exec(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(code);
}

std::int64_t Database::number(std::string_view sql) {
  Statement s = prepare(sql);
  return s.step() ? s.integer(0) : 0;
}

Statement Database::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The length is passed, so the view need not end in a null character.
  const int code = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (code != SQLITE_OK) fail(code);
  return Statement(*this, stmt);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::int64_t value) {
  const int code = sqlite3_bind_int64(stmt_, index, value);
  if (code != SQLITE_OK) db_->fail(code);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  const int code = sqlite3_bind_double(stmt_, index, value);
  if (code != SQLITE_OK) db_->fail(code);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away once bind
  // returns.
  const int code = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) db_->fail(code);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  if (text) return bind(index, std::string_view(*text));
  const int code = sqlite3_bind_null(stmt_, index);
  if (code != SQLITE_OK) db_->fail(code);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
  if (value) return bind(index, *value);
  const int code = sqlite3_bind_null(stmt_, index);
  if (code != SQLITE_OK) db_->fail(code);
  return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
  const int code = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (code != SQLITE_OK) db_->fail(code);
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // Any code other than ROW or DONE throws through fail, which never returns.
  db_->fail(code);
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // Without clearing, the next run would reuse the previous values of any parameters left unbound.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string_view Statement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // A NULL column gives an empty view. The view points into SQLite's memory and lasts only until
  // the next step, reset or finalize.
  return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

std::string_view Statement::blob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

// Throws, with Locked among the possible kinds, if the write lock cannot be taken within the busy
// timeout.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) db_.rollback();
}

void Transaction::commit() {
  // done_ is set only after COMMIT succeeds. If COMMIT throws, the destructor still rolls back.
  db_.exec("COMMIT");
  done_ = true;
}

}  // namespace placewise
