/*
 * Fetches one JSON object, flattens it to text values and answers lookups from them. attach()
 * starts the request, and update() polls it and ends in deliver() on success and failure alike, so
 * the listener hears back either way. Values are parsed only when read, so one unusable value
 * costs only its own key. Until a delivery the map is empty and the getters return their
 * fallbacks.
 */
#include "engine/services/fetched_remote_settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/json.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/net/web_url.h"

namespace kaiwa {

namespace {

constexpr const char* kFileName = "remote_settings.json";

// Takes the text only when all of it is consumed: "12" gives 12, while "12px", " 12" and "" are
// refused. It serves floats as well: "1.5" passes for a float, but for an int the parse stops at
// the point and fails.
template <class T>
bool wholeNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

std::string remoteSettingsUrlBeside(const std::string& data_url) {
  // The query and fragment go first, so that a slash inside them is not taken for the last one of
  // the path.
  std::string base = data_url.substr(0, data_url.find_first_of("?#"));
  const size_t scheme = base.find("://");
  const size_t slash = base.rfind('/');
  if (slash == std::string::npos || (scheme != std::string::npos && slash < scheme + 3))
    return base + "/" + kFileName;
  return base.substr(0, slash + 1) + kFileName;
}

FetchedRemoteSettings::~FetchedRemoteSettings() {
  if (ServiceLayer* layer = layer_.get()) layer->removeClient(this);
}

void FetchedRemoteSettings::attach(World& world) {
  ServiceLayer& layer = ServiceLayer::of(world);
  layer.addClient(this);
  layer_ = layer.handle<ServiceLayer>();
  if (!world.hasFetch()) {
    // Delivered from the first tick on, once the game's listener is in place.
    log_.write("remote settings: no web fetch in this run; the defaults stand");
    return;
  }
  fetch_ = world.fetch().get(url_);
}

void FetchedRemoteSettings::update(ServiceLayer&, float) {
  if (delivered_) return;
  if (!fetch_.valid()) {
    deliver();
    return;
  }
  if (!fetch_.isDone()) return;
  if (!fetch_.error().empty()) {
    log_.write("remote settings: none from " + webUrlForLog(url_) + " (" + fetch_.error() +
               "); the defaults stand");
    fetch_.release();
    deliver();
    return;
  }
  // Taken before release(), which gives up the request the body belongs to.
  const std::string body = fetch_.body();
  fetch_.release();
  deliverText(body);
}

bool FetchedRemoteSettings::deliverText(const std::string& body) {
  JsonResult parsed = parseJson(body);
  // Cleared before the check, so broken text leaves the plain defaults and no values from an
  // earlier delivery.
  values_.clear();
  if (!parsed.ok() || !parsed.value.isObject()) {
    log_.warn("remote settings: " + webUrlForLog(url_) + " is broken (" +
              (parsed.ok() ? std::string("not a JSON object") : parsed.error) +
              "); the defaults stand");
    deliver();
    return false;
  }
  const Json& object = parsed.value;
  for (size_t i = 0; i < object.keys().size(); ++i) {
    const Json& v = object.items()[i];
    std::string text;
    if (v.isString()) {
      text = v.asString();
    } else if (v.isNumber()) {
      const double d = v.asNumber();
      char buf[40];
      // Whole numbers are written without an exponent so that getInt() can read them: 2000000000
      // stays "2000000000", where %.9g would give "2e+09". A value such as 0.25 becomes "0.25",
      // which getFloat() reads and getInt() answers with its fallback.
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", d);
      else
        std::snprintf(buf, sizeof buf, "%.9g", d);
      text = buf;
    } else {
      continue;  // a bool, list or object is no tuning value
    }
    values_.emplace(object.keys()[i], std::move(text));
  }
  deliver();
  return true;
}

void FetchedRemoteSettings::deliver() {
  // Set before the callback, which may itself ask delivered().
  delivered_ = true;
  if (callback_) callback_();
}

int FetchedRemoteSettings::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  int v = 0;
  return it != values_.end() && wholeNumber(it->second, v) ? v : fallback;
}

float FetchedRemoteSettings::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  float v = 0.0f;
  // std::from_chars also reads "inf" and "nan" as floats, so a value that parses still has to be
  // finite.
  return wholeNumber(it->second, v) && std::isfinite(v) ? v : fallback;
}

std::string FetchedRemoteSettings::getString(const std::string& key,
                                             const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

}  // namespace kaiwa
