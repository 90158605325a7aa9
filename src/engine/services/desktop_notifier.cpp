#include "engine/services/desktop_notifier.h"

#include <cstdint>
#include <type_traits>

#include "engine/core/shared_library.h"

namespace kaiwa {

namespace {

// GLib's and libnotify's types, as far as these calls need them.
using gboolean = int;
struct NotifyNotification;
struct GError {
  std::uint32_t domain;  // a GQuark
  int code;
  char* message;
};

}  // namespace

struct DesktopNotifier::Functions {
  gboolean (*notify_init)(const char* app_name) = nullptr;
  void (*notify_uninit)() = nullptr;
  NotifyNotification* (*notify_notification_new)(const char* summary, const char* body,
                                                 const char* icon) = nullptr;
  gboolean (*notify_notification_show)(NotifyNotification* notification, GError** error) = nullptr;
  // GObject's and GLib's, found through libnotify's own dependencies.
  void (*g_object_unref)(void* object) = nullptr;
  void (*g_error_free)(GError* error) = nullptr;
};

std::unique_ptr<DesktopNotifier> DesktopNotifier::start(const std::string& app_name,
                                                        std::string& error,
                                                        const std::string& library) {
  // Kept loaded once opened: GLib's type system cannot be unloaded.
  SharedLibrary so;
  std::string why;
  auto f = std::make_unique<Functions>();
  const bool complete = so.open(library, why) && so.resolve(f->notify_init, "notify_init", why) &&
                        so.resolve(f->notify_uninit, "notify_uninit", why) &&
                        so.resolve(f->notify_notification_new, "notify_notification_new", why) &&
                        so.resolve(f->notify_notification_show, "notify_notification_show", why) &&
                        so.resolve(f->g_object_unref, "g_object_unref", why) &&
                        so.resolve(f->g_error_free, "g_error_free", why);
  if (!complete) {
    error = "no libnotify (" + why + ")";
    return nullptr;
  }
  if (!f->notify_init(app_name.c_str())) {
    error = "the desktop's notification service cannot start";
    return nullptr;
  }
  return std::unique_ptr<DesktopNotifier>(new DesktopNotifier(std::move(f)));
}

DesktopNotifier::DesktopNotifier(std::unique_ptr<Functions> functions) : f_(std::move(functions)) {}

DesktopNotifier::~DesktopNotifier() {
  f_->notify_uninit();
}

bool DesktopNotifier::show(const std::string& summary, const std::string& body,
                           const std::string& icon, std::string& error) {
  NotifyNotification* n = f_->notify_notification_new(summary.c_str(), body.c_str(), icon.c_str());
  if (!n) {
    error = "no notification could be made";
    return false;
  }
  GError* failure = nullptr;
  const bool ok = f_->notify_notification_show(n, &failure) != 0;
  if (!ok) {
    error = failure && failure->message ? failure->message : "unknown error";
    if (failure) f_->g_error_free(failure);
  }
  f_->g_object_unref(n);
  return ok;
}

}  // namespace kaiwa
