/*
 * Keeps typed values in a one-table SQLite database. Opening tries the file itself, then a fresh
 * file after moving the bad one aside, then memory. It prepares four statements that later calls
 * reuse: getters decode a row through read(), setters bind and run the upsert in write(). Public
 * calls that touch the database hold the store's mutex_, because the connection and its statements
 * are shared. A statement left null by a failed open turns reads into defaults and writes into
 * false. A separate global mutex guards the process-wide store.
 */
#include "engine/platform/stored_settings.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/clock.h"

namespace eng {
namespace fs = std::filesystem;

// One decoded row; only the field that matches `type` is filled. `null` is kept apart because
// SQLite's column readers turn NULL into 0, which would pass for a stored zero.
struct StoredSettings::Row {
  StoredType type = StoredType::Int;
  int64_t i = 0;
  double d = 0.0;
  bool null = false;
  std::string s;
};

namespace {

// The type column holds these numbers; they are part of the file format.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

const char* typeName(StoredType t) {
  switch (t) {
    case StoredType::Int:
      return "an integer";
    case StoredType::Float:
      return "a float";
    case StoredType::String:
      return "a string";
  }
  return "?";
}

std::string sqliteError(sqlite3* db, int rc) {
  std::string msg = sqlite3_errstr(rc);
  if (db) {
    const char* detail = sqlite3_errmsg(db);
    // The connection's message is added only when it says more than the general text, so a lock
    // reads "database is locked" once, not twice.
    if (detail && msg != detail) msg += std::string(": ") + detail;
  }
  return msg;
}

// Runs a statement that returns at most one row of one text column; the text, or nullopt
// with `error` set.
std::optional<std::string> queryText(sqlite3* db, const char* sql, std::string& error) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    error = sqliteError(db, rc);
    sqlite3_finalize(st);
    return std::nullopt;
  }
  std::string text;
  // No row at all is a success with empty text, and so is a NULL column; only an error gives
  // nullopt. The error text is taken before sqlite3_finalize, while the connection still describes
  // this failure.
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    if (t) text = reinterpret_cast<const char*>(t);
  } else if (rc != SQLITE_DONE) {
    error = sqliteError(db, rc);
    sqlite3_finalize(st);
    return std::nullopt;
  }
  sqlite3_finalize(st);
  return text;
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    // SQLite allocates this message, so it is copied into `error` and then released with
    // sqlite3_free.
    error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// A name beside `file` that does not exist yet: <file>.unreadable-yyyyMMdd-HHmmss[-n].
fs::path asideName(const fs::path& file) {
  LocalDateTime t = Clock::localNow();
  std::string stamp = fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", t.year, t.month, t.day, t.hour,
                                  t.minute, t.second);
  fs::path base = file;
  base += ".unreadable-" + stamp;
  fs::path candidate = base;
  std::error_code ec;
  // The first candidate carries no number, so a second file set aside within the same second ends
  // in "-2". An error from exists() counts as absent and ends the loop.
  for (int n = 2; fs::exists(candidate, ec); ++n) {
    candidate = base;
    candidate += fmt::format("-{}", n);
  }
  return candidate;
}

// Extended result codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, which is SQLITE_BUSY.
bool isLockError(int rc) {
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Guards the two variables below; a store's own mutex_ covers only its database.
std::mutex currentMutex;
std::shared_ptr<StoredSettings> currentStore;
bool warnedNoStore = false;

}  // namespace

