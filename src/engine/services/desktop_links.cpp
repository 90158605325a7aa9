#include "engine/services/desktop_links.h"

#include "engine/log/log.h"
#include "engine/net/web_url.h"

namespace kaiwa {

bool DesktopLinks::openURL(const std::string& url) {
  // The fetch's rule is the link's rule: http and https with a host, no space or control
  // character anywhere.
  if (std::string why = webUrlProblem(url); !why.empty()) {
    log_.write("links: not opened: " + webUrlForLog(url) + ": " + why);
    return false;
  }
  if (!launcher_) {
    log_.write("links: no system browser in this run; not opened: " + webUrlForLog(url));
    return false;
  }
  if (!launcher_(url)) {
    log_.warn("links: the system browser did not open " + webUrlForLog(url));
    return false;
  }
  return true;
}

}  // namespace kaiwa
