/*
 * Binds a table of C function pointers to a library opened at run time and sends desktop
 * notifications through it. start() fills the table and opens the session, show() builds and sends
 * one notification, and waitForClicks() runs a GLib main loop in which the callbacks hooked up by
 * show() arrive. Those callbacks capture nothing, so they find the notifier and its loop through
 * one file-wide pointer that is set only while a wait runs. A click handler has to be set before
 * show(), which decides there and then whether a notification is listened for.
 */
#include "engine/services/desktop_notifier.h"

#include <cstdint>
#include <type_traits>

#include "engine/core/shared_library.h"

namespace kaiwa {

namespace {

// GLib's and libnotify's types, as far as these calls need them.
using gboolean = int;
using gpointer = void*;
struct NotifyNotification;
struct GMainLoop;
using NotifyActionCallback = void (*)(NotifyNotification*, char* action, gpointer user_data);
using GSourceFunc = gboolean (*)(gpointer user_data);
using GCallback = void (*)();
struct GError {
  std::uint32_t domain;  // a GQuark
  int code;
  char* message;
};

}  // namespace

// One slot for each C function called, null until it is resolved. start() insists on the first
// six; of the others, the hint setter is tested alone where it is used and the rest count as one
// group through listens().
struct DesktopNotifier::Functions {
  gboolean (*notify_init)(const char* app_name) = nullptr;
  void (*notify_uninit)() = nullptr;
  NotifyNotification* (*notify_notification_new)(const char* summary, const char* body,
                                                 const char* icon) = nullptr;
  gboolean (*notify_notification_show)(NotifyNotification* notification, GError** error) = nullptr;
  // GObject's and GLib's, found through libnotify's own dependencies.
  void (*g_object_unref)(void* object) = nullptr;
  void (*g_error_free)(GError* error) = nullptr;
  // For the desktop entry and clicks; a library without them still shows notifications.
  void (*notify_notification_set_hint_string)(NotifyNotification*, const char* key,
                                              const char* value) = nullptr;
  void (*notify_notification_add_action)(NotifyNotification*, const char* action, const char* label,
                                         NotifyActionCallback callback, gpointer user_data,
                                         void (*free_func)(gpointer)) = nullptr;
  unsigned long (*g_signal_connect_data)(gpointer instance, const char* signal, GCallback handler,
                                         gpointer data, void (*destroy)(gpointer, void*),
                                         int flags) = nullptr;
  GMainLoop* (*g_main_loop_new)(void* context, gboolean running) = nullptr;
  void (*g_main_loop_run)(GMainLoop*) = nullptr;
  void (*g_main_loop_quit)(GMainLoop*) = nullptr;
  void (*g_main_loop_unref)(GMainLoop*) = nullptr;
  unsigned (*g_timeout_add_seconds)(unsigned interval, GSourceFunc function,
                                    gpointer data) = nullptr;
  gboolean (*g_source_remove)(unsigned id) = nullptr;
  // True only when the whole chain for clicks is present: the action, the signal, the loop and the
  // timer. With one link missing, show() sends a plain notification and waitForClicks() returns at
  // once.
  bool listens() const {
    return notify_notification_add_action && g_signal_connect_data && g_main_loop_new &&
           g_main_loop_run && g_main_loop_quit && g_main_loop_unref && g_timeout_add_seconds &&
           g_source_remove;
  }
};

// What the GLib callbacks reach while waitForClicks runs.
struct DesktopNotifier::Listening {
  DesktopNotifier* notifier = nullptr;
  GMainLoop* loop = nullptr;
  bool timed_out = false;  // the timer's source is gone once it fired
};

namespace {
DesktopNotifier::Listening* g_listening = nullptr;  // one wait at a time, on one thread
}  // namespace

Result<std::unique_ptr<DesktopNotifier>> DesktopNotifier::start(const std::string& app_name,
                                                                const std::string& library) {
  // Kept loaded once opened: GLib's type system cannot be unloaded.
  SharedLibrary so;
  auto f = std::make_unique<Functions>();
  // The braced list is evaluated left to right and in full, so open() comes before the lookups and
  // all seven steps have run before the first is tested. The loop stops at the earliest failure,
  // so a library that does not load is reported as such and not as a missing function.
  for (const Result<>& step : {so.open(library), so.resolve(f->notify_init, "notify_init"),
                               so.resolve(f->notify_uninit, "notify_uninit"),
                               so.resolve(f->notify_notification_new, "notify_notification_new"),
                               so.resolve(f->notify_notification_show, "notify_notification_show"),
                               so.resolve(f->g_object_unref, "g_object_unref"),
                               so.resolve(f->g_error_free, "g_error_free")}) {
    if (!step) return fail("no libnotify (" + step.reason() + ")");
  }
  // For the desktop entry and clicks; a library without them still shows notifications.
  so.resolve(f->notify_notification_set_hint_string, "notify_notification_set_hint_string")
      .ignore();
  so.resolve(f->notify_notification_add_action, "notify_notification_add_action").ignore();
  so.resolve(f->g_signal_connect_data, "g_signal_connect_data").ignore();
  so.resolve(f->g_main_loop_new, "g_main_loop_new").ignore();
  so.resolve(f->g_main_loop_run, "g_main_loop_run").ignore();
  so.resolve(f->g_main_loop_quit, "g_main_loop_quit").ignore();
  so.resolve(f->g_main_loop_unref, "g_main_loop_unref").ignore();
  so.resolve(f->g_timeout_add_seconds, "g_timeout_add_seconds").ignore();
  so.resolve(f->g_source_remove, "g_source_remove").ignore();
  // A gboolean of 0 means failure. No notifier exists yet, so a failed start is not followed by
  // the destructor's notify_uninit.
  if (!f->notify_init(app_name.c_str()))
    return fail("the desktop's notification service cannot start");
  // The constructor is private, out of reach for std::make_unique, hence the plain new.
  return std::unique_ptr<DesktopNotifier>(new DesktopNotifier(std::move(f)));
}

DesktopNotifier::DesktopNotifier(std::unique_ptr<Functions> functions) : f_(std::move(functions)) {}

// Gives up the references held on listened-for notifications first, while the session is still
// open, and ends the session last.
DesktopNotifier::~DesktopNotifier() {
  for (void* n : shown_) f_->g_object_unref(n);
  f_->notify_uninit();
}

Result<> DesktopNotifier::show(const std::string& summary, const std::string& body,
                               const std::string& icon) {
  NotifyNotification* n = f_->notify_notification_new(summary.c_str(), body.c_str(), icon.c_str());
  if (!n) return fail("no notification could be made");
  if (!desktop_entry_.empty() && f_->notify_notification_set_hint_string)
    f_->notify_notification_set_hint_string(n, "desktop-entry", desktop_entry_.c_str());
  const bool listening = on_click_ && f_->listens();
  if (listening) {
    // Runs inside g_main_loop_run, on the waiting thread. Nothing resets clicked_, so only the
    // first click runs the handler. Quitting the loop means one click ends the wait even while
    // other notifications are still open.
    auto clicked = [](NotifyNotification*, char*, gpointer) {
      if (!g_listening) return;
      DesktopNotifier& self = *g_listening->notifier;
      if (!self.clicked_ && self.on_click_) self.on_click_();
      self.clicked_ = true;
      self.f_->g_main_loop_quit(g_listening->loop);
    };
    f_->notify_notification_add_action(n, "default", "Open", clicked, nullptr, nullptr);
    // Counts down the open notifications: with three shown, open_ goes from 3 to 2 to 1 to 0, and
    // the third close ends the wait.
    auto closed = [](NotifyNotification*, gpointer) {
      if (!g_listening) return;
      DesktopNotifier& self = *g_listening->notifier;
      if (--self.open_ <= 0) self.f_->g_main_loop_quit(g_listening->loop);
    };
    // GObject takes a handler of whatever shape as a GCallback and calls it with the signal's real
    // arguments, here the instance and the data pointer. The lambda therefore becomes a plain
    // function pointer of exactly that shape before the cast.
    f_->g_signal_connect_data(
        n, "closed",
        reinterpret_cast<GCallback>(+static_cast<void (*)(NotifyNotification*, gpointer)>(closed)),
        nullptr, nullptr, 0);
  }
  GError* failure = nullptr;
  Result<> shown;
  // On failure the call returns 0 and may hand over a GError that the caller owns, so its message
  // is read before g_error_free releases it.
  if (f_->notify_notification_show(n, &failure) == 0) {
    shown = fail(failure && failure->message ? failure->message : "unknown error");
    if (failure) f_->g_error_free(failure);
  }
  // A listened-for notification has to stay alive after this call for its signals to arrive, so
  // its reference moves into shown_. Otherwise the reference is dropped here; the desktop goes on
  // showing what it was sent.
  if (shown && listening) {
    shown_.push_back(n);
    ++open_;
  } else {
    f_->g_object_unref(n);
  }
  return shown;
}

// The answer is clicked_ for the notifier's whole life, so a click during an earlier wait still
// gives true.
bool DesktopNotifier::waitForClicks(unsigned seconds) {
  if (!on_click_ || shown_.empty() || !f_->listens() || seconds == 0) return clicked_;
  // Lives on this stack frame, so g_listening has to be cleared before the function returns.
  Listening listening{this, f_->g_main_loop_new(nullptr, 0)};
  if (!listening.loop) return clicked_;
  g_listening = &listening;
  const unsigned timer = f_->g_timeout_add_seconds(
      seconds,
      [](gpointer) -> gboolean {
        if (!g_listening) return 0;
        g_listening->timed_out = true;
        g_listening->notifier->f_->g_main_loop_quit(g_listening->loop);
        // Returning 0 tells GLib to drop the source, so the timer fires once.
        return 0;
      },
      nullptr);
  f_->g_main_loop_run(listening.loop);
  g_listening = nullptr;
  // After a click or the last close the timer is still pending and must go, or it could fire
  // during a later wait. After a timeout its id is no longer valid, and removing it would be an
  // error to GLib.
  if (!listening.timed_out) f_->g_source_remove(timer);
  f_->g_main_loop_unref(listening.loop);
  return clicked_;
}

}  // namespace kaiwa
