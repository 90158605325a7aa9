#include "engine/sdl/sdl_platform.h"

#include <SDL_ttf.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/log/log.h"
#include "engine/net/fetch.h"
#include "engine/sdl/gl_probe.h"
#include "engine/sdl/png_file.h"

namespace kaiwa::sdl {

namespace {

// While suspended or minimised (and not waiting for events), frames only keep the clock going.
constexpr int kIdleFramesPerSecond = 10;

}  // namespace

Result<ScreenshotRequest> parseScreenshotRequest(const std::string& request) {
  auto refuse = [&](const std::string& why) {
    return kaiwa::fail("screenshot '" + request + "': " + why);
  };
  const size_t colon = request.find(':');
  if (colon == std::string::npos) return refuse("expected FRAME:FILE");
  long long frame = 0;
  const char* begin = request.data();
  const char* end = begin + colon;
  auto [ptr, ec] = std::from_chars(begin, end, frame);
  if (colon == 0 || ec != std::errc() || ptr != end)
    return refuse("the frame is not a whole number");
  if (frame < 1) return refuse("frames count from 1");
  if (colon + 1 >= request.size()) return refuse("no file name");
  return ScreenshotRequest{frame, request.substr(colon + 1)};
}

Result<> saveScreenshot(SDL_Renderer* renderer, const std::string& path) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
    return fail(std::string("no output size: ") + SDL_GetError());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return fail(SDL_GetError());
  Result<> saved;
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0) {
    // A window's frame buffer may carry any alpha; the picture on screen is opaque.
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
    }
    saved = savePng(s, path);
  } else {
    saved = fail(SDL_GetError());
  }
  SDL_FreeSurface(s);
  return saved;
}

Result<SdlOptions::Renderer> parseRendererSetting(const std::string& value) {
  if (value.empty() || value == "gpu") return SdlOptions::Renderer::Accelerated;
  if (value == "software") return SdlOptions::Renderer::Software;
  return fail("renderer '" + value + "': expected gpu or software");
}

void applyRendererHints(SdlOptions::Renderer renderer) {
  const bool software = renderer == SdlOptions::Renderer::Software;
  // Override priority: the setting wins over a variable left in the environment.
  if (software) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  } else {
    // Back to SDL's own choice (a GPU driver), whatever an earlier software run set.
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
}

namespace {

// True when the window's title bar would be on a display; a centred position always is.
bool onSomeDisplay(int x, int y, int w) {
  if (SDL_WINDOWPOS_ISCENTERED(x) || SDL_WINDOWPOS_ISCENTERED(y) || SDL_WINDOWPOS_ISUNDEFINED(x) ||
      SDL_WINDOWPOS_ISUNDEFINED(y))
    return true;
  const SDL_Rect top{x, y, w, 32};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_HasIntersection(&top, &bounds)) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::create(const SdlOptions& options,
                                                 const std::string& resource_root, Log& log,
                                                 std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<SdlPlatform> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  std::unique_ptr<SdlPlatform> p(new SdlPlatform(options, log));
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The router drops SDL's copies of touches anyway; asking for none saves the work.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  const bool software = options.renderer == SdlOptions::Renderer::Software;
  applyRendererHints(options.renderer);
  // Read by the video drivers when the window is made; a value the user set stays.
  if (!options.app_id.empty()) {
    setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 0);
  }
  // No timer subsystem: nothing here adds SDL timers (SDL starts it by itself for one), and its
  // thread, started first, would make the X input method's start-up below read its tables
  // through a locked getc per character (glibc locks streams once a second thread exists).
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL cannot start");
  p->sdl_ = true;
  // The device opens on its own thread once the first frame is on screen (present).
  p->audio_ = std::make_unique<AudioMixer>(
      resource_root, log, options.audio ? AudioMixer::Device::Later : AudioMixer::Device::None);
  if (TTF_Init() != 0) return fail("SDL_ttf cannot start");
  p->ttf_ = true;

