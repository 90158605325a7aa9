#pragma once
// Where a game run fetches its data file from: the --data-url, else the "data_url" setting,
// else the content folder's server files served on a free loopback port.

#include <string>

namespace kaiwa {
class ContentServer;
}

namespace kaiwa::app {

class Host;

// Sets the "data_url" setting; an error text when the URL is unusable or the server cannot
// start. `server` must outlive the run.
std::string chooseDataUrl(Host& host, const std::string& data_url_option, ContentServer& server);
// The exit code for such an error: an unusable URL is a usage error, a server that cannot
// start a failure.
int dataUrlFailureCode(const std::string& problem);

}  // namespace kaiwa::app
