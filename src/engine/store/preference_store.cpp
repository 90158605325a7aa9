#include "engine/store/preference_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/log/log.h"
#include "engine/store/store_file.h"

namespace kaiwa {
namespace {

namespace fs = std::filesystem;

// The value column has no declared type, so SQLite keeps what is bound: INTEGER for an int,
// REAL for a float. SQLite stores a NaN as NULL, which a float row reads back as NaN.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('int', 'float')), "
    "value) WITHOUT ROWID";
constexpr const char* kHasTable =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
constexpr const char* kSelectAllFromTheEnd = "SELECT key, type, value FROM prefs ORDER BY key DESC";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";

bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

struct FinalizeOnExit {
  sqlite3_stmt* statement = nullptr;
  ~FinalizeOnExit() { sqlite3_finalize(statement); }
};

int clampToInt(sqlite3_int64 value) {
  return static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
}

// A hand-edited REAL may lie outside float's range; converting that is undefined, saturate it.
float narrowToFloat(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

// Reads rows from `rows` into `values` until the end or an error, and returns the code that
// ended it; `skipped` counts rows whose type this store does not know.
int PreferenceStore::readRows(sqlite3_stmt* st, Values& values, size_t& skipped) {
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(key_text ? key_text : "", key_text ? size_t(sqlite3_column_bytes(st, 0)) : 0);
    const auto* type_text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    const std::string_view type = type_text ? type_text : "";
    if (type == "int") {
      values.try_emplace(std::move(key), clampToInt(sqlite3_column_int64(st, 2)));
    } else if (type == "float") {
      const bool is_nan = sqlite3_column_type(st, 2) == SQLITE_NULL;
      values.try_emplace(std::move(key), is_nan ? std::numeric_limits<float>::quiet_NaN()
                                                : narrowToFloat(sqlite3_column_double(st, 2)));
    } else {
      ++skipped;
    }
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads every row. On failure `values` keeps the rows read before it, and `error` SQLite's
// message: read at once, because finalizing a statement that had succeeded (the probe) resets
// the connection's message to "not an error".
int PreferenceStore::readTable(sqlite3* db, Values& values, bool& has_table, size_t& skipped,
                               std::string& error) {
  const auto failed = [&](int rc) {
    error = sqliteMessage(db);
    return rc;
  };
  FinalizeOnExit probe;
  int rc = sqlite3_prepare_v2(db, kHasTable, -1, &probe.statement, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  rc = sqlite3_step(probe.statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(rc);
  has_table = rc == SQLITE_ROW;
  if (!has_table) return SQLITE_OK;

  FinalizeOnExit rows;
  rc = sqlite3_prepare_v2(db, kSelectAll, -1, &rows.statement, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  rc = readRows(rows.statement, values, skipped);
  return rc == SQLITE_OK ? rc : failed(rc);
}

// Reads what it still can from a file found corrupt, adding to `values` what the first read
// got before it failed. A file shorter than its header says is refused as a whole unless the
// schema is writable, which here only lets the reads go on as far as the file does (nothing is
// written: the connection is dropped afterwards). A forward scan stops at the first damaged
// page; the rows after it can often still be reached from the other end of the key order.
void PreferenceStore::salvage(sqlite3* db, Values& values) {
  if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  exec(db, "PRAGMA writable_schema=ON");
  for (const char* sql : {kSelectAll, kSelectAllFromTheEnd}) {
    FinalizeOnExit rows;
    if (sqlite3_prepare_v2(db, sql, -1, &rows.statement, nullptr) != SQLITE_OK) continue;
    size_t skipped = 0;
    readRows(rows.statement, values, skipped);
  }
}

void PreferenceStore::CloseDb::operator()(sqlite3* db) const {
  sqlite3_close(db);
}

void PreferenceStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

PreferenceStore::PreferenceStore(Log& log) : log_(log) {}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::close() {
  upsert_.reset();
  db_.reset();
  values_.clear();
  dirty_.clear();
  pending_writes_ = 0;
  last_save_write_count_ = 0;
  path_.clear();
  detached_reason_ = kNotOpen;
  locked_by_another_ = false;
  refused_saves_ = 0;
}

PreferenceStore::OpenResult PreferenceStore::open(const std::string& path) {
  close();
  if (path.empty()) return detach(OpenResult::Failed, "no store path was given");
  if (path != ":memory:") {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
      return detach(OpenResult::Failed,
                    "cannot create the folder of " + path + " (" + ec.message() + ")");
    }
  }

  // SQLite would open a FIFO or a device and fail on it with a bare "disk I/O error".
  if (std::string kind = notARegularFile(path); !kind.empty())
    return detach(OpenResult::Failed, "cannot open " + path + " (" + kind + ")");

  std::string error;
  Values readable;
  Attempt attempt = connect(path, error, &readable);
  bool recovered = false;
  if (attempt == Attempt::Corrupt || attempt == Attempt::Foreign) {
    const bool foreign = attempt == Attempt::Foreign;
    const std::string found =
        path + (foreign ? " is not this game's store (it " : " is corrupt (") + error + ")";
    std::string moved, move_error;
    const std::string aside =
        moveStoreAside(path, foreign ? "foreign" : "corrupt", moved, move_error);
    if (aside.empty()) return detach(OpenResult::Failed, found + " and " + move_error);
    recovered = true;
    attempt = connect(path, error);
    if (attempt == Attempt::Opened || attempt == Attempt::Created) {
      path_ = path;
      std::string carried = "starting on an empty store";
      if (!readable.empty()) {
        values_ = std::move(readable);
        for (const auto& entry : values_) dirty_.insert(entry.first);
        std::string save_error;
        carried =
            "a fresh store holds the " + std::to_string(values_.size()) + " values still readable";
        if (commitBuffer(save_error) == SQLITE_OK) {
          dirty_.clear();
        } else {
          pending_writes_ = values_.size();
          carried += " (not saved yet: " + save_error + ")";
        }
      }
      log_.warn("store: " + found + "; moved " + moved + " to " + aside + "; " + carried);
    }
  }

  switch (attempt) {
    case Attempt::Opened:
      path_ = path;
      return recovered ? OpenResult::RecoveredFromCorrupt : OpenResult::Opened;
    case Attempt::Created:
      path_ = path;
      return recovered ? OpenResult::RecoveredFromCorrupt : OpenResult::Created;
    case Attempt::Busy:
      return detach(OpenResult::Busy, path + " is locked by another connection (" + error + ")");
    case Attempt::Corrupt:  // a fresh file in place of the one just moved aside: give up
    case Attempt::Foreign:
    case Attempt::Failed:
      break;
  }
  return detach(OpenResult::Failed, "cannot open " + path + " (" + error + ")");
}

PreferenceStore::OpenResult PreferenceStore::detach(OpenResult result, std::string reason) {
  log_.warn("store: " + reason + "; running without saving");
  detached_reason_ = std::move(reason);
  locked_by_another_ = result == OpenResult::Busy;
  return result;
}

// Opens and reads the file at `path`. When it turns out corrupt and `readable` is given, that
// receives every row that could still be read.
PreferenceStore::Attempt PreferenceStore::connect(const std::string& path, std::string& error,
                                                  Values* readable) {
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, CloseDb> db(raw);
  const auto classify = [](int code) {
    if (isDamaged(code)) return Attempt::Corrupt;
    if (isBusy(code)) return Attempt::Busy;
    return Attempt::Failed;
  };
  const auto fail = [&](int code) {
    error = raw ? sqliteMessage(raw) : escapedBytes(sqlite3_errstr(code));
    return classify(code);
  };
  if (rc != SQLITE_OK) return fail(rc);
  if (sqlite3_db_readonly(raw, "main") == 1) {
    error = "the file is read-only";
    return Attempt::Failed;
  }
  // Until the file has been read, closing must not checkpoint: a file that turns out corrupt
  // goes aside exactly as it was found, its -wal included.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Set before the first access, so the lock taken then is kept until close (a second instance
  // finds the store busy) and the WAL index lives in this process's memory, not in a -shm file.
  if ((rc = exec(raw, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc);

  // Read everything before anything is written (switching to WAL and creating the table both
  // write), so nothing is ever written into a file that may turn out corrupt.
  Values values;
  bool has_table = false;
  size_t skipped = 0;
  bool foreign = false;
  rc = exec(raw, "BEGIN IMMEDIATE");  // reads the header, and may find the file short already
  if (rc != SQLITE_OK) {
    error = sqliteMessage(raw);
  } else if (const SchemaCheck schema = checkSchema(raw, {{"prefs", {"key", "type", "value"}}});
             schema.rc != SQLITE_OK || schema.state == SchemaCheck::State::Foreign) {
    rc = schema.rc != SQLITE_OK ? schema.rc : SQLITE_CORRUPT;
    foreign = schema.rc == SQLITE_OK;
    error = schema.problem;
  } else {
    rc = readTable(raw, values, has_table, skipped, error);
    if (rc == SQLITE_OK) rc = quickCheck(raw, error);
  }
  if (rc != SQLITE_OK) {
    // A foreign file may still be this store's own under a damaged schema: whatever rows read
    // as ours are carried too.
    if (isDamaged(rc) && readable) {
      salvage(raw, values);
      *readable = std::move(values);
    }
    return foreign ? Attempt::Foreign : classify(rc);
  }
  if ((rc = exec(raw, "COMMIT")) != SQLITE_OK) return fail(rc);

  const char* file = sqlite3_db_filename(raw, "main");
  const bool on_disk = file && *file;
  if (on_disk) {
    FinalizeOnExit mode;
    rc = sqlite3_prepare_v2(raw, "PRAGMA journal_mode=WAL", -1, &mode.statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode.statement);
    if (rc != SQLITE_ROW) return fail(rc);
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(mode.statement, 0));
    if (!name || std::string_view(name) != "wal") {
      log_.write("store: " + path + " stays in journal mode " + (name ? name : "?") +
                 " (WAL is not available)");
    }
  }
  if ((rc = exec(raw, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
  if (!has_table && (rc = exec(raw, kCreateTable)) != SQLITE_OK) return fail(rc);

  sqlite3_stmt* upsert = nullptr;
  if ((rc = sqlite3_prepare_v3(raw, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr)) !=
      SQLITE_OK) {
    return fail(rc);
  }
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  if (skipped > 0) {
    log_.write("store: ignored rows of unknown type in " + path + ": " + std::to_string(skipped));
  }
  db_ = std::move(db);
  upsert_.reset(upsert);
  values_ = std::move(values);
  return has_table ? Attempt::Opened : Attempt::Created;
}

int PreferenceStore::getInt(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : 0;
}

float PreferenceStore::getFloat(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return 0.0f;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : 0.0f;
}

bool PreferenceStore::hasKey(std::string_view key) const {
  return values_.contains(key);
}

void PreferenceStore::setInt(std::string_view key, int value) {
  set(key, value);
}

void PreferenceStore::setFloat(std::string_view key, float value) {
  set(key, value);
}

void PreferenceStore::set(std::string_view key, Value value) {
  ++pending_writes_;
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    // A key set to what it holds needs no write: the game saves its whole state at every
    // start, and a save of nothing new then costs no transaction and no wait for the disk. A
    // float is compared by its bits, so that -0 replaces 0 as any other new value would.
    const bool same = it->second.index() == value.index() &&
                      (std::holds_alternative<int>(value)
                           ? std::get<int>(it->second) == std::get<int>(value)
                           : std::bit_cast<uint32_t>(std::get<float>(it->second)) ==
                                 std::bit_cast<uint32_t>(std::get<float>(value)));
    if (same) return;
    it->second = value;
  }
  if (!dirty_.contains(key)) dirty_.emplace(key);
}

Result<> PreferenceStore::save() {
  if (!db_) {
    log_.warn("store: save refused: " + detached_reason_);
    ++refused_saves_;
    return fail("save refused: " + detached_reason_);
  }
  std::string error;
  if (const int rc = commitBuffer(error); rc != SQLITE_OK) {
    if (isDamaged(rc)) {
      if (replaceCorruptWhileSaving(error)) return success();
      return fail("the store turned out corrupt while saving (" + error + ")");
    }
    log_.warn("store: save failed (" + error + "); " + std::to_string(pending_writes_) +
              " writes stay buffered for the next save");
    return fail("save failed (" + error + ")");
  }
  last_save_write_count_ = pending_writes_;
  pending_writes_ = 0;
  dirty_.clear();
  return success();
}

// The file was damaged after it was opened (by a failing disk, say). Every value this store
// holds is in memory, so a fresh file gets all of them: nothing that was saved or set is lost.
bool PreferenceStore::replaceCorruptWhileSaving(const std::string& damage) {
  Values values = values_;
  const size_t pending = pending_writes_;
  const std::string path = path_;
  // Nothing more goes into the damaged file, not even a checkpoint on close.
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  upsert_.reset();
  db_.reset();

  const auto keepInMemory = [&](Values kept) {
    values_ = std::move(kept);
    for (const auto& entry : values_) dirty_.insert(entry.first);
    pending_writes_ = pending;
  };
  const std::string found = "store: " + path + " turned out corrupt while saving (" + damage + ")";
  std::string moved, error;
  const std::string aside = moveStoreAside(path, "corrupt", moved, error);
  const Attempt attempt = aside.empty() ? Attempt::Failed : connect(path, error);
  if (attempt != Attempt::Opened && attempt != Attempt::Created) {
    keepInMemory(std::move(values));
    detached_reason_ = path + " is corrupt and no fresh store could take its place (" + error + ")";
    log_.warn(found + " and no fresh store could take its place (" + error +
              "); running without saving");
    return false;
  }
  path_ = path;
  keepInMemory(std::move(values));
  if (commitBuffer(error) != SQLITE_OK) {
    log_.warn(found + "; moved " + moved + " to " + aside +
              ", but saving to a fresh store failed (" + error + "); " +
              std::to_string(pending_writes_) + " writes stay buffered for the next save");
    return false;
  }
  log_.warn(found + "; moved " + moved + " to " + aside + "; saved all " +
            std::to_string(values_.size()) + " values to a fresh store");
  last_save_write_count_ = pending;
  pending_writes_ = 0;
  dirty_.clear();
  return true;
}

int PreferenceStore::commitBuffer(std::string& error) {
  if (dirty_.empty()) return SQLITE_OK;
  sqlite3* db = db_.get();
  sqlite3_stmt* st = upsert_.get();
  int rc = exec(db, "BEGIN IMMEDIATE");
  for (auto key = dirty_.begin(); rc == SQLITE_OK && key != dirty_.end(); ++key) {
    const Value& value = values_.find(*key)->second;
    sqlite3_bind_text64(st, 1, key->data(), key->size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const int* i = std::get_if<int>(&value)) {
      sqlite3_bind_text(st, 2, "int", -1, SQLITE_STATIC);
      sqlite3_bind_int(st, 3, *i);
    } else {
      sqlite3_bind_text(st, 2, "float", -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 3, double(std::get<float>(value)));
    }
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    } else {
      error = sqliteMessage(db);  // before the reset below can change it
    }
    sqlite3_reset(st);
  }
  if (rc == SQLITE_OK) {
    rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) error = sqliteMessage(db);
  } else if (error.empty()) {
    error = sqliteMessage(db);
  }
  if (rc == SQLITE_OK) return rc;
  if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  return rc;
}

std::string integrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else {
      result = sqliteMessage(db);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

}  // namespace kaiwa
