#pragma once
// The preference store: ints and floats by key that survive quit, suspend and crash, kept in
// one SQLite file. The table is read once at open and every read is served from memory; writes
// are buffered and the next save commits the whole buffer as one transaction (WAL,
// synchronous=FULL), so a crash leaves either all of a save or none of it.
//
// While open, the store holds an exclusive lock on its file. A second instance therefore finds
// the store busy and runs detached (reads see only its own buffer, saves are refused) instead
// of overwriting this one's progress with defaults. A busy file is never touched.
//
// A file SQLite reports as not a database or corrupt, at open (which also runs
// `PRAGMA quick_check`) or when a save fails, is moved aside with its -wal and -shm, never
// deleted, and a fresh file takes its place at once: at open it gets every row that could
// still be read from the damaged one, when saving every value this store holds. So is a file
// whose schema is not exactly this store's (another program's database, a damaged or altered
// table), checked at open. Either way one log line says so, with SQLite's own words for the
// damage, escaped. One thread only.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

#include "engine/core/result.h"

namespace kaiwa {

class Log;

class PreferenceStore {
 public:
  // How long open waits for another connection's lock before it reports Busy.
  static constexpr int kBusyTimeoutMs = 1000;

  explicit PreferenceStore(Log& log);
  // Closes the file; writes not yet saved are dropped, as after a crash.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  enum class OpenResult {
    Opened,                // an existing store was read
    Created,               // there was none: no file, an empty file, or no table in it
    RecoveredFromCorrupt,  // the corrupt or foreign file was moved aside; a fresh store holds
                           // what was readable
    Busy,                  // another connection holds the file; detached, nothing touched
    Failed,                // the file or its folder cannot be made or opened; detached
  };
  // Opens or creates the store at path, making missing parent folders (":memory:" gives a
  // store that lives as long as this object). Whatever was open or buffered before is
  // dropped first. RecoveredFromCorrupt, Busy and Failed each write one log line.
  OpenResult open(const std::string& path);
  bool isOpen() const { return db_ != nullptr; }

  // An int and a float are different values even under one key, as in a phone engine's
  // prefs: a key read as the other type gives 0, and a set replaces the key's type.
  int getInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  bool hasKey(std::string_view key) const;
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);

  // Commits every buffered write in one transaction. On failure the buffer stays for the next
  // save and one log line says why; a detached store refuses (with one log line). A file
  // found corrupt here is replaced as described above and the save made again in the new one.
  Result<> save();
  // Whether open found the file locked by another connection (another game on the same
  // progress): this store then runs detached, and every save is refused.
  bool lockedByAnother() const { return locked_by_another_; }
  // Saves refused since open because no store is open.
  size_t refusedSaves() const { return refused_saves_; }
  // Set calls since the last successful save (setting one key twice counts twice).
  size_t pendingWrites() const { return pending_writes_; }
  // Set calls that the last successful save committed.
  size_t lastSaveWriteCount() const { return last_save_write_count_; }

 private:
  using Value = std::variant<int, float>;
  using Values = std::map<std::string, Value, std::less<>>;
  enum class Attempt { Opened, Created, Corrupt, Foreign, Busy, Failed };

  struct CloseDb {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
  };

  static constexpr const char* kNotOpen = "no store is open";

  static int readTable(sqlite3* db, Values& values, bool& has_table, size_t& skipped,
                       std::string& error);
  static int readRows(sqlite3_stmt* rows, Values& values, size_t& skipped);
  static void salvage(sqlite3* db, Values& values);
  Attempt connect(const std::string& path, std::string& error, Values* readable = nullptr);
  OpenResult detach(OpenResult result, std::string reason);
  void close();
  void set(std::string_view key, Value value);
  int commitBuffer(std::string& error);
  bool replaceCorruptWhileSaving(const std::string& damage);

  Log& log_;
  // Declared before the statement so that the statement is finalized first.
  std::unique_ptr<sqlite3, CloseDb> db_;
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> upsert_;
  std::string path_;                        // the file of the open store
  std::string detached_reason_ = kNotOpen;  // why save() refuses while no store is open
  Values values_;  // what reads see: the committed values with the buffer over them
  std::set<std::string, std::less<>> dirty_;  // keys set since the last successful save
  size_t pending_writes_ = 0;
  size_t last_save_write_count_ = 0;
  bool locked_by_another_ = false;
  size_t refused_saves_ = 0;
};

// The first line of SQLite's full `PRAGMA integrity_check` of the store file at `path`, opened
// read-only: "ok" for a whole file, otherwise SQLite's words. For checks from outside the game
// (tests, the crash driver); the store itself runs the quicker check when it opens.
std::string integrityCheck(const std::string& path);

}  // namespace kaiwa
