// `kaiwa notifications`: the reminders the game scheduled when it was last suspended or closed.
// Without options it lists them; with --deliver it shows those that are due through the
// desktop's notification service (libnotify, loaded only then) and removes them, then listens a
// while for a click, which opens the game; --install and --uninstall set up the user timer that
// runs --deliver; --test shows the three test notifications of the notification bridge.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/host.h"
#include "app/install_paths.h"
#include "app/reminder_timer.h"
#include "app/verbs.h"
#include "engine/core/file_io.h"
#include "engine/log/log.h"
#include "engine/services/desktop_notifier.h"
#include "engine/services/reminder_schedule.h"

namespace kaiwa::app {

namespace {

// The game schedules at most ten years ahead; a due time past this is a damaged or
// hand-made row, shown as "never" rather than as a date millions of years away.
constexpr long long kFarFutureSeconds = 100LL * 366 * 86400;

// The due time in local time, as wide as a date so that the messages line up.
std::string dueTime(long long t, long long now) {
  constexpr int kWidth = 19;  // "YYYY-MM-DD HH:MM:SS"
  auto padded = [](std::string text) {
    text.resize(std::max<size_t>(text.size(), kWidth), ' ');
    return text;
  };
  if (t > now && t - now > kFarFutureSeconds) return padded("never");
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm local{};
  if (!localtime_r(&tt, &local) || local.tm_year + 1900 < 1) return padded("long ago");
  char buf[64];
  if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local) == 0) return padded("long ago");
  return buf;
}

// The reminder's stock icon by its freedesktop name; the summary may not be empty on every
// notification daemon, so the game's name stands in for an empty title.
bool show(DesktopNotifier& notifier, const Reminder& r) {
  const std::string summary = r.title.empty() ? "Kaiwa" : r.title;
  const std::string icon = r.icon == "bell" ? "appointment-soon" : r.icon;
  const Result<> shown = notifier.show(summary, r.message, icon);
  if (!shown)
    std::cerr << "kaiwa notifications: cannot show a reminder: " << shown.reason() << "\n";
  return shown.ok();
}

constexpr const char* kDesktopEntry = "com.example.Kaiwa";

