#pragma once
// Everything a running game needs around its world: settings, log, preference store, web
// fetch, services and the component registry, built in one place for `play` and `autoplay`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/net/curl_fetcher.h"
#include "engine/sdl/font_finder.h"
#include "engine/services/recording_services.h"
#include "engine/store/preference_store.h"

namespace kaiwa::app {

struct HostOptions {
  std::string content_dir;            // the repository's content/ folder
  std::vector<std::string> overrides; // --set key=value
  std::string prefs_path;             // --prefs; empty: the user's data folder
  bool log_to_file = true;
};

class Host {
 public:
  // Reads settings and opens the store; an error text when the program cannot go on.
  static std::unique_ptr<Host> create(const HostOptions& options, std::string& error);

  Log& log() { return log_; }
  Settings& settings() { return settings_; }
  const std::string& contentDir() const { return content_dir_; }
  std::string resourceRoot() const { return content_dir_ + "/Resources"; }
  // The start-up line: library versions and the font matched (none when headless).
  void logStartup(const std::optional<sdl::FontMatch>& font);
  // A world on the given screen size, with every service wired.
  std::unique_ptr<World> makeWorld(Vec2 screen_size);
  ComponentRegistry& registry() { return registry_; }

 private:
  Host() = default;
  std::string content_dir_;
  Log log_;
  Settings settings_;
  ComponentRegistry registry_;
  std::unique_ptr<PreferenceStore> store_;
  std::unique_ptr<CurlFetcher> fetch_;
  RecordingServices services_;
};

// The user's data folder for the store and the log ($XDG_DATA_HOME/kaiwa or ~/.local/share/kaiwa).
std::string defaultDataDir();

}  // namespace kaiwa::app