std::unique_ptr<StoredSettings> StoredSettings::open(const fs::path& file) {
  std::unique_ptr<StoredSettings> s(new StoredSettings());
  std::string error;
  std::error_code ec;
  if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  // SQLite takes a zero-byte file for a new database; for us it is a store that lost its
  // values, and the player should see that in the log like any other unreadable store.
  const bool zeroBytes = fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec;
  // zeroBytes had to be taken before this call: a successful open creates the table, and the file
  // is no longer empty afterwards.
  if (s->openFile(file, error)) {
    std::string countError;
    if (zeroBytes &&
        queryText(s->db_, "SELECT count(*) FROM stored_settings", countError).value_or("") == "0")
      logError("stored settings: {} could not be read (an empty file); started from the defaults",
               file.string());
    return s;
  }
  // The code is read before closeDb() drops the connection. A file that merely fails the quick
  // check leaves no lock code here, so it goes on to be moved.
  int code = s->db_ ? sqlite3_extended_errcode(s->db_) : 0;
  s->closeDb();

  // Another process holding the file is no sign of damage, and what is not a file is not
  // ours to move: leave both alone.
  bool present = fs::is_regular_file(file, ec);
  if (present && !isLockError(code)) {
    fs::path aside = asideName(file);
    fs::rename(file, aside, ec);
    if (!ec) {
      std::error_code ignored;
      fs::path wal = file, shm = file;
      wal += "-wal";
      shm += "-shm";
      fs::path asideWal = aside;
      asideWal += "-wal";
      // The write-ahead log can hold commits that are not yet in the main file, so it follows
      // under the matching name, where SQLite looks for it. Left behind, it would sit beside the
      // fresh database. The -shm file is only an index that SQLite rebuilds from the log.
      if (fs::exists(wal, ignored)) fs::rename(wal, asideWal, ignored);
      fs::remove(shm, ignored);
      std::string reopenError;
      if (s->openFile(file, reopenError)) {
        s->movedAside_ = aside;
        logError(
            "stored settings: {} could not be read ({}); kept it as {} and started from the "
            "defaults",
            file.string(), error, aside.filename().string());
        return s;
      }
      // Handles from the failed attempt are released so that openMemory() below starts from null
      // ones.
      s->closeDb();
      error += "; a fresh file failed too: " + reopenError;
    } else {
      error += "; could not move it aside: " + ec.message();
    }
  }
  logError("stored settings: {} is not usable ({}); values of this run will not be kept",
           file.string(), error);
  std::string memError;
  if (!s->openMemory(memError)) logError("stored settings: in-memory store failed: {}", memError);
  return s;
}

std::unique_ptr<StoredSettings> StoredSettings::openInMemory() {
  std::unique_ptr<StoredSettings> s(new StoredSettings());
  std::string error;
  if (!s->openMemory(error)) logError("stored settings: in-memory store failed: {}", error);
  return s;
}

StoredSettings::~StoredSettings() {
  closeDb();
}

