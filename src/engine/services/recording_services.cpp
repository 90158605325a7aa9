/*
 * Implements the doubles by appending a text line per recorded call and returning canned answers
 * from public fields. Nothing happens by itself: the test raises advert events through failLoad
 * and closeInterstitial, and hands over remote values with deliver. Listeners are held as plain
 * pointers, which removeListener sets to null before they go away.
 */
#include "engine/services/recording_services.h"

#include <charconv>
#include <sstream>

namespace kaiwa {

// Matches from the start of a line, so "show" also counts "showInterstitial", while "show " with
// the space counts only the views. An empty prefix counts every line.
size_t CallRecord::count(const std::string& prefix) const {
  size_t n = 0;
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

bool RecordingLinks::openURL(const std::string& url) {
  calls.push_back("open " + url);
  return true;
}

void RecordingShare::share(const std::string& text, const std::string& image_path) {
  calls.push_back("share " + text + " | " + image_path);
}

void RecordingNotifications::cancelAll() {
  calls.push_back("cancelAll");
}

void RecordingNotifications::schedule(double delay_seconds, const std::string& title,
                                      const std::string& message, const std::string& icon) {
  // A stream prints a double with six significant digits, so 86400 is written as "86400" but
  // 1234567 as "1.23457e+06".
  std::ostringstream s;
  s << "schedule " << delay_seconds << " " << title << " | " << message << " | " << icon;
  calls.push_back(s.str());
}

int RecordingAds::createView(const std::string& unit_id, AdSize size, AdPosition position,
                             AdListener* listener) {
  // Ids only go up and are not reused after destroyView, so an old id cannot reach a newer view.
  int id = next_view++;
  view_listeners[id] = listener;
  calls.push_back("create " + std::to_string(id) + " " + unit_id + " " +
                  (size == AdSize::Banner ? "banner" : "rectangle") + " " +
                  (position == AdPosition::Top      ? "top"
                   : position == AdPosition::Bottom ? "bottom"
                                                    : "center"));
  return id;
}
void RecordingAds::loadView(int view) {
  calls.push_back("load " + std::to_string(view));
}
void RecordingAds::showView(int view) {
  calls.push_back("show " + std::to_string(view));
}
void RecordingAds::hideView(int view) {
  calls.push_back("hide " + std::to_string(view));
}
void RecordingAds::destroyView(int view) {
  calls.push_back("destroy " + std::to_string(view));
  view_listeners.erase(view);
}
// Loading leaves interstitial_loaded as it was; the test sets that flag when it wants the load to
// have filled.
void RecordingAds::loadInterstitial(const std::string& unit_id, AdListener* listener) {
  calls.push_back("loadInterstitial " + unit_id);
  interstitial_listener = listener;
}
void RecordingAds::showInterstitial() {
  calls.push_back("showInterstitial");
}
void RecordingAds::destroyInterstitial() {
  calls.push_back("destroyInterstitial");
  interstitial_listener = nullptr;
  interstitial_loaded = false;
}
// The view entries stay, with a null listener, so only the events are cut off. The call itself is
// not recorded.
void RecordingAds::removeListener(AdListener* listener) {
  for (auto& [view, l] : view_listeners)
    if (l == listener) l = nullptr;
  if (interstitial_listener == listener) interstitial_listener = nullptr;
}
void RecordingAds::failLoad(int view, const std::string& message) {
  // Looked up with find, because indexing the map would add an entry for an unknown id. Unknown,
  // destroyed and listenerless views are ignored.
  auto it = view_listeners.find(view);
  if (it != view_listeners.end() && it->second) it->second->onAdLoadFailed(view, message);
}
void RecordingAds::closeInterstitial() {
  if (interstitial_listener) interstitial_listener->onInterstitialClosed();
}

void RecordingPlacements::createPlacement(const std::string& name) {
  calls.push_back("create " + name);
}
void RecordingPlacements::requestContent(const std::string& name) {
  calls.push_back("request " + name);
}
void RecordingPlacements::showContent(const std::string& name) {
  calls.push_back("show " + name);
}
bool RecordingPlacements::actionComplete(const std::string& id) {
  calls.push_back("actionComplete " + id);
  return !report_fails;
}

void RecordingAttribution::event(const std::string& name) {
  calls.push_back("event " + name);
}

void RecordingAnalytics::customEvent(const std::string& name,
                                     const std::map<std::string, std::string>& values) {
  std::string line = "event " + name;
  // The map iterates in key order, so the line is the same whatever order the game filled the
  // values in.
  for (const auto& [k, v] : values) line += " " + k + "=" + v;
  calls.push_back(line);
}

int RecordingRemoteSettings::getInt(const std::string& key, int fallback) const {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  int v = fallback;
  auto [p, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
  // The whole text must be a number: "12" gives 12, while "12px", an empty value or one too large
  // for an int gives the fallback.
  return ec == std::errc() && p == it->second.data() + it->second.size() ? v : fallback;
}

float RecordingRemoteSettings::getFloat(const std::string& key, float fallback) const {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  float v = fallback;
  // Parsing does not depend on the locale, so "1.5" reads the same on every machine.
  auto [p, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
  return ec == std::errc() && p == it->second.data() + it->second.size() ? v : fallback;
}

std::string RecordingRemoteSettings::getString(const std::string& key,
                                               const std::string& fallback) const {
  auto it = values.find(key);
  return it == values.end() ? fallback : it->second;
}

// Replaces the whole set, so a key absent from the new delivery goes back to its fallback. The
// values are stored before the callback runs, since the callback is where the game reads them.
void RecordingRemoteSettings::deliver(std::map<std::string, std::string> delivered) {
  values = std::move(delivered);
  calls.push_back("deliver");
  if (delivered_callback) delivered_callback();
}

// The bundle points into this object, which must outlive it and stay where it is.
Services RecordingServices::bundle() {
  Services s;
  s.links = &links;
  s.share = &share;
  s.notifications = &notifications;
  s.ads = &ads;
  s.placements = &placements;
  s.attribution = &attribution;
  s.analytics = &analytics;
  s.remote_settings = &remote_settings;
  s.network = &network;
  return s;
}

}  // namespace kaiwa
