/*
 * Keeps reminders in a small SQLite file and delivers those that have fallen due. Opening checks
 * the file first and replaces one that is damaged or foreign with a fresh schedule, moving the old
 * one aside. StoredNotifications turns a delay into an absolute due time and adds a row;
 * deliverDue later lists the rows, shows the due ones and removes each one shown. All database
 * methods share one connection, and without it they log a warning and report failure.
 */
#include "engine/services/reminder_schedule.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/log/log.h"
#include "engine/store/store_file.h"

namespace kaiwa {

namespace {

// Another connection may hold the lock for a moment; SQLite retries for up to this long before it
// reports busy.
constexpr int kBusyTimeoutMs = 2000;

// Finalizes on every return path. Finalizing null does nothing, so a failed prepare needs no
// special case.
struct Statement {
  sqlite3_stmt* s = nullptr;
  ~Statement() { sqlite3_finalize(s); }
};

// SQLite returns a null pointer for a NULL value, which must not reach the string constructor.
std::string columnText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

ReminderSchedule::ReminderSchedule(Log& log) : log_(log) {}

ReminderSchedule::~ReminderSchedule() {
  close();
}

// Puts the schedule next to the preferences: "data/prefs.db" gives "data/prefs-reminders.db". The
// in-memory name is not a path and passes through unchanged.
std::string ReminderSchedule::pathBeside(const std::string& prefs_path) {
  if (prefs_path == ":memory:") return prefs_path;
  const std::filesystem::path p(prefs_path);
  return (p.parent_path() / (p.stem().string() + "-reminders" + p.extension().string())).string();
}

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE reminders (id INTEGER PRIMARY KEY AUTOINCREMENT, due INTEGER NOT NULL, "
    "title TEXT NOT NULL, message TEXT NOT NULL, icon TEXT NOT NULL)";

}  // namespace

// Unusable means the content is damaged or foreign, so a new file would help; Failed means the
// trouble may lie elsewhere, and the file must be left alone. On either result db_ can still hold
// a connection, which the caller has to close.
ReminderSchedule::Attempt ReminderSchedule::connect(const std::string& path, std::string& problem) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    problem = sqliteMessage(db_);
    return Attempt::Failed;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The schema is read before anything is written, so a file that turns out damaged or
  // foreign goes aside as it was found.
  const SchemaCheck schema =
      checkSchema(db_, {{"reminders", {"id", "due", "title", "message", "icon"}}});
  if (schema.rc != SQLITE_OK) {
    problem = "cannot be read (" + schema.problem + ")";
    return isDamaged(schema.rc) ? Attempt::Unusable : Attempt::Failed;
  }
  if (schema.state == SchemaCheck::State::Foreign) {
    problem = "is not a reminder schedule (it " + schema.problem + ")";
    return Attempt::Unusable;
  }
  // Only a file with our table is worth the content check; an empty one gets its table further
  // down.
  if (schema.state == SchemaCheck::State::Ours) {
    std::string damage;
    if (const int rc = quickCheck(db_, damage); rc != SQLITE_OK) {
      problem = "is corrupt (" + damage + ")";
      return isDamaged(rc) ? Attempt::Unusable : Attempt::Failed;
    }
  }
  char* error = nullptr;
  int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, &error);
  if (rc == SQLITE_OK && schema.state == SchemaCheck::State::Empty)
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    problem = "cannot be set up (" + escapedBytes(error ? error : "unknown error") + ")";
    sqlite3_free(error);
    return isDamaged(rc) ? Attempt::Unusable : Attempt::Failed;
  }
  return Attempt::Opened;
}

void ReminderSchedule::close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool ReminderSchedule::open(const std::string& path) {
  close();
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  std::string problem = notARegularFile(path);
  if (!problem.empty()) {
    log_.warn("reminders: cannot open " + path + ": " + problem);
    return false;
  }
  Attempt attempt = connect(path, problem);
  // Only an unusable file is moved, so one that merely failed to open keeps its reminders. The
  // connection is closed first because it still holds the file. There is one retry, and if that
  // fails too the common failure path below reports its problem.
  if (attempt == Attempt::Unusable && path != ":memory:") {
    close();
    std::string moved, error;
    const std::string aside = moveStoreAside(path, "unusable", moved, error);
    if (aside.empty()) {
      log_.warn("reminders: " + path + " " + problem + " and " + error);
      return false;
    }
    // Saved because a failing second connect overwrites the text, and the warning must tell what
    // was wrong with the old file.
    const std::string found = problem;
    attempt = connect(path, problem);
    if (attempt == Attempt::Opened) {
      log_.warn("reminders: " + path + " " + found + "; moved " + moved + " to " + aside +
                "; a fresh schedule takes its place");
      return true;
    }
  }
  if (attempt == Attempt::Opened) return true;
  log_.warn("reminders: cannot open " + path + ": " + problem);
  close();
  return false;
}

bool ReminderSchedule::exec(const char* sql, const char* what) {
  if (!db_) {
    log_.warn(std::string("reminders: cannot ") + what + ": no schedule is open");
    return false;
  }
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    log_.warn(std::string("reminders: cannot ") + what + ": " +
              escapedBytes(error ? error : "unknown error"));
    sqlite3_free(error);
    return false;
  }
  return true;
}

