#pragma once
// Turns SDL's events into the world's: the first finger, or the mouse presented as that
// finger (left button down = touching), to the pointer's raw events; minimise and restore and
// the application's background and foreground events to the pause hook; closing the window
// to the quit hook; F12 to a screenshot request; F11 and Alt+Return to a fullscreen toggle;
// Return, Space, Escape and 1 to 4 to key commands for the key handler (none while a finger
// or the mouse button is down, so a key never ends a touch).
//
// SDL reports a touch twice when asked to (a mouse event made from a touch, a touch made from
// the mouse); those copies are dropped so nothing reaches the game twice. Positions are in
// the renderer's output pixels, which differ from window coordinates on high-DPI screens.

#include <SDL.h>

#include <functional>
#include <optional>

#include "engine/core/types.h"
#include "engine/input/key_command.h"

namespace kaiwa {
class World;
}

namespace kaiwa::sdl {

class EventRouter {
 public:
  // Window size in SDL's window coordinates and the renderer's output size in pixels.
  void setSizes(Vec2 window, Vec2 output);

  void handle(const SDL_Event& event, World& world);

  using KeyHandler = std::function<void(World&, KeyCommand)>;
  void setKeyHandler(KeyHandler handler) { key_handler_ = std::move(handler); }
  // The key command of a key press, if it is one: Return, keypad Enter, Space, Escape, 1-4.
  static std::optional<KeyCommand> commandFor(const SDL_KeyboardEvent& key);
  // F11 or Alt+Return.
  static bool isFullscreenToggle(const SDL_KeyboardEvent& key);

  // True once after F12.
  bool takeScreenshotRequest();
  // True once after the window was exposed, resized or restored: the picture must be redrawn.
  bool takeRedrawRequest();
  // True once after F11 or Alt+Return.
  bool takeFullscreenRequest();
  bool minimized() const { return minimized_; }

 private:
  Vec2 toOutput(float x, float y) const { return {x * scale_.x, y * scale_.y}; }
  void cancelHeld(World& world);
  void updatePause(World& world);

  Vec2 scale_{1.0f, 1.0f};
  Vec2 output_{450.0f, 800.0f};
  bool mouse_down_ = false;
  std::optional<SDL_FingerID> finger_;
  bool minimized_ = false;
  bool background_ = false;
  bool screenshot_ = false;
  bool redraw_ = false;
  bool fullscreen_ = false;
  KeyHandler key_handler_;
};

}  // namespace kaiwa::sdl
