#pragma once

// Whether the GL that would draw a window is a software rasterizer (Mesa's llvmpipe and its
// kind) rather than a GPU, asked before any GL context exists.
//
// A software rasterizer pays for every pixel it shades, and a double-buffered window gives it
// a back buffer whose pixels are undefined after each swap: every frame must be drawn whole. A
// single-buffered window keeps its pixels, so there a frame is drawn only where it changed, as
// on the software window. On a GPU, single buffering would tear; it is kept for software GL.

#include <SDL.h>

#include <string>

namespace kaiwa::sdl {

// True when the window's display says its GL renderer is not accelerated. False on a GPU, and
// whenever it cannot be told (not X11, no renderer query). SDL's GL library must be loaded.
bool glIsSoftwareRasterizer(SDL_Window* window);

// Keeps SDL's GL library loaded while it lives: from the probe to the renderer made after it,
// which holds its own, so that the driver the probe loaded is not unloaded in between.
class GlLibraryHold {
 public:
  GlLibraryHold() : held_(SDL_GL_LoadLibrary(nullptr) == 0) {}
  ~GlLibraryHold() {
    if (held_) SDL_GL_UnloadLibrary();
  }
  GlLibraryHold(const GlLibraryHold&) = delete;
  GlLibraryHold& operator=(const GlLibraryHold&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

// Which of Mesa's software rasterizers draws: the one GALLIUM_DRIVER names, llvmpipe unset.
std::string softwareGlDriver();

// Whether that rasterizer draws a single-buffered window without reading it back. llvmpipe
// does; softpipe maps the front buffer for reading on every frame, which fetches the window's
// pixels from the X server, and the X error it gets for a window partly off the screen ends
// the process. Only a known one is trusted.
bool softwareGlKeepsFront(const std::string& driver);

}  // namespace kaiwa::sdl
