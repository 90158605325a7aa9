// `kaiwa notifications` lists the schedule the game left in the folder of --prefs.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/file_io.h"
#include "engine/log/log.h"
#include "engine/services/reminder_schedule.h"

namespace kaiwa {
namespace {

// Returns what the command wrote to stdout and puts the raw wait status from pclose in status, not
// the exit code: a program that ends with 1 gives 256 on Linux. Comparing with 0 is still right.
// If the pipe cannot be opened status is left alone, so callers set it to -1 first.
std::string run(const std::string& command, int& status) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  status = pclose(p);
  return out;
}

TEST(NotificationsVerb, ListsTheScheduledRemindersWithWhatIsDue) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "notifications_verb";
  std::filesystem::remove_all(dir);
  const std::string prefs = (dir / "prefs.sqlite").string();
  {
    // The block ends the schedule's life before the program is started, so the two do not hold the
    // store at the same time.
    Log log;
    log.setEcho(false);
    ReminderSchedule schedule(log);
    ASSERT_TRUE(schedule.open(ReminderSchedule::pathBeside(prefs)));
    // 0 is long past and 4,000,000,000 seconds after 1970 falls in the year 2096, so one is due
    // and the other is not. The two limits of long long are there for the printing of dates, which
    // they would overflow.
    ASSERT_TRUE(schedule.add(0, "", "とうに過ぎた", "bell"));
    ASSERT_TRUE(schedule.add(4'000'000'000LL, "", "ずっと先", "bell"));
    ASSERT_TRUE(schedule.add(std::numeric_limits<long long>::max(), "", "far", "bell"));
    ASSERT_TRUE(schedule.add(std::numeric_limits<long long>::min(), "", "past", "bell"));
  }
  int status = -1;
  const std::string out =
      run(std::string(KAIWA_BINARY) + " notifications --prefs '" + prefs + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("4 reminders"), std::string::npos) << out;
  EXPECT_NE(out.find("due  とうに過ぎた"), std::string::npos) << out;
  // The seven spaces are as wide as "  due  ", so the texts line up whether a reminder is due or
  // not.
  EXPECT_NE(out.find("       ずっと先"), std::string::npos) << out;
  // Times no reminder of the game can have: no date 219 million years away, columns kept.
  EXPECT_NE(out.find("\nnever" + std::string(21, ' ') + "far\n"), std::string::npos) << out;
  // "long ago" and 11 spaces fill 19 columns and "  due  " takes 7, so the text starts after 26.
  // The row above gets there with "never" and 21 spaces.
  EXPECT_NE(out.find("\nlong ago" + std::string(11, ' ') + "  due  past\n"), std::string::npos)
      << out;
  std::filesystem::remove_all(dir);
}

// --install writes the units with this program's real path and the store given, quoted for
// systemd, and enables the timer; --uninstall disables it and removes both. systemctl is a
// stand-in that records its calls.
TEST(NotificationsVerb, InstallsAndRemovesTheUserTimer) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "notifications_timer";
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  {
    std::ofstream fake(dir / "bin" / "systemctl");
    // Each call adds one line with its arguments to the calls file, which shows both what was
    // called and in which order.
    fake << "#!/bin/sh\necho \"$@\" >> '" << (dir / "calls").string() << "'\n";
  }
  // The shell passes over a file in PATH that is not executable and would go on to the real
  // systemctl.
  fs::permissions(dir / "bin" / "systemctl", fs::perms::owner_all);
  const std::string env = "PATH='" + (dir / "bin").string() + "':\"$PATH\" XDG_CONFIG_HOME='" +
                          (dir / "config").string() + "' ";
  // The folder's name has a percent sign and a space on purpose: systemd reads % as the start of a
  // specifier, so it must be written as %%, and the space needs the quotes.
  const std::string prefs = (dir / "100% store" / "prefs.sqlite").string();
  int status = -1;
  std::string out =
      run(env + KAIWA_BINARY + " notifications --install --prefs '" + prefs + "'", status);
  EXPECT_EQ(status, 0) << out;
  const fs::path units = dir / "config" / "systemd" / "user";
  const std::string service = readFile((units / "kaiwa-reminders.service").string()).value_or("");
  EXPECT_NE(service.find(std::string("ExecStart=\"") + KAIWA_BINARY +
                         "\" notifications --deliver --prefs \""),
            std::string::npos)
      << service;
  EXPECT_NE(service.find("100%% store/prefs.sqlite\""), std::string::npos) << service;
  EXPECT_NE(readFile((units / "kaiwa-reminders.timer").string()).value_or("").find("OnCalendar="),
            std::string::npos);
  // Compares the whole record: systemd has to reload its units before it can enable the new timer,
  // and no other call may be made.
  EXPECT_EQ(readFile((dir / "calls").string()).value_or(""),
            "--user daemon-reload\n--user enable --now kaiwa-reminders.timer\n");

  out = run(env + KAIWA_BINARY + " notifications --uninstall", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(fs::exists(units / "kaiwa-reminders.service"));
  EXPECT_FALSE(fs::exists(units / "kaiwa-reminders.timer"));
  // The record still holds the lines from the install, so this looks for a part of it.
  EXPECT_NE(readFile((dir / "calls").string()).value_or("").find("--user disable --now"),
            std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kaiwa
