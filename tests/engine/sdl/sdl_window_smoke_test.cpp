// The real window, end to end: the demo scene runs for a set number of frames and stops by
// itself, a scripted drag scrolls its list, screenshots are written at their frames, and a
// window of another shape shows the picture as the camera places it. Needs a display: CTest
// runs these under xvfb-run (test "sdl_window_smoke"); without DISPLAY they are skipped.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/scroll_view.h"
#include "engine/log/log.h"
#include "engine/sdl/library_versions.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/sdl/sdl_platform.h"
#include "support/draw_commands.h"
#include "support/software_canvas.h"
#include "support/surface_pixels.h"

namespace kaiwa::sdl {
namespace {

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

using kaiwa::testing::pixelAt;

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

// The window's own renderer (a GPU's when there is one) under a fade that covers the camera
// but not the letterbox: the cached scene darkened for the veil and copied as it is around it
// is what drawing every command gives, to within the GPU's rounding. A software renderer on the
// window, whose cache is a copy of the window surface's pixels, gives it exactly.
TEST_F(SdlWindowSmoke, AFadeOverALetterboxedSceneLooksAsDrawnInFull) {
  for (const Uint32 flags : {0u, static_cast<Uint32>(SDL_RENDERER_SOFTWARE)}) {
    SCOPED_TRACE(flags ? "software renderer" : "the window's renderer");
    SDL_Window* window = SDL_CreateWindow("Kaiwa cache", 0, 0, 450, 800, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
      SceneRenderer cached(renderer, kResources, std::nullopt, log);
      SceneRenderer direct(renderer, kResources, std::nullopt, log);
      direct.setShortcuts(false);
      auto shape = [](float x, float y, float w, float h, Color colour, PixelRect clip) {
        DrawCommand c;
        c.x = x, c.y = y, c.w = w, c.h = h;
        c.color = colour;
        c.clip = clip;
        return c;
      };
      const PixelRect camera{0, 1, 450, 798};
      std::vector<DrawCommand> list = {
          shape(0, 0, 450, 800, {0.2f, 0.2f, 0.3f, 1}, {0, 0, 450, 800}),
          shape(0, 1, 450, 798, {0.95f, 0.93f, 0.9f, 1}, camera),
          shape(60, 200, 330, 90, {0.1f, 0.4f, 0.7f, 1}, camera),
          shape(60, 320, 330, 90, {0.9f, 0.3f, 0.2f, 0.6f}, camera)};
      std::vector<Uint32> want(450 * 800), got(450 * 800);
      for (float alpha : {0.2f, 0.5f, 0.8f}) {
        std::vector<DrawCommand> frame = list;
        frame.push_back(shape(-50, -50, 550, 900, {0, 0, 0, alpha}, camera));
        for (SceneRenderer* r : {&cached, &cached, &cached, &direct}) {  // made, then reused
          r->draw(list);
          r->draw(frame);
        }
        ASSERT_EQ(
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, want.data(), 450 * 4),
            0);
        // Whatever the cached drawing leaves out shows as magenta.
        SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
        SDL_RenderClear(renderer);
        cached.draw(frame);
        ASSERT_EQ(
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, got.data(), 450 * 4),
            0);
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i)
          for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(static_cast<int>((got[i] >> shift) & 0xFF) -
                                             static_cast<int>((want[i] >> shift) & 0xFF)));
        EXPECT_LE(worst, flags ? 0 : 1) << "alpha " << alpha;
      }
      EXPECT_GE(cached.cacheCounts().veils, 3);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }
}

