// `kaiwa notifications`: the reminders the game scheduled when it was last suspended. Without
// options it lists them; with --deliver it shows those that are due through the desktop's
// notification service (libnotify, loaded only then) and removes them, so a user timer can run
// it.

#include <algorithm>
#include <ctime>
#include <iostream>
#include <memory>

#include "app/host.h"
#include "app/verbs.h"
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

}  // namespace

int runNotifications(const CommonOptions& common, const NotificationsOptions& options) {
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

  Result<std::unique_ptr<DesktopNotifier>> started = DesktopNotifier::start("Kaiwa");
  if (!started) {
    std::cerr << "kaiwa notifications: " << started.reason() << "\n";
    return 1;
  }
  std::unique_ptr<DesktopNotifier> notifier = std::move(started).value();
  std::optional<Delivery> d =
      deliverDue(schedule, now, [&](const Reminder& r) { return show(*notifier, r); });
  notifier.reset();
  if (!d) return 1;
  std::cout << "delivered " << d->shown << ", failed " << d->failed << ", waiting " << d->waiting
            << "\n";
  return d->failed == 0 ? 0 : 1;
}

}  // namespace kaiwa::app
