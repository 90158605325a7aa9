// The desktop link service: only http and https links with a host reach the browser, and
// every refusal or missing browser is one log line and a failure.

#include "engine/services/desktop_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"

namespace kaiwa {
namespace {

// Passes links to the service with a recording launcher in place of the browser, and checks three
// things together: the returned result, what was launched and how many lines were logged. A table
// covers accepted and refused links; a second test covers an absent or failing launcher.
struct LinkCase {
  const char* url;
  bool opened;
};

TEST(DesktopLinks, OpensOnlyHttpAndHttpsLinksWithAHostAndNoControlCharacters) {
  const LinkCase cases[] = {
      {"https://www.example.org/app", true},
      {"http://www.example.org/", true},
      {"HTTPS://www.example.org/?id=1&x=2", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=x", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"", false},
      {"https://", false},
      {"https:///path", false},
      {"https://www.example.org/a b", false},
      {"https://www.example.org/\nsecond line", false},
      {"https://www.example.org/\x01", false},
      {"https://www.example.org/\x7f", false},
  };
  for (const LinkCase& c : cases) {
    // A new log for each link, so the line count below belongs to that link alone.
    Log log;
    log.setEcho(false);
    log.setCapture(true);
    std::vector<std::string> launched;
    DesktopLinks links(log, [&](const std::string& url) {
      launched.push_back(url);
      return true;
    });
    EXPECT_EQ(links.openURL(c.url), c.opened) << c.url;
    EXPECT_EQ(launched.size(), c.opened ? 1u : 0u) << c.url;
    EXPECT_EQ(log.lines().size(), c.opened ? 0u : 1u) << c.url;
  }
}

TEST(DesktopLinks, WithoutABrowserOrWhenTheBrowserFailsSaysSoOnceAndReportsFailure) {
  Log log;
  log.setEcho(false);
  log.setCapture(true);
  DesktopLinks none(log, {});
  EXPECT_FALSE(none.openURL("https://www.example.org/"));
  EXPECT_EQ(log.count("no system browser"), 1u);

  DesktopLinks failing(log, [](const std::string&) { return false; });
  // The link itself is acceptable, so the call reaches the launcher and its failure is what gets
  // logged.
  EXPECT_FALSE(failing.openURL("https://www.example.org/?secret=1"));
  EXPECT_EQ(log.count("did not open"), 1u);
  EXPECT_FALSE(log.contains("secret")) << "a link's query stays out of the log";
}

}  // namespace
}  // namespace kaiwa
