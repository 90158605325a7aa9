#pragma once
// Where a game run fetches its data file from: the --data-url, else the "data_url" setting,
// else the content folder's server files served on a free loopback port.
//
// The check and the server are two steps so that a window can be made between them: the
// server's threads would otherwise be running while SDL's video start-up reads the input
// method's tables one locked character at a time.

#include <string>

namespace kaiwa {
class ContentServer;
}

namespace kaiwa::app {

class Host;

// Takes the --data-url into the "data_url" setting and checks it; an error text when it is
// unusable. Starts nothing.
std::string checkDataUrl(Host& host, const std::string& data_url_option);
// When no data URL is set, serves the content folder's server files and points "data_url" at
// them; an error text when the server cannot start. `server` must outlive the run.
std::string serveContentIfNoUrl(Host& host, ContentServer& server);
// The exit code for such an error: an unusable URL is a usage error, a server that cannot
// start a failure.
int dataUrlFailureCode(const std::string& problem);

}  // namespace kaiwa::app
