// The press tint in the real window: coloured buttons with white captions are pressed and
// released with the mouse, one after another, and the screenshot taken afterwards shows each
// face in its own colour and its caption still white. Needs a display: CTest runs this under
// xvfb-run (test "sdl_game_window"); without DISPLAY it is skipped.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"
#include "engine/sdl/sdl_platform.h"
#include "game/input/input_code.h"
#include "game/register_components.h"
#include "support/surface_pixels.h"

namespace kaiwa::game {
namespace {

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

using kaiwa::testing::pixelAt;

// Pushes one event into SDL's queue each frame; the platform polls it at the next frame.
class Hand : public kaiwa::Component {
 public:
  unsigned frameHooks() const override { return kTick; }
  void tick() override {
    // An event of type 0 is a frame without one.
    if (next < events.size() && events[next].type != 0) SDL_PushEvent(&events[next]);
    ++next;
  }
  std::vector<SDL_Event> events;
  size_t next = 0;
};

SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x, e.button.y = y;
  e.button.button = SDL_BUTTON_LEFT;
  return e;
}

struct Button {
  const char* name;
  kaiwa::Color colour;
  uint32_t rgb;
  float x;  // world units; the camera shows 10 units of height on 800 pixels
};

TEST(SdlGameWindow, PressedColouredButtonsKeepTheirColourAndTheirWhiteCaption) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display; CTest runs this under xvfb-run";
  const auto dir =
      std::filesystem::temp_directory_path() / ("kaiwa-tint-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "after.png").string();
  kaiwa::Log log;
  log.setEcho(false);
  log.setCapture(true);
  kaiwa::ComponentRegistry registry;
  kaiwa::registerEngineComponents(registry);
  registerGameComponents(registry);
  kaiwa::sdl::SdlOptions options;
  options.max_frames = 40;
  options.screenshots = {{38, shot}};
  std::string error;
  auto platform = kaiwa::sdl::SdlPlatform::create(options, kResources, log, &error);
  ASSERT_TRUE(platform) << error;
  kaiwa::WorldSetup setup;
  setup.log = &log;
  setup.registry = &registry;
  setup.resource_root = kResources;
  setup.screen_size = platform->outputSize();
  kaiwa::World world(std::move(setup));

  kaiwa::GameObject& system = world.createRoot("System");
  kaiwa::GameObject& camera_object = system.createChild("Main Camera");
  auto& camera = camera_object.addComponent<kaiwa::Camera>();
  camera.background = {0.96f, 0.95f, 0.93f, 1.0f};
  system.createChild("InputCode").addComponent<InputCode>();
  const Button buttons[] = {{"INPUT_BUTTON_OSUSUME0", {0.94f, 0.54f, 0.29f, 1.0f}, 0xF08A4A, -1.5f},
                            {"INPUT_BUTTON_OSUSUME3", {0.36f, 0.61f, 0.84f, 1.0f}, 0x5C9BD6, 0.0f},
                            {"INPUT_BUTTON_LEFT", {0.24f, 0.56f, 0.82f, 1.0f}, 0x3D8FD1, 1.5f}};
  kaiwa::GameObject& screen = world.createRoot("screen");
  auto& hand = world.createRoot("hand").addComponent<Hand>();
  const Vec2 size = platform->outputSize();
  for (const Button& b : buttons) {
    kaiwa::GameObject& o = screen.createChild(b.name);
    o.setLocalPosition({b.x, 0.0f});
    auto& face = o.addComponent<kaiwa::Sprite>();
    face.size = {1.0f, 1.0f};
    face.color = b.colour;
    o.addComponent<kaiwa::BoxCollider>().size = {1.0f, 1.0f};
    auto& caption = o.createChild("caption").addComponent<kaiwa::TextLabel>();
    caption.text = "APP";
    caption.font_size = 0.3f;
    caption.color = {1.0f, 1.0f, 1.0f, 1.0f};
    caption.align = kaiwa::HAlign::Center;
    caption.valign = kaiwa::VAlign::Middle;
    const Vec2 at = camera.worldToScreen({b.x, 0.0f}, size);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
      for (int repeat = 0; repeat < 3; ++repeat)  // a frame or two between the phases
        hand.events.push_back(repeat == 0
                                  ? mouse(type, static_cast<int>(at.x), static_cast<int>(at.y))
                                  : SDL_Event{});
  }
  EXPECT_EQ(kaiwa::sdl::runWindowed(world, *platform), 0);

  SDL_Surface* s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  for (const Button& b : buttons) {
    kaiwa::GameObject* o = world.find(std::string("screen/") + b.name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tint(), (kaiwa::Color{1.0f, 1.0f, 1.0f, 1.0f})) << b.name << " was released";
    const Vec2 corner = camera.worldToScreen({b.x - 0.4f, 0.4f}, size);
    const uint32_t face = pixelAt(s, static_cast<int>(corner.x), static_cast<int>(corner.y));
    auto near = [](uint32_t a, uint32_t want) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((want >> shift) & 0xFF)) > 3)
          return false;
      return true;
    };
    EXPECT_TRUE(near(face, b.rgb)) << b.name << " face is " << std::hex << face;
    // The caption: some pixel of the button's middle row is white.
    const Vec2 middle = camera.worldToScreen({b.x, 0.0f}, size);
    int white = 0;
    for (int dx = -30; dx <= 30; ++dx)
      white += pixelAt(s, static_cast<int>(middle.x) + dx, static_cast<int>(middle.y)) == 0xFFFFFFu;
    EXPECT_GT(white, 0) << b.name << " lost its white caption";
  }
  SDL_FreeSurface(s);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kaiwa::game
