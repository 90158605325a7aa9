#pragma once
// The local notifications of the desktop: reminders kept as a schedule in an SQLite file beside
// the preference store, so they outlive the game. The game only writes the schedule; showing
// what is due is the work of `kaiwa notifications --deliver`, which a user timer runs. The
// schedule is its own file because the preference store holds an exclusive lock on its own
// while the game runs, and the timer must be able to deliver then too.
//
// Times are seconds since the epoch of the system clock. One thread only.

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/services.h"

struct sqlite3;

namespace kaiwa {

class Log;

struct Reminder {
  long long id = 0;
  long long due = 0;
  std::string title;
  std::string message;
  std::string icon;
};

class ReminderSchedule {
 public:
  explicit ReminderSchedule(Log& log);
  ~ReminderSchedule();
  ReminderSchedule(const ReminderSchedule&) = delete;
  ReminderSchedule& operator=(const ReminderSchedule&) = delete;

  // "…/prefs.sqlite" gives "…/prefs-reminders.sqlite"; a store in memory (":memory:") keeps
  // its schedule in memory too.
  static std::string pathBeside(const std::string& prefs_path);

  // Opens or creates the schedule; false, with one log line, when it cannot. A file that is
  // damaged or holds another schema is moved aside with its -wal and -shm (one log line) and
  // a fresh schedule takes its place: the reminders in it are lost, but reminders can be
  // scheduled again, where a broken file would refuse them on every run.
  bool open(const std::string& path);
  bool isOpen() const { return db_ != nullptr; }

  // Each false with one log line.
  bool add(long long due, const std::string& title, const std::string& message,
           const std::string& icon);
  bool clear();
  bool remove(long long id);
  // By due time, then by the order they were added; nothing when the file cannot be read.
  std::optional<std::vector<Reminder>> list();

 private:
  enum class Attempt { Opened, Unusable, Failed };
  Attempt connect(const std::string& path, std::string& problem);
  void close();
  bool exec(const char* sql, const char* what);
  Log& log_;
  sqlite3* db_ = nullptr;
};

// Shows every reminder due at `now` with `show` and removes those it showed; a reminder `show`
// fails on stays for the next delivery. The counts, or nothing when the schedule cannot be read.
struct Delivery {
  size_t shown = 0;
  size_t failed = 0;
  size_t waiting = 0;  // not due yet
};
std::optional<Delivery> deliverDue(ReminderSchedule& schedule, long long now,
                                   const std::function<bool(const Reminder&)>& show);

// The notification service over a schedule: `schedule` adds a reminder due after the delay,
// `cancelAll` empties the schedule.
class StoredNotifications : public Notifications {
 public:
  using Clock = std::function<std::time_t()>;
  StoredNotifications(ReminderSchedule& schedule, Clock clock = {});
  void cancelAll() override;
  void schedule(double delay_seconds, const std::string& title, const std::string& message,
                const std::string& icon) override;

 private:
  ReminderSchedule& schedule_;
  Clock clock_;
};

}  // namespace kaiwa