// Rounded rectangles on the window's own renderer: on a GPU each is one call of textured
// triangles instead of three fills and four corner copies, with the same pixels.
TEST_F(SdlWindowSmoke, RoundedShapesInOneCallLookAsDrawnPartByPart) {
  SDL_Window* window = SDL_CreateWindow("Kaiwa shapes", 0, 0, 450, 800, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    SceneRenderer one_call(renderer, kResources, std::nullopt, log);
    SceneRenderer by_parts(renderer, kResources, std::nullopt, log);
    by_parts.setShortcuts(false);
    auto shape = [](float x, float y, float w, float h, Color colour, float radius,
                    PixelRect clip = {0, 0, 450, 800}) {
      DrawCommand c;
      c.x = x, c.y = y, c.w = w, c.h = h;
      c.color = colour;
      c.radius = radius;
      c.clip = clip;
      return c;
    };
    const std::vector<DrawCommand> list = {
        shape(0, 0, 450, 800, {0.93f, 0.95f, 0.97f, 1}, 0),
        shape(20, 20, 300, 60, {1, 1, 1, 1}, 14),
        shape(40.4f, 100.6f, 250.3f, 90.2f, {0.7f, 0.9f, 0.6f, 1}, 19.2f),
        shape(60, 220, 30, 30, {0.2f, 0.3f, 0.8f, 0.5f}, 15),
        shape(100, 220, 200, 40, {0.9f, 0.2f, 0.2f, 0.35f}, 3),
        shape(100, 280, 200, 40, {0.1f, 0.1f, 0.1f, 1}, 2),
        shape(20, 340, 410, 300, {0.3f, 0.6f, 0.9f, 0.8f}, 400),
        shape(50, 660, 350, 100, {1, 0.8f, 0.2f, 1}, 30, {80, 680, 200, 50}),
        shape(-150, 60, 700, 700, {0.5f, 0.2f, 0.6f, 0.6f}, 300),  // past the corner texture
        shape(330, 100, 90, 31, {0.2f, 0.7f, 0.4f, 1}, 15.6f),     // an odd-height pill
    };
    std::vector<Uint32> want(450 * 800), got(450 * 800);
    by_parts.draw(list);
    ASSERT_EQ(
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, want.data(), 450 * 4), 0);
    SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
    SDL_RenderClear(renderer);
    one_call.draw(list);
    ASSERT_EQ(
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, got.data(), 450 * 4), 0);
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
    EXPECT_EQ(differ, 0u);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