  const Uint32 sized =
      options.window_in_pixels ? 0u : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  Uint32 flags = sized | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  const int w = options.width > 0 ? options.width : 450;
  const int h = options.height > 0 ? options.height : 800;
  int x = options.x, y = options.y;
  if (!onSomeDisplay(x, y, w)) x = y = SDL_WINDOWPOS_CENTERED;
  p->window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
  if (!p->window_) return fail("no window");
  p->rememberWindowed();
  if (options.fullscreen) p->setFullscreen(true);
  if (!options.icon.empty()) {
    if (Result<SDL_Surface*> icon = loadPng(resource_root + "/" + options.icon)) {
      SDL_SetWindowIcon(p->window_, *icon);
      SDL_FreeSurface(*icon);
    } else {
      log.warn("sdl: no window icon: " + icon.reason());
    }
  }
  // SDL's renderer never tests depth: a GL window needs no depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  bool software_gl = false;
  if (!software) {
    // Only a GL renderer is asked about: a driver named by SDL's hint may be no GL at all.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool gl_driver = !driver || !*driver || std::strncmp(driver, "opengl", 6) == 0;
    std::optional<GlLibraryHold> gl;
    if (gl_driver) gl.emplace();
    software_gl = gl && gl->held() && glIsSoftwareRasterizer(p->window_);
    if (const std::string rasterizer = softwareGlDriver();
        software_gl && !softwareGlKeepsFront(rasterizer)) {
      log.write("render: the GL is the software rasterizer " + rasterizer +
                ", which reads a single-buffered window back; the window stays double-buffered");
      software_gl = false;
    }
    if (software_gl) SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 0);
    p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!p->renderer_ && software_gl) {
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);  // no single-buffered window on this display
      p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_ACCELERATED);
    }
  }
  if (!p->renderer_ && !software)
    log.write(std::string("render: no GPU renderer, the window draws in software: ") +
              SDL_GetError());
  if (!p->renderer_) p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!p->renderer_) return fail("no renderer");

  p->scene_ = std::make_unique<SceneRenderer>(p->renderer_, resource_root,
                                              findJapaneseFont(options.font_family, log), log);
  int double_buffered = 1;
  if (software_gl && SDL_GL_GetCurrentContext() &&
      SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &double_buffered) == 0 && double_buffered == 0) {
    // What is drawn goes to the window itself, which keeps it: each frame is drawn where it
    // changed, and handed over by a flush instead of a swap.
    p->gl_flush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    if (p->gl_flush_) {
      p->scene_->setOutputKept(true);
      log.write(
          "render: the GL is a software rasterizer; the window keeps its pixels and each "
          "frame is drawn where it changed");
    }
  }
  p->updateSizes();
  Vec2 out = p->outputSize();
  log.write("sdl: window " + std::to_string(w) + "x" + std::to_string(h) + ", " +
            std::to_string(static_cast<int>(out.x)) + "x" +
            std::to_string(static_cast<int>(out.y)) + " pixels, renderer " + p->rendererName());
  return p;
}

WindowPlacement SdlPlatform::placement() const {
  WindowPlacement p = windowed_;
  p.fullscreen = fullscreen();
  return p;
}

bool SdlPlatform::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlPlatform::setFullscreen(bool on) {
  if (!window_ || on == fullscreen()) return;
  if (on) rememberWindowed();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    log_.warn(std::string("sdl: cannot change fullscreen: ") + SDL_GetError());
  redraw_ = true;
}

void SdlPlatform::rememberWindowed() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

SdlPlatform::~SdlPlatform() {
  scene_.reset();  // its textures belong to the renderer
  audio_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttf_) TTF_Quit();
  if (sdl_) SDL_Quit();
}

std::string SdlPlatform::rendererName() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "none";
  return info.name;
}

Vec2 SdlPlatform::outputSize() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlPlatform::updateSizes() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  events_.setSizes({static_cast<float>(ww), static_cast<float>(wh)}, outputSize());
}

void SdlPlatform::pollEvents(World& world) {
  updateSizes();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateSizes();
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED))
      rememberWindowed();
    if (e.type == SDL_RENDER_DEVICE_RESET) {
      // Every texture is lost with the device: everything is made again on the next draw.
      scene_->reclaim({});
      redraw_ = true;
    }
    if (e.type == SDL_RENDER_TARGETS_RESET) {
      scene_->targetsReset();
      redraw_ = true;
    }
    events_.handle(e, world);
  }
  if (events_.takeFullscreenRequest()) setFullscreen(!fullscreen());
  world.setScreenSize(outputSize());
  if (events_.takeRedrawRequest()) redraw_ = true;
}

