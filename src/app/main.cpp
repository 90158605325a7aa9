// The kaiwa program: one binary, five verbs.
//   kaiwa [play]   plays the game (in a window, or --headless)
//   kaiwa serve    serves a content folder over HTTP
//   kaiwa check    checks a data file for authors
//   kaiwa autoplay plays with a bot (headless unless --window) and prints its figures
//   kaiwa notifications lists the scheduled reminders, or delivers those due

#include <arpa/inet.h>
#include <netinet/in.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

#include "app/install_paths.h"
#include "app/verbs.h"
#include "engine/core/settings.h"

namespace {

// Refuses what CLI11 would otherwise accept and convert: hex ("0x10"), a '+', or a number
// beyond what the option takes, which would wrap or be cut short further on.
CLI::Validator wholeNumber(const char* what, long long min, long long max) {
  const std::string takes =
      "takes " + std::string(what) + " from " + std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [=](const std::string& text) -> std::string {
        if (kaiwa::parseWholeNumber(text, min, max)) return {};
        return takes + ", not '" + text + "'";
      },
      "");
}

const CLI::Validator kFrames = wholeNumber("a whole number of frames", 0, 2147483647);
const CLI::Validator kPort = wholeNumber("a port number", 0, 65535);

// An address to listen on, as numbers: a host name would be looked up, and an empty one
// would listen on every interface while the banner printed "http://:PORT".
const CLI::Validator kListenAddress(
    [](const std::string& text) -> std::string {
      unsigned char address[sizeof(in6_addr)];
      if (inet_pton(AF_INET, text.c_str(), address) == 1 ||
          inet_pton(AF_INET6, text.c_str(), address) == 1)
        return {};
      return "takes a numeric IPv4 or IPv6 address (127.0.0.1, ::1, 0.0.0.0), not '" + text + "'";
    },
    "");

// A chance from 0 to 1. CLI11's range check lets "nan" through (no comparison with it is
// true), which would silently play as a chance of 0.
const CLI::Validator kChance(
    [](std::string& text) -> std::string {
      double value = 0.0;
      const char* end = text.data() + text.size();
      auto [stop, error] = std::from_chars(text.data(), end, value);
      if (error != std::errc() || stop != end || !(value >= 0.0 && value <= 1.0))
        return "a chance from 0 to 1 is wanted, not '" + text + "'";
      return {};
    },
    "a chance from 0 to 1", "chance");

const char* const kExitCodes =
    "Exit status, for every verb: 0 done, 1 failure, 2 usage error (an unknown option, a value "
    "that does not fit).";

}  // namespace