bool ReminderSchedule::add(long long due, const std::string& title, const std::string& message,
                           const std::string& icon) {
  // With no connection, exec never looks at the SQL; it is called just to log the common warning
  // and return false.
  if (!db_) return exec("", "schedule");
  Statement st;
  const char* sql = "INSERT INTO reminders (due, title, message, icon) VALUES (?, ?, ?, ?)";
  // The chain stops at the first failing step, so the message logged below belongs to that step.
  // SQLITE_TRANSIENT makes SQLite take its own copy of each text.
  bool ok = sqlite3_prepare_v2(db_, sql, -1, &st.s, nullptr) == SQLITE_OK &&
            sqlite3_bind_int64(st.s, 1, due) == SQLITE_OK &&
            sqlite3_bind_text(st.s, 2, title.data(), static_cast<int>(title.size()),
                              SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_bind_text(st.s, 3, message.data(), static_cast<int>(message.size()),
                              SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_bind_text(st.s, 4, icon.data(), static_cast<int>(icon.size()),
                              SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st.s) == SQLITE_DONE;
  if (!ok) log_.warn(std::string("reminders: cannot schedule: ") + sqliteMessage(db_));
  return ok;
}

bool ReminderSchedule::clear() {
  return exec("DELETE FROM reminders", "cancel the reminders");
}

// An id that is not in the table also counts as success, because the statement completes without
// deleting a row.
bool ReminderSchedule::remove(long long id) {
  if (!db_) return exec("", "remove a reminder");
  Statement st;
  bool ok = sqlite3_prepare_v2(db_, "DELETE FROM reminders WHERE id = ?", -1, &st.s, nullptr) ==
                SQLITE_OK &&
            sqlite3_bind_int64(st.s, 1, id) == SQLITE_OK && sqlite3_step(st.s) == SQLITE_DONE;
  if (!ok) log_.warn(std::string("reminders: cannot remove a reminder: ") + sqliteMessage(db_));
  return ok;
}

// No value means the read failed, while an empty vector means there are no reminders; callers must
// keep the two apart.
std::optional<std::vector<Reminder>> ReminderSchedule::list() {
  if (!db_) {
    exec("", "read the reminders");
    return std::nullopt;
  }
  Statement st;
  if (sqlite3_prepare_v2(db_,
                         "SELECT id, due, title, message, icon FROM reminders ORDER BY due, id", -1,
                         &st.s, nullptr) != SQLITE_OK) {
    log_.warn(std::string("reminders: cannot read the reminders: ") + sqliteMessage(db_));
    return std::nullopt;
  }
  std::vector<Reminder> out;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    out.push_back({sqlite3_column_int64(st.s, 0), sqlite3_column_int64(st.s, 1),
                   columnText(st.s, 2), columnText(st.s, 3), columnText(st.s, 4)});
  }
  // The loop also ends on an error, and then the rows read so far are dropped rather than passed
  // off as the full list.
  if (rc != SQLITE_DONE) {
    log_.warn(std::string("reminders: cannot read the reminders: ") + sqliteMessage(db_));
    return std::nullopt;
  }
  return out;
}

// Works on a complete list taken beforehand, so removing rows does not disturb the loop. With now
// at 100, a reminder due at 100 is shown and one due at 101 waits. Removal follows a successful
// show, so a reminder that could not be shown stays stored for the next call. One that was shown
// but not removed counts as failed and stays as well.
std::optional<Delivery> deliverDue(ReminderSchedule& schedule, long long now,
                                   const std::function<bool(const Reminder&)>& show) {
  std::optional<std::vector<Reminder>> all = schedule.list();
  if (!all) return std::nullopt;
  Delivery d;
  for (const Reminder& r : *all) {
    if (r.due > now) {
      ++d.waiting;
    } else if (show(r) && schedule.remove(r.id)) {
      ++d.shown;
    } else {
      ++d.failed;
    }
  }
  return d;
}

StoredNotifications::StoredNotifications(ReminderSchedule& schedule, Clock clock)
    : schedule_(schedule), clock_(std::move(clock)) {
  // An empty clock falls back to the system time; a test can pass its own.
  if (!clock_) clock_ = [] { return std::time(nullptr); };
}

void StoredNotifications::cancelAll() {
  schedule_.clear();
}

void StoredNotifications::schedule(double delay_seconds, const std::string& title,
                                   const std::string& message, const std::string& icon) {
  // Ten years at most: anything longer is no reminder, and must not overflow the clock.
  constexpr double kLongest = 10.0 * 365.0 * 86400.0;
  // NaN, infinite, zero and negative delays all become zero, making the reminder due at once. The
  // check has to precede llround, which has no defined result for NaN. A delay of 90.5 at clock
  // time 1000 rounds to 91 and is stored as due at 1091.
  const double delay =
      std::isfinite(delay_seconds) && delay_seconds > 0.0 ? std::min(delay_seconds, kLongest) : 0.0;
  schedule_.add(static_cast<long long>(clock_()) + static_cast<long long>(std::llround(delay)),
                title, message, icon);
}

}  // namespace kaiwa
