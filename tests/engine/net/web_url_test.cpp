#include "engine/net/web_url.h"

#include <gtest/gtest.h>

namespace kaiwa {
namespace {

TEST(WebUrl, OnlyHttpAndHttpsUrlsWithAHostAreAccepted) {
  const struct {
    std::string url;
    bool accepted;
  } cases[] = {
      {"http://example.com/", true},
      {"https://example.com", true},
      {"HTTPS://Example.com:8443/a?b=c#d", true},
      {"hTTp://127.0.0.1:80/x", true},
      {"http://[::1]:8080/", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com/", false},
      {"httpx://example.com/", false},
      {"https+unix://example.com/", false},
      {"javascript:alert(1)", false},
      {"example.com/index.html", false},
      {"://example.com/", false},
      {"http:example.com", false},
      {"http:/example.com", false},
      {"http://", false},
      {"http:///path", false},
      {"http://?q", false},
      {"http://example.com/a b", false},
      {"http://example.com/\tx", false},
      {std::string("http://example.com/\0.txt", 24), false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(webUrlProblem(c.url).empty(), c.accepted) << webUrlProblem(c.url);
  }
}

TEST(WebUrl, ARefusedSchemeIsNamedInTheReason) {
  EXPECT_EQ(webUrlProblem("file:///etc/passwd"),
            "unsupported URL scheme \"file\" (only http and https are fetched)");
  EXPECT_EQ(webUrlProblem(std::string(100, 'a') + ":x"),
            "unsupported URL scheme \"" + std::string(24, 'a') +
                "...\" (only http and https are fetched)");
}

TEST(WebUrl, TheLoggedFormDropsCredentialsQueryAndFragment) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://user:secret@example.com/a?token=1", "http://example.com/a"},
      {"https://example.com/a#x", "https://example.com/a"},
      {"http://example.com/mail@here", "http://example.com/mail@here"},
      {"http://example.com/\nforged line", "http://example.com/?forged line"},
      {"not a url?q", "not a url"},
  };
  for (const auto& [url, logged] : cases) EXPECT_EQ(webUrlForLog(url), logged);
  EXPECT_EQ(webUrlForLog("http://h/" + std::string(500, 'p')).size(), 203u);
}

}  // namespace
}  // namespace kaiwa