int main(int argc, char** argv) {
  using namespace kaiwa::app;
  CLI::App cli{"Kaiwa: a chat-story quiz game"};
  cli.require_subcommand(0, 1);
  cli.set_version_flag("--version", std::string("kaiwa ") + KAIWA_VERSION);
  cli.footer(kExitCodes);

  CommonOptions common;
  common.content_dir = findContentDir(programDir());
  auto add_common = [&](CLI::App* verb) {
    verb->add_option("--content", common.content_dir,
                     "content folder (settings, resources, server files)");
    verb->add_option("--set", common.overrides, "override a setting: key=value (repeatable)");
    verb->add_option("--prefs", common.prefs_path, "preference store file");
  };

  PlayOptions play;
  CLI::App* play_cmd = cli.add_subcommand("play", "play the game (the default)");
  add_common(play_cmd);
  play_cmd->add_flag("--headless", play.headless, "run without a window or sound");
  play_cmd->add_option("--frames", play.frames, "end after this many frames")->check(kFrames);
  play_cmd->add_flag("--trace-state", play.trace_state,
                     "print scene and overlay changes to standard output");
  play_cmd->add_flag("--demo", play.demo, "show the engine demo instead of the game");
  play_cmd->add_flag("--verbose", play.verbose,
                     "every log line on standard error, not only warnings and errors");
  play_cmd->add_option("--screenshot-at", play.screenshots,
                       "FRAME:FILE, write a PNG of that frame (repeatable)");
  play_cmd->add_option("--data-url", play.data_url,
                       "fetch the data file from this http or https URL");

  ServeOptions serve;
  CLI::App* serve_cmd = cli.add_subcommand("serve", "serve a folder over HTTP");
  serve_cmd->add_option("dir", serve.dir, "folder to serve")->required();
  serve_cmd->add_option("--port", serve.port, "port (0: any free port)")->check(kPort);
  serve_cmd->add_option("--bind", serve.bind, "address to listen on")->check(kListenAddress);
  serve_cmd->add_flag("--verbose", serve.verbose, "log every request");

  CheckOptions check;
  CLI::App* check_cmd = cli.add_subcommand("check", "check a data file");
  add_common(check_cmd);
  check_cmd->add_option("file", check.file, "data file")->required();
  check_cmd->add_flag("--json", check.json, "findings as JSON");
  check_cmd->add_flag("--lines", check.lines,
                      "every message, candidate and hint as laid out, a | at each line break");

  AutoplayOptions autoplay;
  CLI::App* autoplay_cmd = cli.add_subcommand("autoplay", "play headless with a bot");
  add_common(autoplay_cmd);
  autoplay_cmd->add_option("--stages", autoplay.stages, "stages to play in order: 1-8, 3,1, 2-4,8");
  autoplay_cmd->add_option("--seed", autoplay.seed,
                           "seed of the game's and the bot's random draws");
  autoplay_cmd->add_option("--miss-rate", autoplay.miss_rate, "chance of picking a wrong candidate")
      ->check(kChance);
  autoplay_cmd
      ->add_option("--hint-rate", autoplay.hint_rate, "chance of taking a hint at a question")
      ->check(kChance);
  autoplay_cmd
      ->add_option("--retries", autoplay.retries, "plays of a stage again after a game over")
      ->check(CLI::Range(0, 1000));
  autoplay_cmd->add_flag("--window", autoplay.window, "play in a window to watch the bot");
  autoplay_cmd->add_option("--transcript", autoplay.transcript,
                           "write the chat as the player saw it to FILE");
  autoplay_cmd->add_flag("--trace-state", autoplay.trace_state, "print scene and overlay changes");
  autoplay_cmd->add_option("--screenshot-at", autoplay.screenshots,
                           "FRAME:FILE with --window (repeatable)");
  autoplay_cmd->add_option("--data-url", autoplay.data_url,
                           "fetch the data file from this http or https URL");
  autoplay_cmd->add_flag("--verbose", autoplay.verbose, "echo the game's log to standard error");

  NotificationsOptions notifications;
  CLI::App* notifications_cmd =
      cli.add_subcommand("notifications", "list the scheduled reminders, or deliver those due");
  notifications_cmd->add_option("--prefs", common.prefs_path, "preference store file");
  notifications_cmd->add_flag("--deliver", notifications.deliver,
                              "show the due reminders on the desktop and remove them");
  notifications_cmd->add_flag("--install", notifications.install,
                              "write and enable a systemd user timer that delivers them");
  notifications_cmd->add_flag("--uninstall", notifications.uninstall,
                              "disable and remove that timer");
  notifications_cmd->add_flag("--test", notifications.test,
                              "show the three test notifications now");
  notifications_cmd
      ->add_option("--wait", notifications.wait_seconds,
                   "seconds --deliver listens for a click that opens the game (default 600)")
      ->check(CLI::Range(0u, 86400u));

  // Play options also work without the verb: `kaiwa --headless --frames 10`.
  add_common(&cli);
  cli.add_flag("--headless", play.headless, "run without a window or sound");
  cli.add_option("--frames", play.frames, "end after this many frames")->check(kFrames);
  cli.add_flag("--trace-state", play.trace_state, "print scene and overlay changes");
  cli.add_flag("--demo", play.demo, "show the engine demo");
  cli.add_flag("--verbose", play.verbose, "every log line on standard error");
  cli.add_option("--screenshot-at", play.screenshots, "FRAME:FILE (repeatable)");
  cli.add_option("--data-url", play.data_url, "data file URL");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return cli.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    cli.exit(e);
    return kExitUsage;
  }
  if (common.content_dir.empty() && !*serve_cmd && !*notifications_cmd) {
    std::cerr << "kaiwa: no content folder beside the program; give one with --content\n";
    return kExitFailure;
  }
  // A peer closing a connection early must not end the program (the content server, libcurl).
  std::signal(SIGPIPE, SIG_IGN);

  // The frame catches its own allocation failures (the game shows its error popup); one
  // outside it, at start-up or in a verb, still ends with a message rather than an abort.
  try {
    if (*serve_cmd) return runServe(serve);
    if (*check_cmd) return runCheck(common, check);
    if (*autoplay_cmd) return runAutoplay(common, autoplay);
    if (*notifications_cmd) return runNotifications(common, notifications);
    return runPlay(common, play);
  } catch (const std::bad_alloc&) {
    std::cerr << "kaiwa: out of memory\n";
    return 1;
  }
}
