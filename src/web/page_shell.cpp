// Links and the clipboard through the page: window.open within the transient activation of
// the tap that asked (a browser lets a page open a window only then), and the asynchronous
// clipboard.

#include <emscripten.h>

#include "engine/sdl/desktop_shell.h"

namespace {

// The EM_JS bodies are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(int, kaiwa_open_link, (const char* url), {
  // With noopener the browser hands back no window, so a block cannot be told apart.
  window.open(UTF8ToString(url), "_blank", "noopener");
  window.kaiwaLastOpened = UTF8ToString(url);
  return 1;
});
// clang-format on

// clang-format off
EM_JS(int, kaiwa_copy_text, (const char* text_utf8), {
  if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
  var text = UTF8ToString(text_utf8);
  window.kaiwaLastCopied = text;
  navigator.clipboard.writeText(text).catch(function(e) {
    console.warn("kaiwa: the clipboard refused the text: " + e);
  });
  return 1;
});
// clang-format on

}  // namespace

namespace kaiwa::sdl {

bool openInBrowser(const std::string& url) {
  return kaiwa_open_link(url.c_str()) == 1;
}

bool copyToClipboard(const std::string& text) {
  return kaiwa_copy_text(text.c_str()) == 1;
}

}  // namespace kaiwa::sdl
