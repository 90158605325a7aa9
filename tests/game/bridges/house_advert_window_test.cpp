// The house adverts in the real window, over the real game: the banner, both rectangles, the
// centre popup with its advert, the interstitial, the placement panel, the settings panel and
// the share notice, each drawn above the panels. Needs a display: CTest runs these under
// xvfb-run (test "sdl_window_smoke"); without DISPLAY they are skipped. With
// KAIWA_SCREENSHOT_DIR set the pictures are kept there to look at.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/net/scripted_fetcher.h"
#include "engine/sdl/sdl_platform.h"
#include "engine/services/desktop_services.h"
#include "engine/services/recording_services.h"
#include "engine/store/preference_store.h"
#include "game/core/main_process_code.h"
#include "game/data/data_code_component.h"
#include "game/register_components.h"
#include "game/support/game_world.h"
#include "support/surface_pixels.h"

namespace kaiwa::game {
namespace {

namespace fs = std::filesystem;

// Runs the steps of a script at their frames, from inside the frame loop.
class Director : public kaiwa::Component {
 public:
  unsigned frameHooks() const override { return kTick; }
  void tick() override {
    ++frame;
    if (auto it = steps.find(frame); it != steps.end()) it->second();
  }
  std::map<long long, std::function<void()>> steps;
  long long frame = 0;
};

using kaiwa::testing::pixelAt;

class HouseAdvertWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display; CTest runs this under xvfb-run";
    const char* keep = std::getenv("KAIWA_SCREENSHOT_DIR");
    dir = keep && *keep
              ? fs::path(keep)
              : fs::temp_directory_path() / ("kaiwa-adverts-" + std::to_string(::getpid()));
    keep_ = keep && *keep;
    fs::create_directories(dir);
    log.setEcho(false);
    log.setCapture(true);
  }
  void TearDown() override {
    if (!keep_ && !dir.empty()) fs::remove_all(dir);
  }
  std::string shot(const char* name) { return (dir / name).string(); }

  fs::path dir;
  bool keep_ = false;
  Log log;
};

