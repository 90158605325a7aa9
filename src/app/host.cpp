#include "app/host.h"

#include <curl/curlver.h>
#include <simdjson.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/core/user_folders.h"
#include "engine/sdl/desktop_shell.h"
#include "engine/sdl/library_versions.h"
#include "game/register_components.h"

namespace kaiwa::app {

namespace {
std::string simdjsonVersion() {
  return std::to_string(simdjson::SIMDJSON_VERSION_MAJOR) + "." +
         std::to_string(simdjson::SIMDJSON_VERSION_MINOR) + "." +
         std::to_string(simdjson::SIMDJSON_VERSION_REVISION);
}
}  // namespace

std::string defaultCacheDir() {
  const std::string cache = userFolders().cache;
  return cache.empty() ? (std::filesystem::temp_directory_path() / "kaiwa").string() : cache;
}

std::string prefsPathFor(const std::string& option) {
  if (!option.empty()) return option;
  const std::string data = userFolders().data;
  return data.empty() ? std::string(":memory:") : data + "/prefs.sqlite";
}

std::string logDirFor(const std::string& prefs_option) {
  if (prefs_option == ":memory:") return {};
  if (prefs_option.empty()) return userFolders().state;
  const std::filesystem::path dir = std::filesystem::path(prefs_option).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}

std::string fetchCacheDirFor(const std::string& prefs_option) {
  if (prefs_option == ":memory:") return {};
  if (prefs_option.empty()) {
    const std::string cache = userFolders().cache;
    return cache.empty() ? std::string() : cache + "/data";
  }
  const std::filesystem::path dir = std::filesystem::path(prefs_option).parent_path();
  return ((dir.empty() ? std::filesystem::path(".") : dir) / "cache").string();
}

Result<std::unique_ptr<Host>> Host::create(const HostOptions& options) {
  std::unique_ptr<Host> host(new Host());
  host->content_dir_ = options.content_dir;
  if (Result<> read = host->settings_.loadFile(options.content_dir + "/settings.json"); !read)
    return fail(read.reason());
  host->log_.setEcho(options.verbose ? Log::Echo::All : Log::Echo::Problems);
  // The user's own settings over the game's; one that does not fit is left out whole, so a
  // typo there never keeps the game from starting.
  const std::string user_settings = userFolders().config + "/settings.json";
  std::string user_problem;
  if (std::error_code ec; std::filesystem::exists(user_settings, ec)) {
    Settings layered = host->settings_;
    if (Result<> read = layered.loadFile(user_settings, Settings::Keys::Known); !read)
      user_problem = "settings: " + read.reason() + "; the file is ignored";
    else
      host->settings_ = std::move(layered);
  }
  for (const auto& o : options.overrides) {
    if (Result<> set = host->settings_.applyOverride(o); !set)
      return fail("--set: " + set.reason());
  }

  const std::string prefs = prefsPathFor(options.prefs_path);
  host->prefs_path_ = prefs;
  if (prefs != ":memory:") {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(prefs).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  }
  host->state_dir_ = options.log_to_file ? logDirFor(options.prefs_path) : std::string();
  if (!host->state_dir_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(host->state_dir_, ec);
    host->log_.openFile(host->state_dir_ + "/kaiwa.log");
  }
  if (!user_problem.empty()) host->log_.warn(user_problem);
  if (options.prefs_path.empty() && prefs == ":memory:")
    host->log_.warn("store: no home folder; progress is kept in memory only");
  host->store_ = std::make_unique<PreferenceStore>(host->log_);
  host->store_->open(prefs);  // a broken store still lets the game start; the store logs why

  FetchSettings fetch = fetchSettingsFrom(host->settings_);
  fetch.cache_dir = fetchCacheDirFor(options.prefs_path);
  host->fetch_ = std::make_unique<CurlFetcher>(host->log_, std::move(fetch));

  registerEngineComponents(host->registry_);
  game::registerGameComponents(host->registry_);
  return host;
}

void Host::logStartup(const std::optional<sdl::FontMatch>& font) {
  // libcurl is not loaded yet (the fetcher loads it once a transfer waits): the version named
  // is the one built against.
  log_.write(std::string("kaiwa: ") + sdl::libraryVersions(font) + ", libcurl " + LIBCURL_VERSION +
             ", simdjson " + simdjsonVersion() + ", SQLite " + sqlite3_libversion());
}

std::unique_ptr<World> Host::makeWorld(Vec2 screen_size, Desktop desktop) {
  WorldSetup setup;
  setup.log = &log_;
  setup.registry = &registry_;
  setup.resource_root = resourceRoot();
  long long seed = settings_.getInt("seed", 0);
  if (seed != 0) {
    setup.seed = static_cast<uint64_t>(seed);
  } else {
    // Written down so that a run that went wrong can be played again; 0 would mean "draw one".
    setup.seed = std::max<uint64_t>(std::random_device{}(), 1);
    log_.write("host: no seed set; drew seed " + std::to_string(setup.seed));
  }

  // Built now rather than at start-up: the remote settings sit beside the data URL, which the
  // play verb settles only after the host exists.
  DesktopPaths paths;
  // A store in memory leaves nothing on disk: no events, and the schedule in memory beside it.
  paths.data_dir = state_dir_;
  paths.reminders = ReminderSchedule::pathBeside(prefs_path_);
  paths.resource_root = resourceRoot();
  paths.streaming_assets = content_dir_ + "/StreamingAssets";
  paths.cache_dir = defaultCacheDir();
  const bool window = desktop == Desktop::Window;
  if (window) fetch_->holdLoadingUntilFirstFrame();
  auto& services = services_.emplace_back(std::make_unique<DesktopServices>(
      log_, settings_, paths, setup.seed ^ 0x9E3779B97F4A7C15ull,
      window ? DesktopLinks::Launcher(sdl::openInBrowser) : DesktopLinks::Launcher(),
      window ? ClipboardShare::Clipboard(sdl::copyToClipboard) : ClipboardShare::Clipboard()));
  setup.services = services->bundle();
  setup.store = store_.get();
  setup.fetch = fetch_.get();
  setup.settings = &settings_;
  setup.screen_size = screen_size;
  auto world = std::make_unique<World>(std::move(setup));
  services->attach(*world);
  return world;
}

}  // namespace kaiwa::app
