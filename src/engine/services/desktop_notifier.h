#pragma once
// The desktop's notification service, through libnotify loaded at run time: only
// `kaiwa notifications --deliver` shows anything, so the game itself never maps libnotify and
// the GLib stack under it. One notifier is one notify_init ... notify_uninit session.
//
// The few functions called are declared here from libnotify's and GLib's documented C API,
// with their structs opaque (GError's public fields aside), so nothing links against them. A
// library that cannot be loaded or lacks a function gives no notifier and one sentence saying
// what is missing. One thread only.
//
// Each notification names the game's desktop entry (the "desktop-entry" hint), so the desktop
// shows it under the game's name and icon; with a click handler set it also carries the
// default action, and waitForClicks() keeps the process listening (a GLib main loop) until
// every notification shown is closed or clicked, or the time is up: a click runs the handler.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace kaiwa {

class DesktopNotifier {
 public:
  static constexpr const char* kLibrary = "libnotify.so.4";

  // Loads `library` and starts it for `app_name`; fails when the library is missing or
  // incomplete ("no libnotify (libnotify.so.4: cannot open shared object file: ...)"), or the
  // service cannot start.
  static Result<std::unique_ptr<DesktopNotifier>> start(const std::string& app_name,
                                                        const std::string& library = kLibrary);
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Shows one notification (`icon` a freedesktop icon name), or says why it cannot.
  Result<> show(const std::string& summary, const std::string& body, const std::string& icon);

  void setDesktopEntry(std::string id) { desktop_entry_ = std::move(id); }
  void setClickHandler(std::function<void()> handler) { on_click_ = std::move(handler); }
  // Listens for clicks on the notifications shown so far for at most `seconds`; true when
  // one was clicked. Returns at once without a click handler or notifications.
  bool waitForClicks(unsigned seconds);

  struct Listening;  // the state GLib's callbacks reach during a wait

 private:
  struct Functions;
  explicit DesktopNotifier(std::unique_ptr<Functions> functions);
  std::unique_ptr<Functions> f_;
  std::string desktop_entry_;
  std::function<void()> on_click_;
  std::vector<void*> shown_;  // NotifyNotification*, each kept until waitForClicks is done
  bool clicked_ = false;
  int open_ = 0;
};

}  // namespace kaiwa