TEST_F(HouseAdvertWindow, EveryAdvertAndServicePanelIsDrawnAboveTheGame) {
  sdl::SdlOptions options;
  options.audio = false;
  options.max_frames = 430;
  const std::pair<long long, const char*> shots[] = {
      {100, "banner.png"},       {140, "settings_and_bottom_rectangle.png"},
      {185, "centre_popup.png"}, {215, "share_notice.png"},
      {375, "interstitial.png"}, {425, "placement.png"}};
  for (const auto& [frame, name] : shots) options.screenshots.push_back({frame, shot(name)});
  const std::string resources = testing::contentResources();
  std::string error;
  auto platform = sdl::SdlPlatform::create(options, resources, log, &error);
  ASSERT_TRUE(platform) << error;

  Settings settings;
  settings.set("data_url", testing::kDataUrl);
  settings.set("ads_latency_seconds", "0.3");
  settings.set("ads_close_delay_seconds", "0.5");
  ScriptedFetcher fetch;
  fetch.script("/Velmar/php/dataJson.txt", ScriptedFetcher::Result::ok(testing::shippedDataFile()));
  fetch.script("/Velmar/php/remote_settings.json", ScriptedFetcher::Result::httpError(404));
  Log store_log;
  store_log.setEcho(false);
  PreferenceStore store(store_log);
  store.open(":memory:");
  DesktopPaths paths;
  paths.data_dir = dir.string();
  paths.reminders = (dir / "prefs-reminders.sqlite").string();
  paths.resource_root = resources;
  paths.streaming_assets = std::string(KAIWA_SOURCE_DIR) + "/content/StreamingAssets";
  paths.cache_dir = (dir / "cache").string();
  std::vector<std::string> clipboard;
  DesktopServices services(log, settings, paths, 7, {}, [&](const std::string& text) {
    clipboard.push_back(text);
    return true;
  });

  ComponentRegistry registry;
  registerEngineComponents(registry);
  registerGameComponents(registry);
  WorldSetup setup;
  setup.log = &log;
  setup.registry = &registry;
  setup.resource_root = resources;
  setup.services = services.bundle();
  // The data file comes from the script, so the machine's own network must not matter.
  FixedNetwork network;
  setup.services.network = &network;
  setup.store = &store;
  setup.fetch = &fetch;
  setup.settings = &settings;
  setup.seed = 3;
  setup.screen_size = platform->outputSize();
  World world(std::move(setup));
  services.attach(world);
  ASSERT_TRUE(world.loadScene("Scenes/Main"));

  auto& director = world.createRoot("Director").addComponent<Director>();
  MainProcessCode* m = world.findComponent<MainProcessCode>(MainProcessCode::kPath);
  Camera* camera = world.findComponent<Camera>("System/Main Camera");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(camera, nullptr);
  auto closePoint = [&] {
    GameObject* close = services.adverts().interstitialCloseButton();
    return close ? camera->worldToScreen(close->worldPosition(), world.screenSize()) : Vec2{};
  };
  director.steps = {
      // The banner shows on the title once loaded. Then the settings panel with the bottom
      // rectangle in the banner's place, as a popup cycle shows them.
      {110,
       [&] {
         m->showConfig();
         world.send("AdMobBannerCode", "hide");
         world.send("AdMobSmartBannerCode", "show", 1);
       }},
      // The centre popup and its advert.
      {150,
       [&] {
         world.send("AdMobSmartBannerCode", "hide", 1);
         m->hideConfig();
         m->invokeShowTrap();
         world.send("AdMobSmartBannerCode", "show", 0);
       }},
      // Closed; the share notice over the title.
      {190,
       [&] {
         world.send("AdMobSmartBannerCode", "hide", 0);
         if (auto* popup = m->objectTrapCenterBase.get()) popup->setActive(false);
         world.send("AdMobBannerCode", "show");
         m->shareCall(m->data().SOCIAL_MESSAGE.value_or(""), "share_image.png");
       }},
      {330, [&] { world.send("AdMobInterstitialCode", "show"); }},
      // The interstitial closed by its button, then the placement panel.
      {380, [&] { world.pointer().press(closePoint()); }},
      {382, [&] { world.pointer().release(closePoint()); }},
      {390,
       [&] {
         m->createTapjoyPlacement();
         m->loadTapjoyPlacementRequestConnect();
         m->interstitial_count_from_tapjoy = m->data().INTERSTITIAL_COUNT_FROM_TAPJOY;
         m->showTapjoyPlacementRequestConnect();
       }},
  };
  EXPECT_EQ(sdl::runWindowed(world, *platform), 0);

  EXPECT_EQ(m->main_state, MainProcessCode::STATE_INTRO);
  EXPECT_FALSE(services.adverts().interstitialShowing()) << "closed by its button";
  EXPECT_FALSE(m->interstitial_closed) << "reported closed, then replaced";
  EXPECT_TRUE(services.placements().panelShowing());
  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "cache" / "share_image.png"));

  const uint32_t paper = 0xF6F3ECu;  // the camera's background
  struct Probe {
    const char* shot;
    int x, y;
    bool paper;
  };
  const Probe probes[] = {
      {"banner.png", 225, 790, false},  // the banner at the bottom
      {"banner.png", 60, 700, true},    // nothing above it (page beside the privacy button)
      {"settings_and_bottom_rectangle.png", 225, 790, false},
      {"centre_popup.png", 225, 400, false},
      {"interstitial.png", 20, 400, false},  // full screen: even the edges
      {"placement.png", 225, 400, false},
  };
  for (const Probe& p : probes) {
    SDL_Surface* s = IMG_Load(shot(p.shot).c_str());
    ASSERT_NE(s, nullptr) << p.shot << ": " << IMG_GetError();
    EXPECT_EQ(pixelAt(s, p.x, p.y) == paper, p.paper) << p.shot << " at " << p.x << "," << p.y;
    SDL_FreeSurface(s);
  }
}

}  // namespace
}  // namespace kaiwa::game
