/*
 * Builds the desktop services in the order their references need and hands them out as plain
 * pointers. The event file comes before the placements, attribution and analytics that write to
 * it, and the reminder schedule before the notifications that use it. bundle() only lends: this
 * object keeps ownership, so it has to outlive every user of the pointers.
 */
#include "engine/services/desktop_services.h"

#include "engine/core/settings.h"
#include "engine/core/world.h"

namespace kaiwa {

DesktopServices::DesktopServices(Log& log, const Settings& settings, DesktopPaths paths,
                                 uint64_t seed, DesktopLinks::Launcher browser,
                                 ClipboardShare::Clipboard clipboard)
    : paths_(std::move(paths)) {
  // An empty data folder must give an empty path, which switches the event file off; joined
  // blindly it would name "/analytics.jsonl" at the root of the file system.
  events_ = std::make_unique<EventFile>(
      log, paths_.data_dir.empty() ? std::string() : paths_.data_dir + "/analytics.jsonl");
  links_ = std::make_unique<DesktopLinks>(log, std::move(browser));
  share_ = std::make_unique<ClipboardShare>(log, std::move(clipboard));
  reminders_ = std::make_unique<ReminderSchedule>(log);
  reminders_open_ = reminders_->open(paths_.reminders);
  notifications_ = std::make_unique<StoredNotifications>(*reminders_);

  const std::string catalogue = paths_.resource_root + "/Adverts/adverts.json";
  HouseAdvertSettings ads;
  ads.latency_seconds = static_cast<float>(settings.getDouble("ads_latency_seconds", 1.0));
  ads.fail_rate = static_cast<float>(settings.getDouble("ads_fail_rate", 0.0));
  ads.close_delay_seconds = static_cast<float>(settings.getDouble("ads_close_delay_seconds", 2.0));
  ads.seed = seed;
  ads.catalogue_path = catalogue;
  ads_ = std::make_unique<HouseAdverts>(log, ads);

  HousePlacementSettings placements;
  placements.connected = settings.getBool("placement_connected", true);
  placements.content_ready = settings.getBool("placement_content_ready", true);
  placements.report_fails = settings.getBool("placement_report_fails", false);
  // Both kinds of advert share one close delay and one catalogue. The delay is still the raw
  // setting here, because HouseAdverts clamps only its own copy.
  placements.close_delay_seconds = ads.close_delay_seconds;
  placements.catalogue_path = catalogue;
  placements_ = std::make_unique<HousePlacements>(log, *events_, placements);

  attribution_ = std::make_unique<FileAttribution>(*events_);
  analytics_ = std::make_unique<FileAnalytics>(*events_);
  remote_ = std::make_unique<FetchedRemoteSettings>(
      log, remoteSettingsUrlBeside(settings.getString("data_url")));
  network_ = std::make_unique<SystemNetwork>();
}

Services DesktopServices::bundle() {
  Services s;
  s.links = links_.get();
  s.share = share_.get();
  // A schedule that cannot be opened has logged why; reminders then go nowhere, loudly.
  s.notifications = reminders_open_ ? notifications_.get() : nullptr;
  s.ads = ads_.get();
  s.placements = placements_.get();
  s.attribution = attribution_.get();
  s.analytics = analytics_.get();
  s.remote_settings = remote_.get();
  s.network = network_.get();
  s.streaming_assets_path = paths_.streaming_assets;
  s.temporary_cache_path = paths_.cache_dir;
  return s;
}

// Has to run before the game creates advert views: HouseAdverts::createView() makes the drawn
// object only when a layer is already attached, and a view made earlier stays without one.
void DesktopServices::attach(World& world) {
  ads_->attach(world);
  placements_->attach(world);
  share_->attach(world);
  remote_->attach(world);
  store_busy_notice_.attach(world);
}

}  // namespace kaiwa
