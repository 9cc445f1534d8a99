#pragma once
// The player's stored settings: a typed key-value store (32-bit integers, 32-bit floats,
// strings) in one SQLite file of the data directory, one row per key.
//
// Durability: every setter is its own transaction, committed before the setter returns, in
// WAL mode with synchronous=NORMAL. A process killed (even by SIGKILL) right after a setter
// keeps the value; only a power cut can lose the last commits, never the file's integrity.
//
// A file that cannot be opened or fails SQLite's quick check is moved aside (kept under a
// new name beside it), one line is logged, and the store starts empty, so the game runs on
// its defaults instead of refusing to start.
//
// The game reaches one store process-wide through current(); the app opens it in the data
// directory at start-up, tests open one in a temporary directory. Safe from any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

enum class StoredType { Int, Float, String };

class StoredSettings {
 public:
  // The store's file name inside the data directory.
  static constexpr const char* kFileName = "stored_settings.sqlite";

  // Opens (or creates) the store in `file`, creating its directory. Never null: when the
  // file is unusable and cannot be replaced, the store lives in memory for this run (logged).
  static std::unique_ptr<StoredSettings> open(const std::filesystem::path& file);
  // A store that lasts for this run only.
  static std::unique_ptr<StoredSettings> openInMemory();

  ~StoredSettings();
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  // An absent key gives the default. A key of another type gives the default too (logged
  // once per key), except that an integer reads as a float.
  int32_t getInt(std::string_view key, int32_t def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = "") const;
  bool hasKey(std::string_view key) const;
  std::optional<StoredType> typeOf(std::string_view key) const;

  // Each returns once the value is committed; false (and a log line) when the write failed.
  // A setter replaces the key's value and its type.
  bool setInt(std::string_view key, int32_t value);
  bool setFloat(std::string_view key, float value);
  bool setString(std::string_view key, std::string_view value);
  bool deleteKey(std::string_view key);
  bool deleteAll();

  // "KEY=VALUE" as a command line gives it: an integer when VALUE is one (32-bit), else a
  // float when it is a finite number, else a string. "KEY:int=", "KEY:float=" and
  // "KEY:string=" choose the type. False with `error` set for a malformed assignment.
  bool assign(std::string_view assignment, std::string* error = nullptr);

  // The database file; empty for an in-memory store.
  const std::filesystem::path& file() const { return file_; }
  // Where an unusable file was moved at open; empty when nothing was moved.
  const std::filesystem::path& movedAside() const { return movedAside_; }

  // The process-wide store. Until one is installed, an in-memory store (logged once), so
  // nothing crashes; its values are lost at exit.
  static StoredSettings& current();
  // Installs a store (nullptr: none) and returns the one it replaces.
  static std::shared_ptr<StoredSettings> setCurrent(std::shared_ptr<StoredSettings> store);

 private:
  StoredSettings() = default;
  bool openFile(const std::filesystem::path& file, std::string& error);
  bool openMemory(std::string& error);
  bool prepare(std::string& error);
  void closeDb();
  struct Row;
  std::optional<Row> read(std::string_view key) const;
  bool write(std::string_view key, StoredType type, const void* value);
  void wrongType(std::string_view key, StoredType stored, StoredType wanted) const;
  bool fail(const char* what, std::string_view key) const;

  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace eng
