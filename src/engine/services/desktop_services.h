#pragma once
// Every service of a real run, built from the settings: the desktop stand-ins of what a phone
// would give (links, share sheet, reminders, house adverts and placements, analytics,
// attribution, remote settings, reachability). The window's browser and clipboard come in as
// functions, so a headless run has none and says so when asked.
//
// Setting keys (content/settings.json, `--set`): "ads_latency_seconds", "ads_fail_rate",
// "ads_close_delay_seconds", "placement_connected", "placement_content_ready",
// "placement_report_fails"; "data_url" places the remote settings beside the data file.

#include <memory>
#include <string>

#include "engine/services/clipboard_share.h"
#include "engine/services/desktop_links.h"
#include "engine/services/event_file.h"
#include "engine/services/fetched_remote_settings.h"
#include "engine/services/house_adverts.h"
#include "engine/services/house_placements.h"
#include "engine/services/reminder_schedule.h"
#include "engine/services/services.h"
#include "engine/services/store_busy_notice.h"
#include "engine/services/system_network.h"

namespace kaiwa {

class Log;
class Settings;
class World;

struct DesktopPaths {
  std::string data_dir;          // beside the log: the event file; empty: no event file
  std::string reminders;         // the reminder schedule's file
  std::string resource_root;     // content/Resources (advert artwork)
  std::string streaming_assets;  // the game's own pictures
  std::string cache_dir;         // the user's cache folder for shared copies
};

class DesktopServices {
 public:
  DesktopServices(Log& log, const Settings& settings, DesktopPaths paths, uint64_t seed,
                  DesktopLinks::Launcher browser, ClipboardShare::Clipboard clipboard);

  Services bundle();
  // Puts the drawn stand-ins into the world and starts the remote settings fetch; call once,
  // before the scene is loaded.
  void attach(World& world);

  HouseAdverts& adverts() { return *ads_; }
  HousePlacements& placements() { return *placements_; }
  ClipboardShare& share() { return *share_; }
  EventFile& events() { return *events_; }
  StoreBusyNotice& storeBusyNotice() { return store_busy_notice_; }

 private:
  DesktopPaths paths_;
  std::unique_ptr<EventFile> events_;
  std::unique_ptr<DesktopLinks> links_;
  std::unique_ptr<ClipboardShare> share_;
  std::unique_ptr<ReminderSchedule> reminders_;
  std::unique_ptr<StoredNotifications> notifications_;
  std::unique_ptr<HouseAdverts> ads_;
  std::unique_ptr<HousePlacements> placements_;
  std::unique_ptr<FileAttribution> attribution_;
  std::unique_ptr<FileAnalytics> analytics_;
  std::unique_ptr<FetchedRemoteSettings> remote_;
  std::unique_ptr<SystemNetwork> network_;
  StoreBusyNotice store_busy_notice_;
  bool reminders_open_ = false;
};

}  // namespace kaiwa
