// The real window, end to end: the demo scene runs for a set number of frames and stops by
// itself, a scripted drag scrolls its list, screenshots are written at their frames, and a
// window of another shape shows the picture as the camera places it. Needs a display: CTest
// runs these under xvfb-run (test "sdl_window_smoke"); without DISPLAY they are skipped.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/scroll_view.h"
#include "engine/log/log.h"
#include "engine/sdl/library_versions.h"
#include "engine/sdl/sdl_platform.h"

namespace kaiwa::sdl {
namespace {

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

uint32_t pixelAt(SDL_Surface* s, int x, int y) {
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  uint32_t p = static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
  SDL_FreeSurface(argb);
  return p & 0xFFFFFFu;
}

// Pushes one event into SDL's queue each frame; the platform polls it at the next frame.
class Hand : public Component {
 public:
  unsigned frameHooks() const override { return kTick; }
  void tick() override {
    if (next < events.size()) SDL_PushEvent(&events[next++]);
  }
  std::vector<SDL_Event> events;
  size_t next = 0;
};

class SdlWindowSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display; CTest runs this under xvfb-run";
    log.setEcho(false);
    log.setCapture(true);
    registerEngineComponents(registry);
    dir = std::filesystem::temp_directory_path() / ("kaiwa-smoke-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::unique_ptr<World> makeWorld(Vec2 screen) {
    WorldSetup setup;
    setup.log = &log;
    setup.registry = &registry;
    setup.resource_root = kResources;
    setup.screen_size = screen;
    auto world = std::make_unique<World>(std::move(setup));
    EXPECT_TRUE(world->loadScene("Scenes/Demo"));
    return world;
  }
  static SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.x = x, e.button.y = y;
      e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
  }

  Log log;
  ComponentRegistry registry;
  std::filesystem::path dir;
};

TEST_F(SdlWindowSmoke, TheDemoRunsItsFramesScrollsWhenDraggedAndLeavesScreenshots) {
  SdlOptions options;
  options.max_frames = 8;
  options.screenshots = {{2, (dir / "early.png").string()}, {8, (dir / "last.png").string()}};
  std::string error;
  auto platform = SdlPlatform::create(options, kResources, log, &error);
  ASSERT_TRUE(platform) << error;
  EXPECT_EQ(platform->outputSize(), (Vec2{450, 800}));
  EXPECT_TRUE(libraryVersions(platform->font()).find("font ") != std::string::npos);
  auto world = makeWorld(platform->outputSize());

  // A drag up across the list, as the mouse would make it: one event a frame.
  auto& hand = world->createRoot("hand").addComponent<Hand>();
  hand.events = {mouse(SDL_MOUSEBUTTONDOWN, 225, 700), mouse(SDL_MOUSEMOTION, 225, 640),
                 mouse(SDL_MOUSEMOTION, 225, 560), mouse(SDL_MOUSEBUTTONUP, 225, 560)};
  EXPECT_EQ(runWindowed(*world, *platform), 0);

  EXPECT_FALSE(world->running());
  EXPECT_EQ(platform->frames(), 8);
  EXPECT_TRUE(log.contains("sdl: first frame presented"));
  EXPECT_TRUE(log.contains("saved to " + (dir / "last.png").string()));
  auto* scroll = world->findComponent<ScrollView>("Demo/Scroll View");
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->scrollPosition(), 50.0f) << "the drag scrolled the list";

  for (const char* name : {"early.png", "last.png"}) {
    SDL_Surface* shot = IMG_Load((dir / name).string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 450);
    EXPECT_EQ(shot->h, 800);
    EXPECT_EQ(pixelAt(shot, 30, 40), 0x2F8F83u) << "the title bar, left of its text";
    SDL_FreeSurface(shot);
  }
}

TEST_F(SdlWindowSmoke, AWiderWindowShowsTheSceneAsTheCameraPlacesIt) {
  SdlOptions options;
  options.width = 800;
  options.height = 800;
  options.max_frames = 12;
  options.audio = false;
  options.screenshots = {{3, (dir / "wide.png").string()}};
  std::string error;
  auto platform = SdlPlatform::create(options, kResources, log, &error);
  ASSERT_TRUE(platform) << error;
  auto world = makeWorld(platform->outputSize());
  runWindowed(*world, *platform);
  EXPECT_LT(platform->framesDrawn(), platform->frames()) << "a still picture is not drawn again";
  SDL_Surface* shot = IMG_Load((dir / "wide.png").string().c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 800);
  // 80 px per unit; the 640-unit-wide canvas is 450 px wide in the middle, the camera's
  // background on either side.
  EXPECT_EQ(pixelAt(shot, 100, 400), 0x202024u);
  EXPECT_EQ(pixelAt(shot, 700, 400), 0x202024u);
  EXPECT_EQ(pixelAt(shot, 182, 400), 0xF4EFE7u) << "the demo's paper, left of its panels";
  SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace kaiwa::sdl
