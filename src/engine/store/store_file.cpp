/*
 * Reads a database's schema and page structure through SQLite, and renames a store's files out of
 * the way through the file system. The checks take an open connection and report through a result
 * code plus a text that has already been escaped, so it can go into a log line as it is. The move
 * works on paths alone and closes nothing: a connection still open on the file would go on using
 * the renamed one. No state is kept between calls.
 */
#include "engine/store/store_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/file_io.h"

namespace kaiwa {

namespace {

namespace fs = std::filesystem;

// The files SQLite may keep beside a database; all of them go aside with it.
constexpr const char* kCompanionSuffixes[] = {"", "-wal", "-shm", "-journal"};

// A schema entry quoted in a log line is cut here: it is evidence, not a copy.
constexpr size_t kShownSql = 80;

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Looks at the link itself, not its target, so a dangling link also counts as a name that is
// taken.
bool anyCompanionExists(const std::string& base) {
  for (const char* suffix : kCompanionSuffixes) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base + suffix, ec))) return true;
  }
  return false;
}

// SQL NULL becomes an empty string. The text is fetched before its byte count because fetching may
// convert the value, and the count must describe the converted form.
std::string columnText(sqlite3_stmt* st, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, column))) : "";
}

std::string shownEntry(const std::string& type, const std::string& name, const std::string& sql) {
  std::string shown = type + " '" + escapedBytes(name) + "'";
  if (sql.empty()) return shown;
  // Cut before escaping, so the limit counts bytes of the file: 80 unprintable bytes show as 320
  // characters, then the dots.
  std::string statement = escapedBytes(sql.substr(0, kShownSql));
  if (sql.size() > kShownSql) statement += "...";
  return shown + " (" + statement + ")";
}

}  // namespace

std::string escapedBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, byte 0xE3 would be negative and the shift below would index outside
    // kHex; unsigned it gives e, then 3.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    }
  }
  return out;
}

std::string notARegularFile(const std::string& path) {
  struct stat st {};
  if (path == ":memory:" || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return std::string("not a regular file (") + fileKindName(st.st_mode) + ")";
}

std::string sqliteMessage(sqlite3* db) {
  return escapedBytes(db ? sqlite3_errmsg(db) : "out of memory");
}

bool isDamaged(int rc) {
  // Extended codes keep the primary one in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is 11,
  // SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

SchemaCheck checkSchema(sqlite3* db, std::initializer_list<StoreTable> ours) {
  SchemaCheck check;
  struct Entry {
    std::string type, name, sql;
  };
  std::vector<Entry> entries;
  sqlite3_stmt* st = nullptr;
  check.rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &st, nullptr);
  while (check.rc == SQLITE_OK) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      check.rc = rc;
      break;
    }
    Entry e{columnText(st, 0), columnText(st, 1), columnText(st, 2)};
    // SQLite reserves this prefix for itself, for instance for the index behind a UNIQUE
    // constraint, so such entries say nothing about whose file it is.
    if (!e.name.starts_with("sqlite_")) entries.push_back(std::move(e));
  }
  sqlite3_finalize(st);
  if (check.rc != SQLITE_OK) {
    // State is still Empty on this return, so rc has to be looked at before state.
    check.problem = sqliteMessage(db);
    return check;
  }
  if (entries.empty()) return check;  // Empty

  auto columnsOf = [&](const std::string& table, std::vector<std::string>& columns) {
    sqlite3_stmt* info = nullptr;
    // The name comes from a fixed list, never from the file.
    const std::string sql = "PRAGMA table_info(\"" + table + "\")";
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &info, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(info)) == SQLITE_ROW) columns.push_back(columnText(info, 1));
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(info);
    return rc;
  };
  std::vector<bool> seen(ours.size(), false);
  for (const Entry& e : entries) {
    const auto table = std::find_if(ours.begin(), ours.end(), [&](const StoreTable& t) {
      return e.type == "table" && t.name == e.name;
    });
    if (table == ours.end()) {
      check.problem =
          "holds " + shownEntry(e.type, e.name, e.sql) + ", which this store does not make";
      break;
    }
    std::vector<std::string> columns;
    if ((check.rc = columnsOf(e.name, columns)) != SQLITE_OK) {
      check.problem = sqliteMessage(db);
      return check;
    }
    // With both ends given, lengths are compared too: an extra, absent or reordered column makes
    // the table foreign.
    if (!std::equal(columns.begin(), columns.end(), table->columns.begin(), table->columns.end())) {
      check.problem =
          "holds " + shownEntry(e.type, e.name, e.sql) + ", not the columns of this store's";
      break;
    }
    seen[static_cast<size_t>(table - ours.begin())] = true;
  }
  if (check.problem.empty()) {
    const auto missing = std::find(seen.begin(), seen.end(), false);
    // Positions in seen match those in ours: with tables a and b expected and only a found, seen
    // is {true, false} and b is named.
    if (missing != seen.end())
      check.problem =
          "lacks its table '" + std::string((ours.begin() + (missing - seen.begin()))->name) + "'";
  }
  check.state = check.problem.empty() ? SchemaCheck::State::Ours : SchemaCheck::State::Foreign;
  return check;
}

int quickCheck(sqlite3* db, std::string& error) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    error = sqliteMessage(db);
    sqlite3_finalize(st);
    // Ending without a row means there is no finding to report, which counts as a pass.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  const std::string result = columnText(st, 0);
  sqlite3_finalize(st);
  if (result == "ok") return SQLITE_OK;
  error = "quick_check: " + escapedBytes(result);
  // A finding arrives as an ordinary row, so it is given the code that isDamaged recognises.
  return SQLITE_CORRUPT;
}

std::string moveStoreAside(const std::string& path, std::string_view why, std::string& moved,
                           std::string& error) {
  const std::string base = path + "." + std::string(why) + "-" + timestamp();
  std::string aside = base;
  // One free name is chosen for the whole set: the bare base first, then base-1, base-2 and so on.
  for (int n = 1; anyCompanionExists(aside); ++n) aside = base + "-" + std::to_string(n);

  std::string companions;
  for (const char* suffix : kCompanionSuffixes) {
    const std::string from = path + suffix;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    // The suffix stays last in the new name, since SQLite looks for a log at the database's name
    // plus -wal; the moved set still belongs together.
    fs::rename(from, aside + suffix, ec);
    if (ec) {
      error = "cannot move " + from + ": " + ec.message();
      return {};
    }
    if (*suffix) {
      companions += std::string(companions.empty() ? "" : ", ") + suffix;
    } else {
      moved = "it";
    }
  }
  // Gives "it and its -wal, -shm", or "its -wal" when the main file was absent. As this appends,
  // moved must come in empty.
  if (!companions.empty()) moved += (moved.empty() ? "its " : " and its ") + companions;
  return aside;
}

}  // namespace kaiwa