// Statements are finalized first because sqlite3_close refuses a connection that still has any.
// Null handles are fine and everything is nulled afterwards, so this works after a partly failed
// open and can run again in the destructor.
void StoredSettings::closeDb() {
  for (sqlite3_stmt** st : {&select_, &upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// On false the caller must still run closeDb(): SQLite usually hands out a connection even when
// opening fails, and later steps may leave some statements prepared. SQLITE_OPEN_NOMUTEX turns off
// SQLite's own locking of the connection, so mutex_ has to serialize every use once the store is
// shared.
bool StoredSettings::openFile(const fs::path& file, std::string& error) {
  file_ = file;
  int rc =
      sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = sqliteError(db_, rc);
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  // A lock held by another process is waited on for up to 2000 ms before a statement fails as
  // busy.
  sqlite3_busy_timeout(db_, 2000);
  // Opening succeeds on any file; damage shows at the first statement, so look now.
  auto check = queryText(db_, "PRAGMA quick_check", error);
  if (!check) return false;
  if (*check != "ok") {
    error = "integrity check: " + *check;
    return false;
  }
  // The table is checked before anything rewrites the file, so a file that is not ours is
  // moved aside exactly as it was found.
  if (!prepare(error)) return false;
  if (!queryText(db_, "PRAGMA journal_mode=WAL", error)) return false;
  return exec(db_, "PRAGMA synchronous=NORMAL", error);
}

bool StoredSettings::openMemory(std::string& error) {
  file_.clear();
  int rc = sqlite3_open_v2(
      ":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = sqliteError(db_, rc);
    return false;
  }
  return prepare(error);
}

// Creates the table if needed and prepares the four statements. A table of that name with other
// columns survives CREATE TABLE IF NOT EXISTS, but the statements then fail to prepare and the
// open fails. STRICT with an ANY column stores values unconverted, so the string "007" stays text.
// `value` may be NULL because getFloat() relies on that for NaN.
bool StoredSettings::prepare(std::string& error) {
  if (!exec(db_,
            "CREATE TABLE IF NOT EXISTS stored_settings ("
            " key TEXT PRIMARY KEY NOT NULL,"
            " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
            " value ANY) STRICT",
            error))
    return false;
  // Each entry points at the member to fill, so statements after a failed one stay null, which the
  // methods test before use.
  struct {
    sqlite3_stmt** st;
    const char* sql;
  } statements[] = {
      {&select_, "SELECT type, value FROM stored_settings WHERE key = ?1"},
      {&upsert_,
       "INSERT INTO stored_settings (key, type, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&delete_, "DELETE FROM stored_settings WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM stored_settings"},
  };
  for (auto& s : statements) {
    int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr);
    if (rc != SQLITE_OK) {
      error = sqliteError(db_, rc);
      return false;
    }
  }
  return true;
}

// The caller must hold mutex_, since select_ is shared; the lock is not taken here because
// std::mutex cannot be locked twice by one thread. An absent key and a failed read both give
// nullopt, but only the failure is logged.
std::optional<StoredSettings::Row> StoredSettings::read(std::string_view key) const {
  if (!select_) return std::nullopt;
  sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::optional<Row> row;
  int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) {
    Row r;
    int type = sqlite3_column_int(select_, 0);
    int valueType = sqlite3_column_type(select_, 1);
    r.null = valueType == SQLITE_NULL;
    if (type == kTypeInt) {
      r.type = StoredType::Int;
      r.i = sqlite3_column_int64(select_, 1);
    } else if (type == kTypeFloat) {
      r.type = StoredType::Float;
      r.d = sqlite3_column_double(select_, 1);
    } else {
      r.type = StoredType::String;
      const void* bytes = sqlite3_column_blob(select_, 1);
      int n = sqlite3_column_bytes(select_, 1);
      // The bytes belong to SQLite and last only until the reset below, so they are copied now.
      // Using the length rather than a terminator keeps embedded zero bytes.
      if (bytes && n > 0) r.s.assign(static_cast<const char*>(bytes), static_cast<size_t>(n));
    }
    row = std::move(r);
  } else if (rc != SQLITE_DONE) {
    fail("read", key);
  }
  // Without the reset the statement would stay active and hold its read transaction open, and the
  // next bind would fail.
  sqlite3_reset(select_);
  sqlite3_clear_bindings(select_);
  return row;
}

bool StoredSettings::fail(const char* what, std::string_view key) const {
  logError("stored settings: {} of \"{}\" failed: {}", what, key,
           db_ ? sqlite3_errmsg(db_) : "no database");
  return false;
}

// Runs under the getter's lock, which also guards reported_. A key stays in that set until it is
// written again or everything is deleted.
void StoredSettings::wrongType(std::string_view key, StoredType stored, StoredType wanted) const {
  if (reported_.count(key)) return;
  reported_.emplace(key);
  logError("stored settings: \"{}\" holds {}, read as {}; gave the default", key, typeName(stored),
           typeName(wanted));
}

int32_t StoredSettings::getInt(std::string_view key, int32_t def) const {
  std::lock_guard lock(mutex_);
  auto row = read(key);
  if (!row) return def;
  if (row->type != StoredType::Int || row->null) {
    wrongType(key, row->type, StoredType::Int);
    return def;
  }
  return static_cast<int32_t>(row->i);
}

float StoredSettings::getFloat(std::string_view key, float def) const {
  std::lock_guard lock(mutex_);
  auto row = read(key);
  if (!row) return def;
  // Large integers round to the nearest float: 16777217 reads as 16777216.
  if (row->type == StoredType::Int && !row->null) return static_cast<float>(row->i);
  if (row->type != StoredType::Float) {
    wrongType(key, row->type, StoredType::Float);
    return def;
  }
  // SQLite keeps no NaN: it stores one as NULL.
  return row->null ? std::nanf("") : static_cast<float>(row->d);
}

std::string StoredSettings::getString(std::string_view key, std::string_view def) const {
  std::lock_guard lock(mutex_);
  auto row = read(key);
  if (!row) return std::string(def);
  if (row->type != StoredType::String) {
    wrongType(key, row->type, StoredType::String);
    return std::string(def);
  }
  return row->s;
}

// A row whose value is NULL, such as a stored NaN, still counts as present.
bool StoredSettings::hasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return read(key).has_value();
}

std::optional<StoredType> StoredSettings::typeOf(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto row = read(key);
  if (!row) return std::nullopt;
  return row->type;
}

// `value` must point to an int32_t, a float or a std::string_view, as `type` says; the casts below
// cannot check it. No transaction is opened, so SQLite commits the upsert by itself, and
// SQLITE_DONE means the commit is finished.
bool StoredSettings::write(std::string_view key, StoredType type, const void* value) {
  std::lock_guard lock(mutex_);
  if (!upsert_) return fail("write", key);
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  switch (type) {
    case StoredType::Int:
      sqlite3_bind_int(upsert_, 2, kTypeInt);
      sqlite3_bind_int(upsert_, 3, *static_cast<const int32_t*>(value));
      break;
    case StoredType::Float:
      sqlite3_bind_int(upsert_, 2, kTypeFloat);
      sqlite3_bind_double(upsert_, 3, *static_cast<const float*>(value));
      break;
    case StoredType::String: {
      auto text = *static_cast<const std::string_view*>(value);
      sqlite3_bind_int(upsert_, 2, kTypeString);
      sqlite3_bind_text(upsert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
  }
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  // The key may now have another type, so a later mismatch deserves a fresh log line.
  reported_.erase(std::string(key));
  return rc == SQLITE_DONE || fail("write", key);
}

bool StoredSettings::setInt(std::string_view key, int32_t value) {
  return write(key, StoredType::Int, &value);
}
bool StoredSettings::setFloat(std::string_view key, float value) {
  return write(key, StoredType::Float, &value);
}
bool StoredSettings::setString(std::string_view key, std::string_view value) {
  return write(key, StoredType::String, &value);
}

// Deleting an absent key is a success, as the statement still ends in SQLITE_DONE.
bool StoredSettings::deleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (!delete_) return fail("delete", key);
  sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(delete_);
  sqlite3_reset(delete_);
  sqlite3_clear_bindings(delete_);
  return rc == SQLITE_DONE || fail("delete", key);
}

bool StoredSettings::deleteAll() {
  std::lock_guard lock(mutex_);
  if (!deleteAll_) return fail("delete", "(every key)");
  int rc = sqlite3_step(deleteAll_);
  sqlite3_reset(deleteAll_);
  reported_.clear();
  return rc == SQLITE_DONE || fail("delete", "(every key)");
}

// Takes no lock itself, because the setters it calls lock mutex_. `error` is written only on
// failure.
bool StoredSettings::assign(std::string_view assignment, std::string* error) {
  auto bad = [&](std::string why) {
    if (error) *error = fmt::format("stored setting \"{}\": {}", assignment, why);
    return false;
  };
  // The first '=' splits, so "a=b=3" sets "a" to "b=3".
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) return bad("expected KEY=VALUE");
  std::string_view key = assignment.substr(0, eq);
  std::string_view value = assignment.substr(eq + 1);
  std::string_view type;
  // The last colon splits off the type: "ui:scale:float=2" stores "ui:scale" as a float, while
  // "ui:scale=2" is refused because "scale" is no type.
  if (size_t colon = key.rfind(':'); colon != std::string_view::npos) {
    type = key.substr(colon + 1);
    key = key.substr(0, colon);
  }
  if (key.empty()) return bad("the key is empty");

  int32_t i = 0;
  auto ri = std::from_chars(value.data(), value.data() + value.size(), i);
  // The whole text must parse: "12px" is no number and becomes a string. "3000000000" overflows
  // int32_t and becomes a float, and "inf" fails the finite test and becomes a string.
  bool isInt = !value.empty() && ri.ec == std::errc() && ri.ptr == value.data() + value.size();
  float f = 0;
  auto rf = std::from_chars(value.data(), value.data() + value.size(), f);
  bool isFloat = !value.empty() && rf.ec == std::errc() && rf.ptr == value.data() + value.size() &&
                 std::isfinite(f);

  if (type.empty()) {
    if (isInt) return setInt(key, i) || bad("could not be stored");
    if (isFloat) return setFloat(key, f) || bad("could not be stored");
    return setString(key, value) || bad("could not be stored");
  }
  if (type == "int") {
    if (!isInt) return bad(fmt::format("\"{}\" is not a 32-bit integer", value));
    return setInt(key, i) || bad("could not be stored");
  }
  if (type == "float") {
    if (!isFloat) return bad(fmt::format("\"{}\" is not a finite number", value));
    return setFloat(key, f) || bad("could not be stored");
  }
  if (type == "string") return setString(key, value) || bad("could not be stored");
  return bad(fmt::format("unknown type \"{}\" (int, float or string)", type));
}

// The reference stays good only while the store is owned, so whoever replaces it must keep the
// pointer setCurrent() returns until no caller uses the old one.
StoredSettings& StoredSettings::current() {
  std::lock_guard lock(currentMutex);
  if (!currentStore) {
    if (!warnedNoStore) {
      warnedNoStore = true;
      logWarning("stored settings: none opened; the values of this run will not be kept");
    }
    currentStore = openInMemory();
  }
  return *currentStore;
}

// The warning flag is not reset here, so installing nullptr later brings a new in-memory store
// without a second warning.
std::shared_ptr<StoredSettings> StoredSettings::setCurrent(std::shared_ptr<StoredSettings> store) {
  std::lock_guard lock(currentMutex);
  auto previous = std::move(currentStore);
  currentStore = std::move(store);
  return previous;
}

}  // namespace eng