// A single-buffered GL window keeps its pixels: told so, the scene renderer draws each frame
// only where the list changed, and after an expose (redrawAll) draws it whole. Frame after
// frame, the window shows what a renderer drawing everything shows in a window of its own.
TEST_F(SdlWindowSmoke, AKeptGlOutputRepaintedWhereItChangedShowsTheWholeFrames) {
  // GL attributes are reset when video starts: it must be running before they are set.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 0);
  SDL_Window* kept_window = SDL_CreateWindow("Kaiwa kept", 0, 0, 450, 800, SDL_WINDOW_OPENGL);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  ASSERT_NE(kept_window, nullptr) << SDL_GetError();
  SDL_Renderer* kept_renderer = SDL_CreateRenderer(kept_window, -1, SDL_RENDERER_ACCELERATED);
  int double_buffered = 1;
  if (!kept_renderer || SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &double_buffered) != 0 ||
      double_buffered != 0) {
    if (kept_renderer) SDL_DestroyRenderer(kept_renderer);
    SDL_DestroyWindow(kept_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no single-buffered GL window on this display";
  }
  SDL_Window* plain_window = SDL_CreateWindow("Kaiwa plain", 0, 0, 450, 800, SDL_WINDOW_HIDDEN);
  ASSERT_NE(plain_window, nullptr) << SDL_GetError();
  SDL_Renderer* plain_renderer = SDL_CreateRenderer(plain_window, -1, 0);
  ASSERT_NE(plain_renderer, nullptr) << SDL_GetError();
  {
    SceneRenderer kept(kept_renderer, kResources, testing::testFont(), log);
    SceneRenderer plain(plain_renderer, kResources, testing::testFont(), log);
    kept.setOutputKept(true);
    plain.setShortcuts(false);
    const PixelRect all{0, 0, 450, 800}, timeline{0, 81, 450, 567};
    using testing::imageOf;
    using testing::labelOf;
    auto shape = [](float x, float y, float w, float h, Color colour, float radius, PixelRect clip,
                    float fill = 1.0f) {
      return testing::shapeOf(x, y, w, h, colour, clip, radius, fill);
    };
    auto picture = [&](float x, float y, float size, PixelRect clip, bool flip = false) {
      DrawCommand c = imageOf(x, y, size, clip);
      c.h += 0.5f;  // a stretch that rounds
      c.flip_x = flip;
      return c;
    };
    auto label = [&](const char* text, float x, float y, PixelRect clip) {
      DrawCommand c = labelOf(text, x, y, clip, true);
      c.text.wrap_px = 220;
      return c;
    };
    // A chat: the backdrop and its dots, a header, rows of faces and bubbles that scroll.
    auto chat = [&](float scroll) {
      std::vector<DrawCommand> list{shape(0, 0, 450, 800, {0.93f, 0.95f, 0.97f, 1}, 0, all)};
      for (int i = 0; i < 10; ++i) {
        const float fi = static_cast<float>(i);
        list.push_back(shape(fi * 47.0f - 10.0f, 90.0f + 70.0f * fi, 40, 24,
                             {0.88f, 0.92f, 0.96f, i % 3 ? 1.0f : 0.6f}, 12, all));
      }
      list.push_back(shape(0, 0, 450, 80.4f, {1, 1, 1, 1}, 0, all));
      for (int i = 0; i < 6; ++i) {
        const float y = 60.0f + 95.0f * static_cast<float>(i) - scroll;
        const bool mine = i % 2 == 1;
        list.push_back(picture(mine ? 380 : 20, y, 50, timeline, mine));
        if (testing::testFont())
          list.push_back(label("今日はいい天気ですね", mine ? 150 : 90, y + 8, timeline));
        else
          list.push_back(shape(mine ? 150 : 90, y + 8, 200, 40, {1, 1, 1, 1}, 14, timeline));
      }
      list.push_back(shape(0, 648, 450, 152, {0.95f, 0.95f, 0.95f, 1}, 0, all));
      return list;
    };
    auto with = [](std::vector<DrawCommand> list, std::vector<DrawCommand> more) {
      list.insert(list.end(), more.begin(), more.end());
      return list;
    };
    std::vector<std::vector<DrawCommand>> frames;
    for (int f = 0; f < 4; ++f)  // a typing bubble pulsing
      frames.push_back(
          with(chat(0), {shape(80, 600, 40.0f + static_cast<float>(f), 30,
                               {1, 1, 1, 0.6f + 0.1f * static_cast<float>(f)}, 12, timeline)}));
    for (int f = 0; f < 3; ++f)  // the timeline scrolling
      frames.push_back(chat(10.0f * static_cast<float>(f + 1)));
    const std::vector<DrawCommand> dimmed =
        with(chat(30), {shape(0, 0, 450, 800, {0, 0, 0, 0.5f}, 0, all),
                        shape(33, 96, 384, 350, {0.94f, 0.96f, 0.99f, 1}, 20, all)});
    for (int f = 0; f < 4; ++f)  // a waiting panel's bar filling, over a veil
      frames.push_back(with(dimmed, {shape(65, 283, 320, 24, {0.2f, 0.5f, 0.8f, 1}, 12, all,
                                           0.2f + 0.15f * static_cast<float>(f))}));
    frames.push_back(with(chat(30), {picture(100, 200, 260, all, true)}));  // stretched
    frames.push_back(with(chat(30), {picture(120, 210, 260, all, true)}));
    frames.push_back({shape(0, 0, 450, 800, {0.9f, 0.2f, 0.2f, 1}, 0, all)});  // a new scene
    frames.push_back(chat(0));
    std::vector<Uint32> want(450 * 800), got(450 * 800);
    for (size_t f = 0; f < frames.size(); ++f) {
      if (f == 9) {
        // The window lost its pixels (an expose): the platform asks for a whole frame.
        SDL_SetRenderDrawColor(kept_renderer, 255, 0, 255, 255);
        SDL_RenderClear(kept_renderer);
        kept.redrawAll();
      }
      kept.draw(frames[f]);
      plain.draw(frames[f]);
      ASSERT_EQ(SDL_RenderReadPixels(kept_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, got.data(),
                                     450 * 4),
                0);
      ASSERT_EQ(SDL_RenderReadPixels(plain_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, want.data(),
                                     450 * 4),
                0);
      size_t differ = 0;
      for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
      EXPECT_EQ(differ, 0u) << "frame " << f;
    }
    EXPECT_GE(kept.cacheCounts().repaints, 6);
  }
  SDL_DestroyRenderer(plain_renderer);
  SDL_DestroyWindow(plain_window);
  SDL_DestroyRenderer(kept_renderer);
  SDL_DestroyWindow(kept_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace kaiwa::sdl
