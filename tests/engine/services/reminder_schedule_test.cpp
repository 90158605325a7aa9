// The reminder schedule: what the game schedules outlives it, "CancelAll" empties it, and a
// delivery shows and removes exactly the reminders that are due.

#include "engine/services/reminder_schedule.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/log/log.h"

namespace kaiwa {
namespace {

// Exercises the reminder database from both sides: StoredNotifications turns the game's delays
// into due times and stores them, and deliverDue later reads them, hands the due ones to a
// callback and removes those it showed. The tests share a fixed time and a path in a folder of
// their own, and reopen the file to see what really reached the disk. The later ones put something
// unusable at that path: what is not a regular file is refused and left alone, while a regular
// file with the wrong contents is moved aside and replaced.
class ReminderScheduleTest : public ::testing::Test {
 protected:
  ReminderScheduleTest() {
    log.setEcho(false);
    log.setCapture(true);
    // The running test's name is part of the folder, so tests running at the same time do not
    // share a database.
    dir = std::filesystem::path(::testing::TempDir()) /
          ("reminders_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    // The folder is not created here. Tests that open this path straight away rely on the missing
    // folder being made for them.
    path = ReminderSchedule::pathBeside((dir / "prefs.sqlite").string());
  }
  ~ReminderScheduleTest() override { std::filesystem::remove_all(dir); }

  Log log;
  std::filesystem::path dir;
  std::string path;
  long long now = 1'700'000'000;
};

TEST_F(ReminderScheduleTest, LivesBesideThePreferenceStore) {
  EXPECT_EQ(ReminderSchedule::pathBeside("/a/b/prefs.sqlite"), "/a/b/prefs-reminders.sqlite");
}

TEST_F(ReminderScheduleTest, TheRemindersOfASuspendSurviveARestart) {
  {
    // The inner scope destroys the schedule, and with it the connection, before the file is opened
    // again, as a restart would.
    ReminderSchedule schedule(log);
    ASSERT_TRUE(schedule.open(path));
    StoredNotifications notifications(schedule, [&] { return static_cast<std::time_t>(now); });
    // Cancelling when nothing has been scheduled yet must be harmless.
    notifications.cancelAll();
    notifications.schedule(86400, "", "one day", "bell");
    notifications.schedule(172800, "", "two days", "bell");
    notifications.schedule(432000, "", "five days", "bell");
  }
  ReminderSchedule reopened(log);
  ASSERT_TRUE(reopened.open(path));
  auto all = reopened.list();
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 3u);
  // The stored time is absolute, the clock plus the delay: 1700000000 + 86400 = 1700086400. A
  // delivery that runs much later needs no knowledge of when the game was suspended.
  EXPECT_EQ((*all)[0].due, now + 86400);
  EXPECT_EQ((*all)[0].message, "one day");
  EXPECT_EQ((*all)[0].title, "");
  EXPECT_EQ((*all)[0].icon, "bell");
  EXPECT_EQ((*all)[1].due, now + 172800);
  EXPECT_EQ((*all)[2].due, now + 432000);
  EXPECT_EQ((*all)[2].message, "five days");
}

TEST_F(ReminderScheduleTest, CancelAllLeavesOnlyWhatIsScheduledAfterIt) {
  ReminderSchedule schedule(log);
  ASSERT_TRUE(schedule.open(path));
  StoredNotifications notifications(schedule, [&] { return static_cast<std::time_t>(now); });
  // Both reminders have the same due time, so only the message tells which one was kept.
  notifications.schedule(86400, "", "old", "bell");
  notifications.cancelAll();
  notifications.schedule(86400, "", "new", "bell");
  auto all = schedule.list();
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ((*all)[0].message, "new");
}

TEST_F(ReminderScheduleTest, DeliveryShowsAndRemovesTheDueOnesAndKeepsTheRest) {
  ReminderSchedule schedule(log);
  ASSERT_TRUE(schedule.open(path));
  // These times straddle the limit: a reminder due exactly now counts as due, one second later
  // does not.
  ASSERT_TRUE(schedule.add(now - 10, "", "overdue", "bell"));
  ASSERT_TRUE(schedule.add(now, "", "due now", "bell"));
  ASSERT_TRUE(schedule.add(now + 1, "", "tomorrow", "bell"));
  ASSERT_TRUE(schedule.add(now - 5, "", "will fail", "bell"));

  std::vector<std::string> shown;
  // The callback's result decides a reminder's fate: true removes it, false counts it as failed
  // and keeps it for another delivery.
  auto d = deliverDue(schedule, now, [&](const Reminder& r) {
    if (r.message == "will fail") return false;
    shown.push_back(r.message);
    return true;
  });
  ASSERT_TRUE(d);
  EXPECT_EQ(shown, (std::vector<std::string>{"overdue", "due now"}));
  EXPECT_EQ(d->shown, 2u);
  EXPECT_EQ(d->failed, 1u);
  EXPECT_EQ(d->waiting, 1u);
  auto left = schedule.list();
  ASSERT_TRUE(left);
  ASSERT_EQ(left->size(), 2u);
  // This one was added last but is listed first: the list is ordered by due time, now - 5 before
  // now + 1, not by insertion.
  EXPECT_EQ((*left)[0].message, "will fail") << "a reminder that could not be shown stays";
  EXPECT_EQ((*left)[1].message, "tomorrow");
}

// A folder or a named pipe where the file should be: said once, never waited on, left as it is.
TEST_F(ReminderScheduleTest, AScheduleThatCannotBeOpenedSaysSoAndRefusesCalmly) {
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(dir / "blocked.sqlite");
  ASSERT_EQ(::mkfifo((dir / "pipe.sqlite").c_str(), 0600), 0);
  for (const char* name : {"blocked.sqlite", "pipe.sqlite"}) {
    SCOPED_TRACE(name);
    log.clear();
    ReminderSchedule schedule(log);
    EXPECT_FALSE(schedule.open((dir / name).string()));
    EXPECT_EQ(
        log.count("reminders: cannot open " + (dir / name).string() + ": not a regular file ("),
        1u);
    // After a failed open the object stays usable: add() returns false and list() gives an empty
    // result.
    EXPECT_FALSE(schedule.add(now, "", "x", "bell"));
    EXPECT_FALSE(schedule.list());
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.sqlite"));
  // SQLite opens the journal itself: a FIFO there blocked the open for good.
  ASSERT_EQ(::mkfifo((dir / "journal.sqlite-journal").c_str(), 0600), 0);
  log.clear();
  ReminderSchedule schedule(log);
  EXPECT_FALSE(schedule.open((dir / "journal.sqlite").string()));
  EXPECT_EQ(log.count("its -journal is not a regular file ("), 1u);
}

// Prepares a database through SQLite directly, bypassing the schedule. The error text of
// sqlite3_exec belongs to the caller and is freed with sqlite3_free, which accepts null when there
// was no error.
void runSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// A file SQLite opens, or one it cannot read as a database, that the schedule cannot use: it
// goes aside with its companions, and the game and the delivery use a fresh schedule.
TEST_F(ReminderScheduleTest, AnUnusableFileGoesAsideAndAFreshScheduleTakesItsPlace) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* logged;
  };
  const Case cases[] = {
      {"random bytes",
       [](const std::string& p) {
         // The temporary stream is closed at the end of this statement, so all 8192 bytes are
         // written before the schedule opens the file.
         std::ofstream(p, std::ios::binary) << std::string(8192, '\x5a');
       },
       "prefs-reminders.sqlite cannot be read (file is not a database)"},
      {"a reminders table with other columns",
       [](const std::string& p) { runSql(p, "CREATE TABLE reminders (due, text)"); },
       "is not a reminder schedule (it holds table 'reminders'"},
      {"another program's database",
       [](const std::string& p) { runSql(p, "CREATE TABLE t (x); CREATE INDEX i ON t (x)"); },
       "is not a reminder schedule (it holds table 't'"},
      {"a schema entry damaged in place, with bytes to escape",
       [](const std::string& p) {
         // With writable_schema on, the stored table definition can be replaced by broken text.
         // SQLite parses it only when the schema is next loaded, so the damage appears in the
         // schedule's open. The byte 0x01 in it must reach the log as the four characters \x01.
         runSql(p,
                "CREATE TABLE reminders (id INTEGER PRIMARY KEY AUTOINCREMENT, due INTEGER NOT "
                "NULL, title TEXT NOT NULL, message TEXT NOT NULL, icon TEXT NOT NULL);"
                "PRAGMA writable_schema=ON;"
                "UPDATE sqlite_schema SET sql = 'CREATE TABLE reminders (\x01' "
                "WHERE name = 'reminders'");
       },
       "cannot be read (malformed database schema (reminders) - unrecognized token: \"\\x01\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case in an empty folder; otherwise a file moved aside by the case before would
    // satisfy the count further down.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    c.make(path);
    log.clear();
    {
      ReminderSchedule schedule(log);
      ASSERT_TRUE(schedule.open(path));
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
      EXPECT_NE(log.lines()[0].find("; moved it to " + path + ".unusable-"), std::string::npos)
          << log.lines()[0];
      EXPECT_TRUE(schedule.add(now, "", "again", "bell"));
    }
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      aside += entry.path().filename().string().find(".unusable-") != std::string::npos;
    // At least one rather than exactly one, since companion files may have been moved along with
    // the database.
    EXPECT_GE(aside, 1u);
    ReminderSchedule reopened(log);
    ASSERT_TRUE(reopened.open(path));
    auto all = reopened.list();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0].message, "again");
    // The log is not cleared before reopening, so the one line is still that of the move.
    EXPECT_EQ(log.lines().size(), 1u) << "the fresh schedule opens without a word";
  }
}

}  // namespace
}  // namespace kaiwa
