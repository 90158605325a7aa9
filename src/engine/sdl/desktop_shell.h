#pragma once
// What the window's desktop offers the service stand-ins: the system browser and the
// clipboard, through SDL. Both need SDL's video to be up (a running SdlPlatform).

#include <string>

namespace kaiwa::sdl {

// Opens an already checked link with the desktop's URL handler; false when SDL reports failure.
bool openInBrowser(const std::string& url);
// Puts UTF-8 text on the clipboard; false when SDL reports failure.
bool copyToClipboard(const std::string& text);

}  // namespace kaiwa::sdl
