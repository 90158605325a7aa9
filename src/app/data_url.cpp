/*
 * Settles the data_url setting in two steps: checkDataUrl must run first, because
 * serveContentIfNoUrl starts a server only while the setting is still empty.
 */
#include "app/data_url.h"

#include "app/host.h"
#include "app/verbs.h"
#include "engine/net/content_server.h"
#include "engine/net/web_url.h"

namespace kaiwa::app {

std::string checkDataUrl(Host& host, const std::string& data_url_option) {
  if (!data_url_option.empty()) host.settings().set("data_url", data_url_option);
  const std::string url = host.settings().getString("data_url");
  if (url.empty()) return {};
  std::string problem = webUrlProblem(url);
  return problem.empty() ? std::string() : "data URL " + webUrlForLog(url) + ": " + problem;
}

std::string serveContentIfNoUrl(Host& host, ContentServer& server) {
  if (!host.settings().getString("data_url").empty()) return {};
  if (const Result<> started = server.start(host.contentDir() + "/server", "127.0.0.1", 0);
      !started)
    return "content server: " + started.reason();
  // The port was requested as 0, so the base URL is known only after a successful start.
  host.settings().set("data_url", server.baseUrl() + "/Velmar/php/dataJson.txt");
  return {};
}

// Tells the errors apart by the prefix checkDataUrl writes; rewording it there would change the
// exit code.
int dataUrlFailureCode(const std::string& problem) {
  return problem.rfind("data URL ", 0) == 0 ? kExitUsage : kExitFailure;
}

}  // namespace kaiwa::app
