#pragma once
// The link service of the desktop: opens http and https links in the system browser through a
// launcher the back end gives (SDL's URL opener in the window). A data file can carry any text
// as a link, so everything else is refused before it reaches the launcher: other schemes
// (file:, javascript:, a bare path...), a link without a host, and control characters or
// spaces, which a launcher could read as a second argument or a second line. A refusal, or a
// run without a launcher (headless), writes one log line and reports failure.

#include <functional>
#include <string>

#include "engine/services/services.h"

namespace kaiwa {

class Log;

class DesktopLinks : public LinkOpener {
 public:
  using Launcher = std::function<bool(const std::string& url)>;
  // An empty launcher: nothing can be opened here (each attempt says so).
  DesktopLinks(Log& log, Launcher launcher) : log_(log), launcher_(std::move(launcher)) {}

  bool openURL(const std::string& url) override;

 private:
  Log& log_;
  Launcher launcher_;
};

}  // namespace kaiwa
