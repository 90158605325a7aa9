#pragma once
// What the game's SQLite stores (the preference store, the reminder schedule) share about the
// file under them: whether it holds this store's own schema, moving a damaged or foreign file
// aside with its companions (never deleting it), and SQLite's words made safe for a log line.
//
// A file SQLite opens can still be no use to the store: another program's database, or one
// whose schema was damaged. Such a file is moved aside like a corrupt one, so that a fresh
// store takes its place and the game saves again, instead of failing on every run.

#include <initializer_list>
#include <string>
#include <string_view>

struct sqlite3;

namespace kaiwa {

// A table a store makes, by name and columns in order.
struct StoreTable {
  std::string_view name;
  std::initializer_list<std::string_view> columns;
};

struct SchemaCheck {
  enum class State { Empty, Ours, Foreign };
  int rc = 0;  // SQLITE_OK unless the schema could not be read (then `problem` is SQLite's)
  State state = State::Empty;
  std::string problem;  // for Foreign: the first thing that does not belong, escaped
};

// Compares the schema of `db` with `ours`, leaving out SQLite's own entries ("sqlite_..."):
// Empty when it holds nothing else, Ours when it holds exactly those tables with those
// columns, Foreign otherwise (another table, an index, a view or a trigger; a table missing or
// with other columns). Constraints are not compared: a table written by hand with the same
// columns is read as this store's.
SchemaCheck checkSchema(sqlite3* db, std::initializer_list<StoreTable> ours);

// SQLITE_OK when `PRAGMA quick_check` finds the file sound; SQLITE_CORRUPT with its first
// finding in `error` otherwise, or the failing code with SQLite's message.
int quickCheck(sqlite3* db, std::string& error);

// Whether an SQLite code says the file is damaged (not a database, or corrupt).
bool isDamaged(int rc);

// Renames `path` and its -wal, -shm and -journal to "<path>.<why>-<time>[-n]", the first name
// none of them takes yet, and returns that name; empty with `error` set when a rename fails.
// `moved` says which files went ("it and its -wal"), for the log.
std::string moveStoreAside(const std::string& path, std::string_view why, std::string& moved,
                           std::string& error);

// "not a regular file (a named pipe)" when something other than a regular file is at `path`
// (a link is followed); empty when a regular file or nothing is there.
std::string notARegularFile(const std::string& path);

// The connection's last error message, escaped: SQLite quotes names and text from the file,
// whose bytes must not reach the log as they are.
std::string sqliteMessage(sqlite3* db);

// `bytes` with every byte outside printable ASCII, and the backslash, written as \xNN.
std::string escapedBytes(std::string_view bytes);

}  // namespace kaiwa
