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

Result<std::unique_ptr<DesktopNotifier>> DesktopNotifier::start(const std::string& app_name,
                                                                const std::string& library) {
  // Kept loaded once opened: GLib's type system cannot be unloaded.
  SharedLibrary so;
  auto f = std::make_unique<Functions>();
  for (const Result<>& step : {so.open(library), so.resolve(f->notify_init, "notify_init"),
                               so.resolve(f->notify_uninit, "notify_uninit"),
                               so.resolve(f->notify_notification_new, "notify_notification_new"),
                               so.resolve(f->notify_notification_show, "notify_notification_show"),
                               so.resolve(f->g_object_unref, "g_object_unref"),
                               so.resolve(f->g_error_free, "g_error_free")}) {
    if (!step) return fail("no libnotify (" + step.reason() + ")");
  }
  if (!f->notify_init(app_name.c_str()))
    return fail("the desktop's notification service cannot start");
  return std::unique_ptr<DesktopNotifier>(new DesktopNotifier(std::move(f)));
}

DesktopNotifier::DesktopNotifier(std::unique_ptr<Functions> functions) : f_(std::move(functions)) {}

DesktopNotifier::~DesktopNotifier() {
  f_->notify_uninit();
}

Result<> DesktopNotifier::show(const std::string& summary, const std::string& body,
                               const std::string& icon) {
  NotifyNotification* n = f_->notify_notification_new(summary.c_str(), body.c_str(), icon.c_str());
  if (!n) return fail("no notification could be made");
  GError* failure = nullptr;
  Result<> shown;
  if (f_->notify_notification_show(n, &failure) == 0) {
    shown = fail(failure && failure->message ? failure->message : "unknown error");
    if (failure) f_->g_error_free(failure);
  }
  f_->g_object_unref(n);
  return shown;
}

}  // namespace kaiwa
