// SDL events to the world: the mouse as the first finger, SDL's copies of touches dropped,
// a second finger ignored, positions in output pixels, pause on minimise and background,
// quit on close. Events are built by hand; no display is needed.

#include "engine/sdl/event_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/test_world.h"

namespace kaiwa::sdl {
namespace {

using kaiwa::testing::TestWorld;

// The tests hand made-up SDL events to the router and look at the touch the world's pointer
// reports, the pause state, or the router's requests. Pointer input needs a frame to show, so
// deliver() passes on a batch of events, runs one frame and returns the touch; steps to be seen
// one by one go into separate calls. Keys need no frame: their commands and requests are there as
// soon as handle() returns, and taking a request clears it.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The event's button state stays zero, so a drag can only be known from the press that came
// before.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Finger positions are fractions of the window from 0 to 1, where mouse positions are window
// coordinates. The default device is an ordinary one; SDL_MOUSE_TOUCHID marks a touch SDL made
// from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// SDL sends minimising, restoring and focus changes under one event type and tells them apart by
// this second id.
SDL_Event window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

SDL_Event ofType(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Keeps every notification in order, so a test notices a repeated one and not just the final
// state.
class Pauses : public Component {
 public:
  void onPause(bool paused) override { seen.push_back(paused); }
  std::vector<bool> seen;
};

class EventRouterTest : public ::testing::Test {
 protected:
  // Window and output have the same size here, so mouse positions come through unscaled.
  EventRouterTest() { router.setSizes({450, 800}, {450, 800}); }
  // Delivers the events, then runs a frame so the pointer takes them.
  Touch deliver(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) router.handle(e, tw.world());
    tw.run().frame();
    return tw.world().pointer().touch();
  }
  int touches() { return tw.world().pointer().touchCount(); }

  TestWorld tw;
  EventRouter router;
};

TEST_F(EventRouterTest, TheLeftMouseButtonIsTheFirstFinger) {
  Touch t = deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20)});
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, (Vec2{10, 20}));
  t = deliver({mouseMotion(30, 40)});
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  t = deliver({mouseButton(SDL_MOUSEBUTTONUP, 35, 45)});
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_EQ(t.position, (Vec2{35, 45}));
  deliver({mouseMotion(50, 60)});  // hovering is no touch
  EXPECT_EQ(touches(), 0);
  // The mouse position follows the hover even with no touch.
  EXPECT_EQ(tw.world().pointer().mousePosition(), (Vec2{50, 60}));
}

TEST_F(EventRouterTest, OtherMouseButtonsAreNoTouch) {
  deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, 0, SDL_BUTTON_RIGHT)});
  EXPECT_EQ(touches(), 0);
}

TEST_F(EventRouterTest, SdlsCopiesOfTouchesAreDropped) {
  // A mouse press made from a touch, and a touch made from the mouse: neither counts.
  deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(touches(), 0);
  deliver({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
  EXPECT_EQ(touches(), 0);
  // A real touch with its mouse copy reaches the game once.
  Touch t = deliver({finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f),
                     mouseButton(SDL_MOUSEBUTTONDOWN, 225, 200, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(t.phase, TouchPhase::Began);
  // 0.5 * 450 = 225 and 0.25 * 800 = 200, the same point the mouse copy carries.
  EXPECT_EQ(t.position, (Vec2{225, 200}));
  t = deliver({finger(SDL_FINGERUP, 7, 0.5f, 0.25f),
               mouseButton(SDL_MOUSEBUTTONUP, 225, 200, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  // The ended touch is still reported in its own frame; an empty frame has to pass before the
  // count is zero.
  deliver({});
  EXPECT_EQ(touches(), 0);
}

TEST_F(EventRouterTest, OnlyTheFirstFingerCounts) {
  deliver({finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f)});
  Touch t = deliver({finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f),
                     mouseButton(SDL_MOUSEBUTTONDOWN, 300, 300)});
  // The second finger and a real mouse press both come while the first finger is held, and neither
  // moves nor replaces it.
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  EXPECT_EQ(t.position, (Vec2{45, 80}));
  t = deliver({finger(SDL_FINGERUP, 2, 0.8f, 0.8f)});
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  t = deliver({finger(SDL_FINGERUP, 1, 0.2f, 0.1f)});
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  // The release brings its own position: 0.2 * 450 = 90 and 0.1 * 800 = 80.
  EXPECT_EQ(t.position, (Vec2{90, 80}));
}

TEST_F(EventRouterTest, PositionsAreScaledToOutputPixelsOnHighDpiScreens) {
  // The output has twice the window's pixels each way, so the mouse's (100, 200) becomes (200,
  // 400). A finger's fraction gives 0.5 * 900 = 450 and 0.5 * 1600 = 800.
  router.setSizes({450, 800}, {900, 1600});
  Touch t = deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200)});
  EXPECT_EQ(t.position, (Vec2{200, 400}));
  // Release and new press share a batch, so the finger's position is checked one frame later.
  t = deliver({mouseButton(SDL_MOUSEBUTTONUP, 100, 200), finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)});
  t = deliver({});
  EXPECT_EQ(t.position, (Vec2{450, 800}));
}

TEST_F(EventRouterTest, MinimiseAndBackgroundPauseUntilBothAreOver) {
  Pauses& p = tw.world().createRoot("p").addComponent<Pauses>();
  deliver({window(SDL_WINDOWEVENT_MINIMIZED)});
  EXPECT_TRUE(tw.world().paused());
  EXPECT_TRUE(router.minimized());
  // The background starts before the window is restored, so the two reasons overlap and ending the
  // first must not resume the world.
  deliver({ofType(SDL_APP_WILLENTERBACKGROUND), window(SDL_WINDOWEVENT_RESTORED)});
  EXPECT_TRUE(tw.world().paused()) << "still in the background";
  deliver({ofType(SDL_APP_DIDENTERFOREGROUND)});
  EXPECT_FALSE(tw.world().paused());
  // The second reason for pausing adds no second notification.
  EXPECT_EQ(p.seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(router.takeRedrawRequest());
  EXPECT_FALSE(router.takeRedrawRequest());
}

TEST_F(EventRouterTest, ATouchHeldIntoAPauseIsCancelledAndItsReleaseIgnored) {
  deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
  Touch t = deliver({window(SDL_WINDOWEVENT_MINIMIZED)});
  EXPECT_EQ(t.phase, TouchPhase::Cancelled);
  deliver({window(SDL_WINDOWEVENT_RESTORED)});
  // This release belongs to a press already cancelled, so it must not start or end a touch.
  deliver({mouseMotion(20, 20), mouseButton(SDL_MOUSEBUTTONUP, 20, 20)});
  EXPECT_EQ(touches(), 0);
}

TEST_F(EventRouterTest, LosingFocusCancelsEvenAPressNotYetTaken) {
  Touch t = deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), window(SDL_WINDOWEVENT_FOCUS_LOST)});
  // Press and focus loss arrive in the same batch, yet the game sees Began first and Cancelled a
  // frame later, so no touch ends without having begun.
  EXPECT_EQ(t.phase, TouchPhase::Began);
  t = deliver({});
  EXPECT_EQ(t.phase, TouchPhase::Cancelled);
  deliver({mouseButton(SDL_MOUSEBUTTONUP, 10, 10)});
  EXPECT_EQ(touches(), 0);
}

