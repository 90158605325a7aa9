#pragma once
// The real back end: a window (portrait, resizable, high-DPI aware), its renderer, Japanese
// text, sound, touch and mouse, frame pacing on absolute deadlines, and screenshots.
//
// Each frame the world's data components become a draw list; when it equals the previous
// frame's and the window needs no repaint, nothing is drawn or presented. When frames stop
// changing and the world says nothing moves, the loop stops running frames and waits for an
// event or the world's next deadline (IdleRule), so a still screen costs next to nothing.
// The camera alone decides what goes where: outside its viewport rectangle the window stays
// black (the letterbox). Vsync is off; the frame rate is the clock's target frame rate, held
// by the pacer.
//
// Frames are counted from 1 (the first presented frame); `max_frames` quits the world after
// that many frames, and each screenshot is written after its frame is drawn, before it is
// presented. A run counted in frames (either of those) keeps every frame on the pacer's
// schedule and never waits for events: its frames are what it counts. SDL is process-wide: one
// SdlPlatform at a time.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/sdl/audio_mixer.h"
#include "engine/sdl/event_router.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/frame_pacer.h"
#include "engine/sdl/scene_renderer.h"

namespace kaiwa {
class Log;
}

namespace kaiwa::sdl {

// The back end's demo scene in content/Resources: every kind of drawing, a wrapped Japanese
// paragraph, a filled bar and a scroll view of 50 rows, with "System/Main Camera".
inline constexpr const char* kDemoScene = "Scenes/Demo";

// Where the window is and how big, as remembered between runs. The size and position are the
// windowed ones, also while fullscreen.
struct WindowPlacement {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int width = 450;  // in SDL's window coordinates
  int height = 800;
  bool fullscreen = false;
};

struct SdlOptions {
  int width = 450;  // window size in SDL's window coordinates
  int height = 800;
  // A remembered position (SDL_WINDOWPOS_CENTERED: none) and fullscreen state. A position
  // off every display is not used: the window opens centred.
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  bool fullscreen = false;
  std::string title = "Kaiwa";
  // The window's class (X11) and app id (Wayland): the desktop entry's name, so the desktop
  // matches the window to its entry and icon.
  std::string app_id = "com.example.Kaiwa";
  // The window's icon, a PNG below the resource folder; empty or unreadable: none.
  std::string icon = "icon.png";
  std::string font_family = "Noto Sans CJK JP";
  // (frame, PNG path): written when that frame has been drawn.
  std::vector<std::pair<long long, std::string>> screenshots;
  long long max_frames = -1;         // quit after this many frames; -1: never
  std::string screenshot_dir = ".";  // where F12 writes kaiwa-<frame>.png
  bool hidden = false;               // no visible window (the picture is still drawn)
  bool audio = true;                 // false: never open an audio device
  // Accelerated: the GPU's renderer when there is one (SDL falls back to software).
  // Software: SDL's own software renderer, and no GL loaded at all; where GL itself is a
  // software rasteriser (Xvfb, no GPU driver) this draws as fast at a third of the memory.
  enum class Renderer { Accelerated, Software } renderer = Renderer::Accelerated;
  // The caller paces frames (a browser's animation frames): present() never waits.
  bool paced_by_caller = false;
  // The window is sized in pixels, and neither resizable by SDL nor scaled for high DPI: a
  // browser's canvas, which the page shows at its CSS size and the caller resizes.
  bool window_in_pixels = false;
};

// The "renderer" setting: "gpu" (or empty) is Accelerated, "software" is Software; a failure,
// with a reason, on anything else.
Result<SdlOptions::Renderer> parseRendererSetting(const std::string& value);

// The SDL hints a renderer needs before the window exists. Software asks for SDL's software
// renderer AND a window surface without GL: the driver hint alone still loads the GL stack
// for the window's frame buffer.
void applyRendererHints(SdlOptions::Renderer renderer);

// A frame number (from 1) and the file its picture goes to.
using ScreenshotRequest = std::pair<long long, std::string>;
// "120:shot.png" to (120, "shot.png"); a failure, with a reason, on anything else.
Result<ScreenshotRequest> parseScreenshotRequest(const std::string& request);

// Reads what the renderer has drawn so far (call before presenting) and writes it as PNG.
Result<> saveScreenshot(SDL_Renderer* renderer, const std::string& path);

class SdlPlatform : public Platform {
 public:
  // Null, with `error` set, when SDL, the window or the renderer cannot start. No audio
  // device and no Japanese font are not errors: the game runs silent, or without text.
  static std::unique_ptr<SdlPlatform> create(const SdlOptions& options,
                                             const std::string& resource_root, Log& log,
                                             std::string* error);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  void pollEvents(World& world) override;
  double realDelta(World& world) override;
  void present(World& world) override;
  void reclaimMemory(World& world) override;

  // The renderer's output in pixels: the world's screen size.
  Vec2 outputSize() const;
  const std::optional<FontMatch>& font() const { return scene_->text().font(); }
  std::string rendererName() const;
  bool audioAvailable() const { return audio_->available(); }
  long long frames() const { return frames_; }
  // Frames actually drawn and presented (identical frames are skipped).
  long long framesDrawn() const { return frames_drawn_; }
  // Times the loop waited for an event instead of running frames on schedule.
  long long idleWaits() const { return idle_waits_; }
  SceneRenderer& scene() { return *scene_; }
  SDL_Window* window() const { return window_; }
  // Keys that ask something of the game (Return, Escape, 1-4) go to this handler.
  void setKeyHandler(EventRouter::KeyHandler handler) { events_.setKeyHandler(std::move(handler)); }
  // The window's placement now, to remember for the next run.
  WindowPlacement placement() const;
  bool fullscreen() const;
  void setFullscreen(bool on);

 private:
  SdlPlatform(const SdlOptions& options, Log& log) : options_(options), log_(log) {}
  void updateSizes();
  void rememberWindowed();
  void waitForNextFrame(World& world, bool presented, bool visible);

  SdlOptions options_;
  Log& log_;
  bool sdl_ = false, ttf_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  void (*gl_flush_)() = nullptr;  // set when the GL window is single-buffered
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<AudioMixer> audio_;
  EventRouter events_;
  SdlPacerClock clock_;
  FramePacer pacer_{clock_};
  IdleRule idle_;
  std::vector<DrawCommand> last_;
  bool redraw_ = true;
  uint64_t last_frame_ = 0;
  long long frames_ = 0;
  long long frames_drawn_ = 0;
  long long idle_waits_ = 0;
  bool warned_no_camera_ = false;
  WindowPlacement windowed_;  // the last windowed size and position
};

// The loop of a windowed game: frames until the world quits. Returns the exit status.
int runWindowed(World& world, SdlPlatform& platform);

}  // namespace kaiwa::sdl
