#pragma once
// The remote settings service of the desktop: one delivery per run, read from
// "remote_settings.json" beside the data file on the same server (a flat JSON object of
// numbers and strings). A file that is absent, unreachable or broken delivers nothing but the
// defaults, with one log line, as a phone's service does when the maker has configured
// nothing. Values of the wrong kind fall back to the reader's default key by key.

#include <functional>
#include <map>
#include <string>

#include "engine/core/handle.h"
#include "engine/net/fetch.h"
#include "engine/services/service_layer.h"
#include "engine/services/services.h"

namespace kaiwa {

class Log;
class World;

// "http://host/a/dataJson.txt?x" gives "http://host/a/remote_settings.json".
std::string remoteSettingsUrlBeside(const std::string& data_url);

class FetchedRemoteSettings : public RemoteSettings, public ServiceLayer::Client {
 public:
  FetchedRemoteSettings(Log& log, std::string url) : log_(log), url_(std::move(url)) {}
  ~FetchedRemoteSettings() override;
  // Starts the fetch with the world's fetch service; the delivery comes in a later frame.
  void attach(World& world);

  void onDelivered(std::function<void()> callback) override { callback_ = std::move(callback); }
  int getInt(const std::string& key, int fallback) const override;
  float getFloat(const std::string& key, float fallback) const override;
  std::string getString(const std::string& key, const std::string& fallback) const override;

  // Reads a file's text and delivers it; a broken one delivers the defaults. False when broken.
  bool deliverText(const std::string& body);
  void update(ServiceLayer& layer, float delta_seconds) override;
  bool delivered() const { return delivered_; }

 private:
  void deliver();

  Log& log_;
  std::string url_;
  Handle<ServiceLayer> layer_;
  FetchHandle fetch_;
  std::map<std::string, std::string> values_;
  std::function<void()> callback_;
  bool delivered_ = false;
};

}  // namespace kaiwa
