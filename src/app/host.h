#pragma once
// Everything a running game needs around its world: settings, log, preference store, web
// fetch, services and the component registry, built in one place for `play` and `autoplay`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/result.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/net/curl_fetcher.h"
#include "engine/sdl/font_finder.h"
#include "engine/services/desktop_services.h"
#include "engine/store/preference_store.h"

namespace kaiwa::app {

struct HostOptions {
  std::string content_dir;             // the repository's content/ folder
  std::vector<std::string> overrides;  // --set key=value
  std::string prefs_path;              // --prefs; empty: the user's data folder
  bool log_to_file = true;             // the log and the event file on disk
  bool verbose = false;                // every log line on stderr, not only the problems
};

class Host {
 public:
  // Reads settings and opens the store; fails, saying why, when the program cannot go on.
  static Result<std::unique_ptr<Host>> create(const HostOptions& options);

  Log& log() { return log_; }
  Settings& settings() { return settings_; }
  const std::string& contentDir() const { return content_dir_; }
  std::string resourceRoot() const { return content_dir_ + "/Resources"; }
  // The start-up line: library versions and the font matched (none when headless).
  void logStartup(const std::optional<sdl::FontMatch>& font);
  // What the desktop around the world offers: in a window, the system browser and the
  // clipboard; headless, neither (the services say so when asked).
  enum class Desktop { Headless, Window };
  // A world on the given screen size, with every service wired and the service layer in
  // place. The host owns the services: the world must go before the host.
  std::unique_ptr<World> makeWorld(Vec2 screen_size, Desktop desktop = Desktop::Headless);
  // The services of the latest world.
  DesktopServices* services() { return services_.empty() ? nullptr : services_.back().get(); }
  const std::string& prefsPath() const { return prefs_path_; }
  // The folder of the log, the event file and the window's placement; empty: none on disk.
  const std::string& stateDir() const { return state_dir_; }
  ComponentRegistry& registry() { return registry_; }

 private:
  Host() = default;
  std::string content_dir_;
  Log log_;
  Settings settings_;
  ComponentRegistry registry_;
  std::unique_ptr<PreferenceStore> store_;
  std::unique_ptr<CurlFetcher> fetch_;
  // One set per world made, kept until the host goes: a world's bridges and service layer
  // refer to theirs to the end.
  std::vector<std::unique_ptr<DesktopServices>> services_;
  std::string prefs_path_;
  std::string state_dir_;  // the log's and the event file's folder; empty: neither on disk
  uint64_t seed_ = 0;
};

// The user's cache folder for downloads and shared copies ($XDG_CACHE_HOME/kaiwa).
std::string defaultCacheDir();
// The preference store's file: --prefs, or prefs.sqlite in the user's data folder (in memory
// when there is no home folder).
std::string prefsPathFor(const std::string& option);
// The folder of the log and the event file: the user's state folder for the default store,
// beside the store given by --prefs, none for a store in memory.
std::string logDirFor(const std::string& prefs_option);
// The folder of the fetched files' last good copies, by the same rule: the user's cache folder
// for the default store, "cache" beside a store given by --prefs, none for one in memory.
std::string fetchCacheDirFor(const std::string& prefs_option);

}  // namespace kaiwa::app
