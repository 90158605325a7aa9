#include "web/web_services.h"

#include <emscripten.h>

#include "engine/log/log.h"

namespace kaiwa::web {

namespace {

// JSON text of a string, for handing structured values to the page.
std::string quoted(const std::string& text) {
  std::string out = "\"";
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

void WebShare::share(const std::string& text, const std::string& image_path) {
  const int started = EM_ASM_INT(
      {
        if (!navigator.share) return 0;
        var data = {text : UTF8ToString($0)};
        var path = UTF8ToString($1);
        if (path && navigator.canShare) {
          try {
            var bytes = FS.readFile(path);
            var file = new File([bytes], path.split("/").pop(), {type : "image/png"});
            if (navigator.canShare({files : [file]})) data.files = [file];
          } catch (e) {
            console.warn("kaiwa: share picture unreadable: " + e);
          }
        }
        navigator.share(data).catch(function(e) { console.log("kaiwa: share ended: " + e); });
        window.kaiwaLastShare = {text : data.text, files : data.files ? data.files.length : 0};
        return data.files ? 2 : 1;
      },
      text.c_str(), image_path.c_str());
  if (started == 0) {
    fallback_.share(text, image_path);
    return;
  }
  log_.write(started == 2 ? "share: the browser's share sheet, with the picture"
                          : "share: the browser's share sheet, text only");
}

WebNotifications::WebNotifications(Log& log) : log_(log) {
  // Reminders that fell due while the page was closed: shown now, then forgotten.
  const int due = EM_ASM_INT({
    var list = [];
    try {
      list = JSON.parse(localStorage.getItem("kaiwa-reminders") || "[]");
    } catch (e) {
    }
    var now = Date.now(), late = [], later = [];
    list.forEach(function(r) { (r.due <= now ? late : later).push(r); });
    localStorage.setItem("kaiwa-reminders", JSON.stringify(later));
    window.kaiwaReminderTimers = window.kaiwaReminderTimers || [];
    var show = function(r) {
      if (window.Notification && Notification.permission === "granted")
        new Notification(r.title, {body : r.message});
      window.kaiwaShownReminders = (window.kaiwaShownReminders || 0) + 1;
    };
    window.kaiwaShowReminder = show;
    late.forEach(show);
    later.forEach(function(r) {
      window.kaiwaReminderTimers.push(setTimeout(function() { show(r); }, r.due - now));
    });
    return late.length;
  });
  if (due > 0) log_.write("notifications: " + std::to_string(due) + " due while away, shown");
}

void WebNotifications::cancelAll() {
  EM_ASM({
    (window.kaiwaReminderTimers || []).forEach(clearTimeout);
    window.kaiwaReminderTimers = [];
    localStorage.setItem("kaiwa-reminders", "[]");
  });
}

void WebNotifications::schedule(double delay_seconds, const std::string& title,
                                const std::string& message, const std::string&) {
  EM_ASM(
      {
        var r = {due : Date.now() + $0 * 1000, title : UTF8ToString($1), message : UTF8ToString($2)};
        var list = [];
        try {
          list = JSON.parse(localStorage.getItem("kaiwa-reminders") || "[]");
        } catch (e) {
        }
        list.push(r);
        localStorage.setItem("kaiwa-reminders", JSON.stringify(list));
        window.kaiwaReminderTimers = window.kaiwaReminderTimers || [];
        window.kaiwaReminderTimers.push(setTimeout(function() {
          if (window.kaiwaShowReminder) window.kaiwaShowReminder(r);
        }, $0 * 1000));
        if (window.Notification && Notification.permission === "default")
          Notification.requestPermission().catch(function() {});
      },
      delay_seconds, title.c_str(), message.c_str());
  log_.write("notifications: scheduled in " + std::to_string(static_cast<long long>(delay_seconds)) +
             " s: " + title);
}

Reachability WebNetwork::reachability() const {
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? Reachability::ViaLocalArea
                                                        : Reachability::NotReachable;
}

void BeaconAnalytics::customEvent(const std::string& name,
                                  const std::map<std::string, std::string>& values) {
  if (url_.empty()) {
    fallback_.customEvent(name, values);
    return;
  }
  std::string body = "{\"event\":" + quoted(name) + ",\"values\":{";
  bool first = true;
  for (const auto& [key, value] : values) {
    body += (first ? "" : ",") + quoted(key) + ":" + quoted(value);
    first = false;
  }
  body += "}}";
  const int queued = EM_ASM_INT(
      {
        if (!navigator.sendBeacon) return 0;
        return navigator.sendBeacon(UTF8ToString($0),
                                    new Blob([UTF8ToString($1)], {type : "application/json"}))
                   ? 1
                   : 0;
      },
      url_.c_str(), body.c_str());
  if (!queued) log_.write("analytics: the browser did not queue the beacon for " + name);
}

}  // namespace kaiwa::web
