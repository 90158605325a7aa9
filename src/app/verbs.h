#pragma once
// The verbs of the kaiwa program. Each returns the process exit code.

#include <string>
#include <vector>

namespace kaiwa::app {

struct CommonOptions {
  std::string content_dir;
  std::vector<std::string> overrides;
  std::string prefs_path;
};

struct PlayOptions {
  bool headless = false;
  long long frames = -1;
  bool trace_state = false;
  bool demo = false;
  std::vector<std::string> screenshots;
  std::string data_url;
};

struct ServeOptions {
  std::string dir;
  int port = 8080;
  std::string bind = "127.0.0.1";
  bool verbose = false;  // a log line per request; off, full load costs no write per request
};

struct CheckOptions {
  std::string file;
  bool json = false;
  bool lines = false;  // print every text as laid out instead of the findings
};

struct AutoplayOptions {
  std::string stages = "1-8";
  unsigned long long seed = 1;
  double miss_rate = 0.0;
  double hint_rate = 0.0;
  int retries = 3;
  bool window = false;
  bool trace_state = false;
  bool verbose = false;  // the game's log on standard error
  std::string transcript;
  std::vector<std::string> screenshots;
  std::string data_url;
};

struct NotificationsOptions {
  bool deliver = false;
};

int runPlay(const CommonOptions& common, const PlayOptions& options);
int runServe(const ServeOptions& options);
int runCheck(const CommonOptions& common, const CheckOptions& options);
int runAutoplay(const CommonOptions& common, const AutoplayOptions& options);
int runNotifications(const CommonOptions& common, const NotificationsOptions& options);

// "kaiwa <verb>: not available yet" and exit code 2, for a verb whose piece has not landed.
int notYet(const char* verb);

}  // namespace kaiwa::app
