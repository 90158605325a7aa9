/*
 * Fetches two GLX functions through SDL and asks Mesa's renderer query about the window's display;
 * when a step gives no answer the result is false. The two driver helpers ask nothing of GL: one
 * reads an environment variable, the other compares a name.
 */
#include "engine/sdl/gl_probe.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>

namespace kaiwa::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

bool glIsSoftwareRasterizer(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct, so it must be filled in before the call below.
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return false;
  // GLX_MESA_query_renderer answers for the screen's renderer without a context; asking it
  // loads the GL driver, which the renderer made next would load anyway.
  using Extensions = const char* (*)(Display*, int);
  using Query = int (*)(Display*, int, int, int, unsigned int*);
  constexpr int kRendererAccelerated = 0x8186;  // GLX_RENDERER_ACCELERATED_MESA
  auto extensions = reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("glXQueryRendererIntegerMESA"));
  Display* display = info.info.x11.display;
  const int screen = DefaultScreen(display);
  const char* names = extensions ? extensions(display, screen) : nullptr;
  bool software = false;
  // An address alone proves little, since GLX may return one for a function it does not support;
  // the extension list has to name it as well.
  if (names && std::strstr(names, "GLX_MESA_query_renderer") && query) {
    unsigned int accelerated = 1;
    software = query(display, screen, 0, kRendererAccelerated, &accelerated) && accelerated == 0;
  }
  return software;
}

#else

bool glIsSoftwareRasterizer(SDL_Window*) {
  return false;
}

#endif

std::string softwareGlDriver() {
  const char* named = std::getenv("GALLIUM_DRIVER");
  // A variable that is set but empty counts as unset.
  return named && *named ? named : "llvmpipe";
}

bool softwareGlKeepsFront(const std::string& driver) {
  return driver == "llvmpipe";
}

}  // namespace kaiwa::sdl
