#include "app/host.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/sdl/library_versions.h"
#include "game/register_components.h"

#include <curl/curl.h>
#include <simdjson.h>
#include <sqlite3.h>

namespace kaiwa::app {

namespace {
std::string simdjsonVersion() {
  return std::to_string(simdjson::SIMDJSON_VERSION_MAJOR) + "." + std::to_string(simdjson::SIMDJSON_VERSION_MINOR) +
         "." + std::to_string(simdjson::SIMDJSON_VERSION_REVISION);
}
}  // namespace

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kaiwa";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kaiwa";
  return ".kaiwa";
}

std::unique_ptr<Host> Host::create(const HostOptions& options, std::string& error) {
  std::unique_ptr<Host> host(new Host());
  host->content_dir_ = options.content_dir;
  if (auto e = host->settings_.loadFile(options.content_dir + "/settings.json")) {
    error = *e;
    return nullptr;
  }
  for (const auto& o : options.overrides) {
    if (auto e = host->settings_.applyOverride(o)) {
      error = "--set: " + *e;
      return nullptr;
    }
  }

  std::string prefs = options.prefs_path;
  if (prefs.empty()) prefs = defaultDataDir() + "/prefs.sqlite";
  if (options.log_to_file) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(prefs).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    host->log_.openFile((dir.empty() ? std::filesystem::path(".") : dir).string() + "/kaiwa.log");
  }
  host->store_ = std::make_unique<PreferenceStore>(host->log_);
  host->store_->open(prefs);  // a broken store still lets the game start; the store logs why

  host->fetch_ = std::make_unique<CurlFetcher>(host->log_, fetchSettingsFrom(host->settings_));

  registerEngineComponents(host->registry_);
  game::registerGameComponents(host->registry_);
  return host;
}

void Host::logStartup(const std::optional<sdl::FontMatch>& font) {
  log_.write(std::string("kaiwa: ") + sdl::libraryVersions(font) + ", libcurl " +
             curl_version_info(CURLVERSION_NOW)->version + ", simdjson " + simdjsonVersion() +
             ", SQLite " + sqlite3_libversion());
}

std::unique_ptr<World> Host::makeWorld(Vec2 screen_size) {
  WorldSetup setup;
  setup.log = &log_;
  setup.registry = &registry_;
  setup.resource_root = resourceRoot();
  setup.services = services_.bundle();
  setup.services.streaming_assets_path = content_dir_ + "/StreamingAssets";
  setup.services.temporary_cache_path = std::filesystem::temp_directory_path().string();
  setup.store = store_.get();
  setup.fetch = fetch_.get();
  setup.settings = &settings_;
  long long seed = settings_.getInt("seed", 0);
  setup.seed = seed != 0 ? static_cast<uint64_t>(seed) : std::random_device{}();
  setup.screen_size = screen_size;
  return std::make_unique<World>(std::move(setup));
}

}  // namespace kaiwa::app
