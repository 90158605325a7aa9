// The game in a browser page. The page's animation frames drive the world, one frame each
// (no blocking loop); the store's folder is read back from IndexedDB before anything starts.
//
//   index.html                      plays the game in the canvas
//   index.html?autoplay=1&seed=N    the bot plays (stages=, miss=, hint=, retries= as
//                                   `kaiwa autoplay` takes them) and prints its lines to the
//                                   console; the page's kaiwaExit then holds its exit code
//   ...&store=1                     the bot keeps its progress in the page's store too
//   ...&trace=1                     scene and overlay changes on the console
//   ...&log=0 / log=1               the game's log on the console (on unless the bot plays)
//
// The page can read the store back: kaiwaPreferenceInt("data_clear[0]").

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "bots/autoplay_bot.h"
#include "bots/stage_list.h"
#include "engine/core/registry.h"
#include "engine/core/result.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/headless/headless_platform.h"
#include "engine/log/log.h"
#include "engine/sdl/desktop_shell.h"
#include "engine/sdl/sdl_platform.h"
#include "engine/services/desktop_services.h"
#include "engine/store/preference_store.h"
#include "game/core/main_process_code.h"
#include "game/core/state_trace.h"
#include "game/register_components.h"
#include "web/browser_storage.h"
#include "web/web_fetcher.h"
#include "web/web_services.h"

