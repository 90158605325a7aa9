#pragma once
// The verbs of the kaiwa program. Each returns the process exit code: 0 done, 1 failure,
// 2 usage error.

#include <string>
#include <vector>

namespace kaiwa::app {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The exit code for a host that could not be made: a --set the program refuses is a usage
// error, anything else (settings file, store) a failure.
int hostFailureCode(const std::string& error);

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
  bool verbose = false;  // every log line on standard error, not only warnings and errors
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
  bool install = false;         // write and enable the systemd user timer
  bool uninstall = false;       // disable and remove it
  bool test = false;            // show the three test notifications now
  unsigned wait_seconds = 600;  // --deliver listens this long for a click
};

int runPlay(const CommonOptions& common, const PlayOptions& options);
int runServe(const ServeOptions& options);
int runCheck(const CommonOptions& common, const CheckOptions& options);
int runAutoplay(const CommonOptions& common, const AutoplayOptions& options);
int runNotifications(const CommonOptions& common, const NotificationsOptions& options);

// "kaiwa <verb>: not available yet" and exit code 2, for a verb whose piece has not landed.
int notYet(const char* verb);

}  // namespace kaiwa::app