// Starts `program play [--prefs PATH]` on its own, detached: the notifier does not wait for the
// game, and the game outlives it.
void openGame(const std::string& program, const std::string& prefs) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::fork() == 0) {
      ::setsid();
      if (prefs.empty())
        ::execl(program.c_str(), program.c_str(), "play", static_cast<char*>(nullptr));
      else
        ::execl(program.c_str(), program.c_str(), "play", "--prefs", prefs.c_str(),
                static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (child > 0) ::waitpid(child, nullptr, 0);
}

// Runs a command without a shell; its exit status, or -1 when it could not run.
int runCommand(const std::vector<std::string>& argv) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int installTimer(const CommonOptions& common) {
  const std::string program = programPath();
  const std::string dir = userUnitDir();
  if (program.empty() || dir.empty()) {
    std::cerr << "kaiwa notifications: "
              << (program.empty() ? "cannot tell where this program is"
                                  : "no home folder for the units")
              << "\n";
    return kExitFailure;
  }
  std::error_code ec;
  const std::string prefs = common.prefs_path.empty()
                                ? std::string()
                                : std::filesystem::absolute(common.prefs_path, ec).string();
  std::filesystem::create_directories(dir, ec);
  if (!writeFileReplacing(dir + "/" + kServiceName, reminderServiceUnit(program, prefs)) ||
      !writeFileReplacing(dir + "/" + kTimerName, reminderTimerUnit())) {
    std::cerr << "kaiwa notifications: cannot write the units in " << dir << "\n";
    return kExitFailure;
  }
  std::cout << "wrote " << dir << "/" << kServiceName << " and " << kTimerName << "\n";
  if (runCommand({"systemctl", "--user", "daemon-reload"}) != 0 ||
      runCommand({"systemctl", "--user", "enable", "--now", kTimerName}) != 0) {
    std::cerr << "kaiwa notifications: systemctl --user could not enable " << kTimerName
              << "; run `systemctl --user enable --now " << kTimerName
              << "` in your desktop session\n";
    return kExitFailure;
  }
  std::cout << "enabled " << kTimerName << "\n";
  return kExitDone;
}

int uninstallTimer() {
  const std::string dir = userUnitDir();
  if (dir.empty()) {
    std::cerr << "kaiwa notifications: no home folder for the units\n";
    return kExitFailure;
  }
  // Disabling a timer systemd never saw fails; the files go either way.
  runCommand({"systemctl", "--user", "disable", "--now", kTimerName});
  std::error_code ec;
  bool removed = std::filesystem::remove(dir + "/" + kTimerName, ec);
  removed = std::filesystem::remove(dir + "/" + kServiceName, ec) || removed;
  runCommand({"systemctl", "--user", "daemon-reload"});
  std::cout << (removed ? "removed " : "no units in ") << dir << "\n";
  return kExitDone;
}

std::unique_ptr<DesktopNotifier> startNotifier() {
  Result<std::unique_ptr<DesktopNotifier>> started = DesktopNotifier::start("Kaiwa");
  if (!started) {
    std::cerr << "kaiwa notifications: " << started.reason() << "\n";
    return nullptr;
  }
  std::unique_ptr<DesktopNotifier> notifier = std::move(started).value();
  notifier->setDesktopEntry(kDesktopEntry);
  return notifier;
}

// The notification bridge's three test notifications, shown now.
int showTests() {
  std::unique_ptr<DesktopNotifier> notifier = startNotifier();
  if (!notifier) return kExitFailure;
  struct Test {
    const char* title;
    const char* message;
    const char* icon;
  };
  const Test tests[] = {{"Simple notification", "Customize icon and color", "bell"},
                        {"Notification", "Notification with app icon", kDesktopEntry},
                        {"Custom notification", "Message", "emblem-favorite"}};
  int failed = 0;
  for (const Test& t : tests)
    if (!show(*notifier, {0, 0, t.title, t.message, t.icon})) ++failed;
  std::cout << "shown " << (3 - failed) << " test notifications\n";
  return failed == 0 ? kExitDone : kExitFailure;
}

}  // namespace

int runNotifications(const CommonOptions& common, const NotificationsOptions& options) {
  if (options.install + options.uninstall + options.test + options.deliver > 1) {
    std::cerr << "kaiwa notifications: give one of --deliver, --install, --uninstall, --test\n";
    return kExitUsage;
  }
  if (options.install) return installTimer(common);
  if (options.uninstall) return uninstallTimer();
  if (options.test) return showTests();
  Log log;
  const std::string path = ReminderSchedule::pathBeside(prefsPathFor(common.prefs_path));
  ReminderSchedule schedule(log);
  if (!schedule.open(path)) return 1;
  const long long now = static_cast<long long>(std::time(nullptr));

  if (!options.deliver) {
    std::optional<std::vector<Reminder>> all = schedule.list();
    if (!all) return 1;
    std::cout << all->size() << (all->size() == 1 ? " reminder" : " reminders") << " in " << path
              << "\n";
    for (const Reminder& r : *all)
      std::cout << dueTime(r.due, now) << (r.due <= now ? "  due  " : "       ") << r.message
                << "\n";
    return 0;
  }

  std::unique_ptr<DesktopNotifier> notifier = startNotifier();
  if (!notifier) return kExitFailure;
  const std::string program = programPath();
  if (!program.empty())
    notifier->setClickHandler([program, prefs = common.prefs_path] { openGame(program, prefs); });
  std::optional<Delivery> d =
      deliverDue(schedule, now, [&](const Reminder& r) { return show(*notifier, r); });
  if (d && d->shown > 0) notifier->waitForClicks(options.wait_seconds);
  notifier.reset();
  if (!d) return 1;
  std::cout << "delivered " << d->shown << ", failed " << d->failed << ", waiting " << d->waiting
            << "\n";
  return d->failed == 0 ? 0 : 1;
}

}  // namespace kaiwa::app
