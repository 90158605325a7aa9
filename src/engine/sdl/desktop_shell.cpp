/*
 * Hands a link or text to SDL, turning its zero-on-success codes into true.
 */
#include "engine/sdl/desktop_shell.h"

#include <SDL.h>

namespace kaiwa::sdl {

bool openInBrowser(const std::string& url) {
  return SDL_OpenURL(url.c_str()) == 0;
}

bool copyToClipboard(const std::string& text) {
  return SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace kaiwa::sdl