namespace kaiwa::web {

namespace {

constexpr const char* kContent = "/content";
// How long one browser task may run the bot's frames before the page gets a turn.
constexpr double kBotSliceSeconds = 0.05;

std::string pageString(const char* script) {
  char* text = reinterpret_cast<char*>(static_cast<intptr_t>(emscripten_run_script_int(script)));
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

// The page's query, "a=1&b=2" as a map (no percent-decoding: the values are numbers and
// stage lists).
std::map<std::string, std::string> pageQuery() {
  std::string query =
      pageString("(function(){return allocateUTF8(location.search.replace(/^\\?/, ''));})()");
  std::map<std::string, std::string> out;
  size_t start = 0;
  while (start < query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (!pair.empty()) out[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    start = end + 1;
  }
  return out;
}

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

// The canvas's size in the screen's pixels; 0 x 0 before the page has laid it out.
Size canvasPixels() {
  double css_w = 0, css_h = 0;
  emscripten_get_element_css_size("#canvas", &css_w, &css_h);
  if (css_w < 1 || css_h < 1) return {};
  const double ratio = emscripten_get_device_pixel_ratio();
  return {static_cast<int>(css_w * ratio + 0.5), static_cast<int>(css_h * ratio + 0.5)};
}

// The EM_JS bodies are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(void, kaiwa_report_exit, (int code), { window.kaiwaExit = code; });
// clang-format on
// clang-format off
EM_JS(void, kaiwa_report_first_frame, (), { window.kaiwaFirstFrame = performance.now(); });
EM_JS(void, kaiwa_report_started, (), { window.kaiwaMainStarted = performance.now(); });
EM_JS(void, kaiwa_report_store_loaded, (), { window.kaiwaStoreLoaded = performance.now(); });
// clang-format on

// Everything a running game needs around its world, for the one world a page holds.
class Page {
 public:
  // The page hidden (another tab, the phone's home screen) or shown again: the game is
  // suspended or resumed at once, as an app is, so its pause hooks run (reminders, saving)
  // while the page still may; no animation frame comes while it is hidden.
  void setHidden(bool hidden) {
    if (!world_ || !platform_ || finished_) return;
    world_->setPaused(hidden);
    if (hidden) BrowserStorage::persist();
  }
  // The store's int under `key`, for the page (0 before the store opens).
  int preferenceInt(const char* key) const { return store_ ? store_->getInt(key) : 0; }
  explicit Page(std::map<std::string, std::string> query) : query_(std::move(query)) {}
  // One animation frame of the page.
  void frame();

 private:
  bool autoplay() const { return query_.count("autoplay") && query_.at("autoplay") != "0"; }
  std::string query(const std::string& key, const std::string& fallback) const {
    auto it = query_.find(key);
    return it == query_.end() ? fallback : it->second;
  }
  // The host's part, in two steps, false when the page cannot go on: settings, fetch, the
  // components and the window, which need no store; then the store and the world.
  bool prepare();
  bool openWindow();
  bool start();
  bool startPlay();
  bool startAutoplay();
  void makeWorld(Vec2 screen, bool window);
  void finish(int code);

  std::map<std::string, std::string> query_;
  bool prepared_ = false, started_ = false, finished_ = false, first_frame_reported_ = false;
  Log log_;
  Settings settings_;
  ComponentRegistry registry_;
  std::unique_ptr<PreferenceStore> store_;
  std::unique_ptr<WebFetcher> fetch_;
  std::unique_ptr<DesktopServices> desktop_;
  std::unique_ptr<WebShare> share_;
  std::unique_ptr<WebNotifications> notifications_;
  std::unique_ptr<WebNetwork> network_;
  std::unique_ptr<BeaconAnalytics> analytics_;
  std::unique_ptr<sdl::SdlPlatform> platform_;
  std::unique_ptr<World> world_;
  std::unique_ptr<HeadlessRunner> runner_;
  bots::AutoplayBot* bot_ = nullptr;
  std::string prefs_path_, paths_reminders_;
};

bool Page::prepare() {
  const std::string content = kContent;
  if (Result<> loaded = settings_.loadFile(content + "/settings.json"); !loaded) {
    std::cerr << "kaiwa: " << loaded.reason() << "\n";
    return false;
  }
  log_.setEcho(query("log", autoplay() ? "0" : "1") != "0");
  // The data file is the site's own copy of the server files, unless a setting names another.
  if (settings_.getString("data_url").empty())
    settings_.set("data_url", pageString("(function(){return allocateUTF8(new URL("
                                         "'server/Velmar/php/dataJson.txt', location.href).href);"
                                         "})()"));
  if (autoplay()) settings_.set("seed", query("seed", "1"));

  fetch_ = std::make_unique<WebFetcher>(log_, WebFetcher::maxBodyBytesFrom(settings_));
  registerEngineComponents(registry_);
  game::registerGameComponents(registry_);
  return autoplay() || openWindow();
}

bool Page::start() {
  // A bot's run keeps its progress in memory unless asked, so it never touches the player's.
  prefs_path_ = autoplay() && query("store", "0") == "0"
                    ? ":memory:"
                    : std::string(BrowserStorage::kFolder) + "/prefs.sqlite";
  store_ = std::make_unique<PreferenceStore>(log_);
  store_->open(prefs_path_);
  return autoplay() ? startAutoplay() : startPlay();
}

bool Page::openWindow() {
  sdl::SdlOptions window;
  window.font_family = settings_.getString("font_family", window.font_family);
  window.paced_by_caller = true;
  // SDL's software renderer draws the first frame sooner than WebGL can start; "gpu" asks for
  // WebGL.
  const Result<sdl::SdlOptions::Renderer> renderer =
      sdl::parseRendererSetting(query("renderer", "software"));
  if (!renderer) {
    std::cerr << "kaiwa: " << renderer.reason() << "\n";
    return false;
  }
  window.renderer = *renderer;
  // The page's canvas fills the screen; the window is as many pixels as the screen has there,
  // so a high-DPI screen is drawn sharp (SDL's own high-DPI scaling leaves the software
  // renderer at the CSS size).
  window.window_in_pixels = true;
  const Size pixels = canvasPixels();
  if (pixels.w > 0) {
    window.width = pixels.w;
    window.height = pixels.h;
  }
  std::string error;
  platform_ = sdl::SdlPlatform::create(window, std::string(kContent) + "/Resources", log_, &error);
  if (!platform_) {
    std::cerr << "kaiwa: " << error << "\n";
    return false;
  }
  return true;
}

bool Page::startPlay() {
  makeWorld(platform_->outputSize(), true);
  if (!world_->loadScene("Scenes/Main")) return false;
  if (auto* main = world_->findComponent<game::MainProcessCode>(game::MainProcessCode::kPath);
      main && !main->startupProblems().empty()) {
    std::cerr << "kaiwa: the main scene is broken (" << main->startupProblems().size()
              << " missing parts, see the log)\n";
    return false;
  }
  return query("trace", "0") == "0" || game::attachStateTrace(*world_, std::cout);
}

bool Page::startAutoplay() {
  bots::AutoplayOptions bot;
  auto stages = bots::parseStageList(query("stages", "1-8"));
  if (!stages) {
    std::cout << "kaiwa autoplay: stages: " << stages.reason() << "\n";
    return false;
  }
  bot.stages = *stages;
  bot.seed = std::strtoull(query("seed", "1").c_str(), nullptr, 10);
  bot.miss_rate = std::strtod(query("miss", "0").c_str(), nullptr);
  bot.hint_rate = std::strtod(query("hint", "0").c_str(), nullptr);
  bot.retries = static_cast<int>(std::strtol(query("retries", "3").c_str(), nullptr, 10));
  makeWorld({450.0f, 800.0f}, false);
  if (!world_->loadScene("Scenes/Main")) return false;
  if (query("trace", "0") != "0" && !game::attachStateTrace(*world_, std::cout)) return false;
  bot_ = bots::attachAutoplay(*world_, bot, std::cout, nullptr);
  if (!bot_) {
    std::cout << "kaiwa autoplay: no game to play\n";
    return false;
  }
  runner_ = std::make_unique<HeadlessRunner>(*world_);
  // The bot runs as fast as the page lets it: frames back to back, not one per screen refresh.
  emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  return true;
}

void Page::makeWorld(Vec2 screen, bool window) {
  WorldSetup setup;
  setup.log = &log_;
  setup.registry = &registry_;
  setup.resource_root = std::string(kContent) + "/Resources";
  const long long seed = settings_.getInt("seed", 0);
  setup.seed = seed != 0 ? static_cast<uint64_t>(seed) : std::random_device{}();

  DesktopPaths paths;
  if (prefs_path_ != ":memory:") paths.data_dir = BrowserStorage::kFolder;
  paths.reminders = paths_reminders_ = ReminderSchedule::pathBeside(prefs_path_);
  paths.resource_root = setup.resource_root;
  paths.streaming_assets = std::string(kContent) + "/StreamingAssets";
  paths.cache_dir = "/tmp/kaiwa";
  desktop_ = std::make_unique<DesktopServices>(
      log_, settings_, paths, setup.seed ^ 0x9E3779B97F4A7C15ull,
      window ? DesktopLinks::Launcher(sdl::openInBrowser) : DesktopLinks::Launcher(),
      window ? ClipboardShare::Clipboard(sdl::copyToClipboard) : ClipboardShare::Clipboard());
  Services services = desktop_->bundle();
  share_ = std::make_unique<WebShare>(log_, *services.share);
  network_ = std::make_unique<WebNetwork>();
  analytics_ = std::make_unique<BeaconAnalytics>(log_, settings_.getString("analytics_beacon_url"),
                                                 *services.analytics);
  services.share = share_.get();
  services.network = network_.get();
  services.analytics = analytics_.get();
  if (window) {
    notifications_ = std::make_unique<WebNotifications>(log_);
    services.notifications = notifications_.get();
  }
  setup.services = services;
  setup.store = store_.get();
  setup.fetch = fetch_.get();
  setup.settings = &settings_;
  setup.screen_size = screen;
  world_ = std::make_unique<World>(std::move(setup));
  desktop_->attach(*world_);
}

void Page::finish(int code) {
  finished_ = true;
  // A failed save has said why in the log; the page has nothing more it could do.
  if (world_ && !autoplay()) store_->save().ignore();
  BrowserStorage::persist();
  kaiwa_report_exit(code);
  emscripten_cancel_main_loop();
}

void Page::frame() {
  if (finished_) return;
  // The window, the font and the sound device are made while IndexedDB is still being read.
  if (!prepared_) {
    prepared_ = true;
    if (!prepare()) return finish(2);
  }
  if (!started_) {
    if (!BrowserStorage::loaded()) return;
    kaiwa_report_store_loaded();
    started_ = true;
    if (!start()) return finish(2);
  }
  if (runner_) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kBotSliceSeconds);
    while (world_->running() && std::chrono::steady_clock::now() < until) runner_->frame();
    if (world_->running()) return;
    if (bot_->exitCode() < 0) {
      std::cout << "autoplay stuck: the game quit before the bot was done\n";
      return finish(1);
    }
    return finish(bot_->exitCode());
  }
  // A turned phone or a resized browser window: the window follows the canvas.
  if (const Size pixels = canvasPixels(); pixels.w > 0) {
    Size now;
    SDL_GetWindowSize(platform_->window(), &now.w, &now.h);
    if (!(now == pixels)) SDL_SetWindowSize(platform_->window(), pixels.w, pixels.h);
  }
  world_->runFrame(*platform_);
  if (platform_->framesDrawn() == 1 && !first_frame_reported_) {
    first_frame_reported_ = true;
    kaiwa_report_first_frame();
  }
  BrowserStorage::watch({prefs_path_, prefs_path_ + "-wal", paths_reminders_});
  if (!world_->running()) finish(0);
}

}  // namespace

}  // namespace kaiwa::web

