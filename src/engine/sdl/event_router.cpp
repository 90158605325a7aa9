/*
 * Each SDL event goes through handle, which acts on the world at once (pointer, pause, quit, key
 * handler) or sets a flag that the matching take method later hands out and clears. The mouse and
 * the finger share one touch: a press of either is refused while mouse_down_ or finger_ is set, so
 * the two are never set together. minimized_ and background_ are separate reasons to pause, joined
 * in updatePause. setSizes has to run again when the window or its output changes size, or
 * positions are worked out from the old sizes.
 */
#include "engine/sdl/event_router.h"

#include "engine/core/world.h"

namespace kaiwa::sdl {

void EventRouter::setSizes(Vec2 window, Vec2 output) {
  output_ = output;
  // A window 450 wide with an output of 900 pixels gives a scale of 2, so a click at x = 100 lands
  // at 200. A side of zero gets a scale of 1 instead of a division by zero.
  scale_ = {window.x > 0.0f ? output.x / window.x : 1.0f,
            window.y > 0.0f ? output.y / window.y : 1.0f};
}

// Reading clears the flag, and it is a flag rather than a count: two presses before the next call
// make one request.
bool EventRouter::takeScreenshotRequest() {
  bool r = screenshot_;
  screenshot_ = false;
  return r;
}

bool EventRouter::takeFullscreenRequest() {
  bool r = fullscreen_;
  fullscreen_ = false;
  return r;
}

std::optional<KeyCommand> EventRouter::commandFor(const SDL_KeyboardEvent& key) {
  // Shift and the lock keys are let through, so the keypad digits still work with Num Lock on.
  if (key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) return std::nullopt;
  switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      return KeyCommand::Confirm;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCommand::Back;
    case SDLK_1:
    case SDLK_KP_1:
      return KeyCommand::Reply1;
    case SDLK_2:
    case SDLK_KP_2:
      return KeyCommand::Reply2;
    case SDLK_3:
    case SDLK_KP_3:
      return KeyCommand::Reply3;
    case SDLK_4:
    case SDLK_KP_4:
      return KeyCommand::Reply4;
    default:
      return std::nullopt;
  }
}

bool EventRouter::isFullscreenToggle(const SDL_KeyboardEvent& key) {
  return key.keysym.sym == SDLK_F11 ||
         (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0);
}

bool EventRouter::takeRedrawRequest() {
  bool r = redraw_;
  redraw_ = false;
  return r;
}

void EventRouter::cancelHeld(World& world) {
  // Cancel even when the pointer has not taken the press yet: it may still be queued.
  if (mouse_down_ || finger_) world.pointer().cancel();
  // Both are cleared so that the button or finger coming up later finds nothing held and is
  // dropped, rather than releasing a cancelled press.
  mouse_down_ = false;
  finger_.reset();
}

void EventRouter::updatePause(World& world) {
  // Either reason is enough: a window restored while the application is still in the background
  // stays paused.
  bool paused = minimized_ || background_;
  if (paused) cancelHeld(world);
  world.setPaused(paused);
}

void EventRouter::handle(const SDL_Event& e, World& world) {
  switch (e.type) {
    case SDL_QUIT:
      world.quit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      background_ = true;
      updatePause(world);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      updatePause(world);
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          minimized_ = true;
          updatePause(world);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          // These events also come to a window that was never minimised; the pause is worked out
          // again only on a real return, while the redraw is asked for either way.
          if (minimized_) {
            minimized_ = false;
            updatePause(world);
          }
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The release may go elsewhere once the focus is gone, so the touch ends here; the world
          // is not paused for it.
          cancelHeld(world);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          world.quit();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      // A held key repeats nothing: one press, one tap.
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F12) screenshot_ = true;
      if (isFullscreenToggle(e.key)) {
        fullscreen_ = true;
        break;
      }
      // A command that arrives during a touch or a pause is dropped, not kept for later.
      if (auto command = commandFor(e.key);
          command && key_handler_ && !mouse_down_ && !finger_ && !minimized_ && !background_)
        key_handler_(world, *command);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (mouse_down_ || finger_) break;  // the first finger only
      mouse_down_ = true;
      world.pointer().press(
          toOutput(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      // Motion passes with no button down too, as hovering; while a finger is held it is ignored,
      // so the mouse cannot drag that finger's touch.
      if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
      world.pointer().move(
          toOutput(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      // Without mouse_down_ the press was refused or has been cancelled, so its release must not
      // reach the pointer.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_)
        break;
      mouse_down_ = false;
      world.pointer().release(
          toOutput(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float notches = static_cast<float>(e.wheel.y);
      // SDL reports the opposite sign for a flipped wheel: y = -1 becomes 1 here.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      world.pointer().wheel(notches);
      break;
    }
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || mouse_down_ || finger_) break;
      finger_ = e.tfinger.fingerId;
      // SDL gives finger positions as fractions of the window, so they are multiplied by the
      // output size and not by scale_: 0.5 on an output 800 high is 400.
      world.pointer().press({e.tfinger.x * output_.x, e.tfinger.y * output_.y});
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !finger_ || *finger_ != e.tfinger.fingerId)
        break;
      world.pointer().move({e.tfinger.x * output_.x, e.tfinger.y * output_.y});
      break;
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !finger_ || *finger_ != e.tfinger.fingerId)
        break;
      // Another finger still on the screen does not take over; the next touch needs a new press.
      finger_.reset();
      world.pointer().release({e.tfinger.x * output_.x, e.tfinger.y * output_.y});
      break;
    default:
      break;
  }
}

}  // namespace kaiwa::sdl