TEST_F(EventRouterTest, ClosingTheWindowQuitsAndF12AsksForAScreenshot) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F12;
  router.handle(key, tw.world());
  EXPECT_TRUE(router.takeScreenshotRequest());
  EXPECT_FALSE(router.takeScreenshotRequest());
  deliver({ofType(SDL_QUIT)});
  EXPECT_FALSE(tw.world().running());
}

// The defaults describe a fresh press without modifiers; SDL sets repeat to non-zero while a key
// is held down.
SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

TEST_F(EventRouterTest, KeysBecomeCommandsOrAFullscreenToggleOncePerPress) {
  std::vector<KeyCommand> commands;
  router.setKeyHandler([&](World&, KeyCommand c) { commands.push_back(c); });
  struct Case {
    SDL_Event key;
    std::optional<KeyCommand> command;
    bool fullscreen;
  };
  // A row with neither a command nor a toggle is a key the router must ignore. Alt with Enter
  // toggles fullscreen and must not confirm as well.
  const Case cases[] = {
      {keyDown(SDLK_RETURN), KeyCommand::Confirm, false},
      {keyDown(SDLK_KP_ENTER), KeyCommand::Confirm, false},
      {keyDown(SDLK_SPACE), KeyCommand::Confirm, false},
      {keyDown(SDLK_ESCAPE), KeyCommand::Back, false},
      {keyDown(SDLK_1), KeyCommand::Reply1, false},
      {keyDown(SDLK_KP_4), KeyCommand::Reply4, false},
      {keyDown(SDLK_5), std::nullopt, false},
      {keyDown(SDLK_RETURN, KMOD_LALT), std::nullopt, true},
      {keyDown(SDLK_F11), std::nullopt, true},
      {keyDown(SDLK_RETURN, KMOD_NONE, 1), std::nullopt, false},  // a held key's repeat
      {keyDown(SDLK_1, KMOD_LCTRL), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.key.keysym.sym);
    commands.clear();
    router.handle(c.key, tw.world());
    EXPECT_EQ(commands.size(), c.command ? 1u : 0u);
    if (c.command && !commands.empty()) {
      EXPECT_EQ(commands[0], *c.command);
    }
    // Taking the request in each round also clears it, so a toggle can't show up in the next case.
    EXPECT_EQ(router.takeFullscreenRequest(), c.fullscreen);
  }
  // No key presses for the game while the mouse button is held.
  commands.clear();
  // The frame run here lets the pointer take the press before the key comes. Enter confirmed in
  // the table above, so only the held button can stop it now.
  deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
  router.handle(keyDown(SDLK_RETURN), tw.world());
  EXPECT_TRUE(commands.empty());
}

}  // namespace
}  // namespace kaiwa::sdl