namespace {
// The page lives as long as the tab: main returns and the browser keeps calling the frame.
kaiwa::web::Page* page = nullptr;

// clang-format off
EM_JS(void, kaiwa_watch_visibility, (), {
  document.addEventListener("visibilitychange", function() {
    Module._kaiwa_page_visibility(document.visibilityState === "hidden" ? 1 : 0);
  });
});
// clang-format on

// clang-format off
EM_JS(void, kaiwa_expose_preferences, (), {
  window.kaiwaPreferenceInt = function(key) {
    var text = allocateUTF8(key);
    var value = Module._kaiwa_preference_int(text);
    _free(text);
    return value;
  };
});
// clang-format on
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void kaiwa_page_visibility(int hidden) {
  if (page) page->setHidden(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE int kaiwa_preference_int(const char* key) {
  return page ? page->preferenceInt(key) : 0;
}

int main() {
  using kaiwa::web::Page;
  // The music comes as IMA ADPCM, whose last block is padded; the fact chunk has its length.
  SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
  kaiwa::web::kaiwa_report_started();
  kaiwa::web::BrowserStorage::mountAndLoad();
  page = new Page(kaiwa::web::pageQuery());
  kaiwa_expose_preferences();
  kaiwa_watch_visibility();
  emscripten_set_main_loop_arg([](void* p) { static_cast<Page*>(p)->frame(); }, page, 0, 0);
  return 0;
}