double SdlPlatform::realDelta(World&) {
  const uint64_t now = SDL_GetPerformanceCounter();
  const double delta = last_frame_ == 0 ? 1.0 / 60.0
                                        : static_cast<double>(now - last_frame_) /
                                              static_cast<double>(SDL_GetPerformanceFrequency());
  last_frame_ = now;
  return delta;
}

void SdlPlatform::present(World& world) {
  ++frames_;
  audio_->setPaused(world.paused());
  audio_->sync(world);

  std::vector<std::string> shots;
  for (auto& [frame, path] : options_.screenshots)
    if (frame == frames_) shots.push_back(path);
  if (events_.takeScreenshotRequest())
    shots.push_back(options_.screenshot_dir + "/kaiwa-" + std::to_string(frames_) + ".png");

  const bool visible = !events_.minimized();
  if (!visible) audio_->startOpening();  // no first frame to wait for
  bool presented = false;
  std::vector<DrawCommand> list;
  if (visible || !shots.empty()) list = buildDrawList(world, outputSize());
  if (list.empty() && visible && !warned_no_camera_) {
    log_.write("render: no active camera; the window stays black");
    warned_no_camera_ = true;
  }
  if ((visible || !shots.empty()) && (redraw_ || !shots.empty() || list != last_)) {
    if (redraw_) scene_->redrawAll();  // an expose or a new surface: the window's pixels are gone
    scene_->draw(list);
    for (const std::string& path : shots) {
      if (const Result<> saved = saveScreenshot(renderer_, path))
        log_.write("sdl: frame " + std::to_string(frames_) + " saved to " + path);
      else
        log_.warn("sdl: cannot save frame " + std::to_string(frames_) + " to " + path + ": " +
                  saved.reason());
    }
    SDL_RenderPresent(renderer_);
    if (gl_flush_) gl_flush_();  // a single-buffered window shows what was drawn on a flush
    if (++frames_drawn_ == 1) {
      log_.write("sdl: first frame presented");
      audio_->startOpening();
      if (world.hasFetch()) world.fetch().firstFrameShown();
    }
    redraw_ = false;
    last_ = std::move(list);
    presented = true;
  }

  if (options_.max_frames >= 0 && frames_ >= options_.max_frames) {
    world.quit();
    return;  // no slot to wait for
  }
  if (!options_.paced_by_caller) waitForNextFrame(world, presented, visible);
}

void SdlPlatform::waitForNextFrame(World& world, bool presented, bool visible) {
  // While suspended nothing ticks, so only an event can change what is shown.
  const bool moved = !world.paused() && (presented || world.moving());
  const float scale = world.clock().time_scale;
  const double to_call = world.paused() || !(scale > 0.0f)
                             ? IdleRule::kNoDeadline
                             : world.secondsToNextCall() / static_cast<double>(scale);
  const bool counted = options_.max_frames >= 0 || !options_.screenshots.empty();
  const double wait = counted ? -1.0 : idle_.afterFrame(moved, to_call);
  if (wait < 0.0) {
    const bool slow = world.paused() || !visible;
    pacer_.wait(slow ? kIdleFramesPerSecond : world.clock().target_frame_rate);
    return;
  }
  // Rounded up: waking before the deadline would only wait again.
  const int ms = static_cast<int>(std::ceil(wait * 1000.0));
  ++idle_waits_;
  // A null event leaves what woke the loop in the queue for the next frame's poll.
  const bool event = SDL_WaitEventTimeout(nullptr, ms) == 1;
  if (event || wait < IdleRule::kLongestWait) idle_.woken();
  pacer_.restart();  // the schedule starts again from this frame, not counted as a stall
}

void SdlPlatform::reclaimMemory(World& world) {
  scene_->reclaim(buildDrawList(world, outputSize()));
  audio_->reclaim(world);
  redraw_ = true;  // corner textures are made again on the next draw
}

int runWindowed(World& world, SdlPlatform& platform) {
  while (world.running()) world.runFrame(platform);
  world.log().write("sdl: " + std::to_string(platform.frames()) + " frames, " +
                    std::to_string(platform.framesDrawn()) + " drawn, " +
                    std::to_string(platform.idleWaits()) + " idle waits");
  return 0;
}

}  // namespace kaiwa::sdl
