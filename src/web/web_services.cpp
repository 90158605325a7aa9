/*
 * Connects the game's share, reminder, network and analytics services to browser APIs through
 * small JavaScript functions. Sharing and analytics hand the call to the service they wrap when
 * the browser has no share function or no beacon URL is set. Reminders live twice, as a list in
 * localStorage and as timers on the window object; the WebNotifications constructor sets up the
 * timers and the function that shows a reminder, so it must run before anything is scheduled.
 */
#include "web/web_services.h"

#include <emscripten.h>

#include "engine/log/log.h"

namespace {

// 0 without navigator.share, 1 text only, 2 with the picture.
// The EM_JS bodies are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(int, kaiwa_share, (const char* text_utf8, const char* path_utf8), {
  if (!navigator.share) return 0;
  var data = {text : UTF8ToString(text_utf8)};
  var path = UTF8ToString(path_utf8);
  if (path && navigator.canShare) {
    // The picture is read from Emscripten's in-memory file system and named after the last part of
    // its path, so "/a/b.png" is offered as "b.png". If reading fails or the browser declines the
    // file, data.files stays unset and the text is shared alone.
    try {
      var bytes = FS.readFile(path);
      var file = new File([bytes], path.split("/").pop(), {type : "image/png"});
      if (navigator.canShare({files : [file]})) data.files = [file];
    } catch (e) {
      console.warn("kaiwa: the share picture cannot be read: " + e);
    }
  }
  navigator.share(data).catch(function(e) { console.log("kaiwa: share ended: " + e); });
  return data.files ? 2 : 1;
});
// clang-format on

// Reminders are kept in localStorage as [{due, title, message}], due in milliseconds.
// clang-format off
EM_JS(int, kaiwa_reminders_start, (), {
  var list = [];
  try {
    // A missing entry reads as an empty list, and text that does not parse leaves the list empty,
    // so damaged storage does not stop the start.
    list = JSON.parse(localStorage.getItem("kaiwa-reminders") || "[]");
  } catch (e) {
  }
  var now = Date.now();
  var late = list.filter(function(r) { return r.due <= now; });
  var later = list.filter(function(r) { return r.due > now; });
  localStorage.setItem("kaiwa-reminders", JSON.stringify(later));
  window.kaiwaReminderTimers = [];
  window.kaiwaShownReminders = [];
  window.kaiwaShowReminder = function(r) {
    if (window.Notification && Notification.permission === "granted")
      new Notification(r.title, {body : r.message});
    // The title is recorded even when permission is missing and no notification appears.
    window.kaiwaShownReminders.push(r.title);
  };
  late.forEach(window.kaiwaShowReminder);
  later.forEach(function(r) {
    // Timers do not survive a reload, so each later reminder gets a new one for the time it has
    // left: due 90 seconds from now means 90000 ms.
    window.kaiwaReminderTimers.push(setTimeout(function() { window.kaiwaShowReminder(r); },
                                               r.due - now));
  });
  return late.length;
});
// clang-format on

// clang-format off
EM_JS(void, kaiwa_reminders_cancel, (), {
  (window.kaiwaReminderTimers || []).forEach(clearTimeout);
  window.kaiwaReminderTimers = [];
  localStorage.setItem("kaiwa-reminders", "[]");
});
// clang-format on

// clang-format off
EM_JS(void, kaiwa_reminder_add, (double delay, const char* title, const char* message), {
  // A reminder without a title carries the page's, as a phone shows the app's name.
  var r = {due : Date.now() + delay * 1000, title : UTF8ToString(title) || document.title,
           message : UTF8ToString(message)};
  var list = [];
  try {
    // The stored list is read afresh and extended, so reminders saved earlier are kept.
    list = JSON.parse(localStorage.getItem("kaiwa-reminders") || "[]");
  } catch (e) {
  }
  list.push(r);
  localStorage.setItem("kaiwa-reminders", JSON.stringify(list));
  window.kaiwaReminderTimers.push(setTimeout(function() { window.kaiwaShowReminder(r); },
                                             delay * 1000));
  if (window.Notification && Notification.permission === "default")
    Notification.requestPermission().catch(function() {});
});
// clang-format on

// clang-format off
EM_JS(int, kaiwa_online, (), { return navigator.onLine ? 1 : 0; });
// clang-format on

// clang-format off
EM_JS(int, kaiwa_beacon, (const char* url, const char* body), {
  if (!navigator.sendBeacon) return 0;
  var blob = new Blob([UTF8ToString(body)], {type : "application/json"});
  return navigator.sendBeacon(UTF8ToString(url), blob) ? 1 : 0;
});
// clang-format on

// JSON text of a string, for handing structured values to the page.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, the bytes of a UTF-8 sequence are 0x80 or more and pass through unchanged;
  // as negative chars they would fall into the control character branch.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

namespace kaiwa::web {

void WebShare::share(const std::string& text, const std::string& image_path) {
  // The result says only how the sheet was requested. Whether the player shared or cancelled comes
  // later, in the promise, and goes to the console.
  const int started = kaiwa_share(text.c_str(), image_path.c_str());
  if (started == 0) {
    fallback_.share(text, image_path);
    return;
  }
  log_.write(started == 2 ? "share: the browser's share sheet, with the picture"
                          : "share: the browser's share sheet, text only");
}

WebNotifications::WebNotifications(Log& log) : log_(log) {
  if (const int due = kaiwa_reminders_start(); due > 0)
    log_.write("notifications: " + std::to_string(due) + " fell due while away; shown now");
}

// Clears the timers and the stored list together; a reminder left in storage would come back at
// the next visit.
void WebNotifications::cancelAll() {
  kaiwa_reminders_cancel();
}

// The icon is ignored. The log drops the fraction of the delay, so 90.7 is written as 90 s, while
// the timer uses the full value.
void WebNotifications::schedule(double delay_seconds, const std::string& title,
                                const std::string& message, const std::string&) {
  kaiwa_reminder_add(delay_seconds, title.c_str(), message.c_str());
  log_.write("notifications: scheduled in " +
             std::to_string(static_cast<long long>(delay_seconds)) + " s: " + title);
}

// navigator.onLine gives only yes or no, so every connection, mobile data included, is reported as
// ViaLocalArea.
Reachability WebNetwork::reachability() const {
  return kaiwa_online() ? Reachability::ViaLocalArea : Reachability::NotReachable;
}

void BeaconAnalytics::customEvent(const std::string& name,
                                  const std::map<std::string, std::string>& values) {
  if (url_.empty()) {
    fallback_.customEvent(name, values);
    return;
  }
  // An event "clear" with stage 3 becomes {"event":"clear","values":{"stage":"3"}}. Values are
  // sent as JSON strings, numbers too, and an empty map gives {}.
  std::string body = "{\"event\":" + quoted(name) + ",\"values\":{";
  bool first = true;
  for (const auto& [key, value] : values) {
    body += (first ? "" : ",") + quoted(key) + ":" + quoted(value);
    first = false;
  }
  body += "}}";
  // A beacon the browser does not queue is only logged; the event is neither retried nor passed to
  // the fallback.
  if (!kaiwa_beacon(url_.c_str(), body.c_str()))
    log_.write("analytics: the browser did not queue the beacon for " + name);
}

}  // namespace kaiwa::web
