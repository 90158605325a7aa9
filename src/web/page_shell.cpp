// Links and the clipboard through the page: window.open from within the tap that asked (the
// browser lets a page open a window only then), and the asynchronous clipboard.

#include <emscripten.h>

#include "engine/sdl/desktop_shell.h"

namespace kaiwa::sdl {

bool openInBrowser(const std::string& url) {
  return EM_ASM_INT(
             {
               var w = window.open(UTF8ToString($0), "_blank", "noopener");
               // noopener hides the window from the opener: null says nothing about a block.
               return 1;
             },
             url.c_str()) == 1;
}

bool copyToClipboard(const std::string& text) {
  return EM_ASM_INT(
             {
               if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
               var text = UTF8ToString($0);
               window.kaiwaLastCopied = text;
               navigator.clipboard.writeText(text).catch(function(e) {
                 console.warn("kaiwa: clipboard refused: " + e);
               });
               return 1;
             },
             text.c_str()) == 1;
}

}  // namespace kaiwa::sdl
