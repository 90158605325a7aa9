/*
 * Pairs each service interface with a double whose state is public, so a test sets the answers
 * beforehand and reads the calls afterwards. Recording comes from a shared base, and
 * RecordingServices owns one double of each kind and hands out pointers to them as a bundle. The
 * game sees only the interfaces, while the test keeps the concrete types.
 */
#pragma once
// Recording doubles of every service: each call is kept as a line ("schedule 86400 ...") in
// `calls`, so a test reads what the game asked for in order. Headless runs use them too.

#include <map>
#include <string>
#include <vector>

#include "engine/services/services.h"

namespace kaiwa {

// Each double inherits its own copy, so the order of calls is known within one service but not
// between two.
struct CallRecord {
  std::vector<std::string> calls;
  size_t count(const std::string& prefix) const;
  // Forgets the lines only; listeners, ids and canned answers stay as they are.
  void clear() { calls.clear(); }
};

class RecordingLinks : public LinkOpener, public CallRecord {
 public:
  bool openURL(const std::string& url) override;
};

class RecordingShare : public ShareSheet, public CallRecord {
 public:
  void share(const std::string& text, const std::string& image_path) override;
};

class RecordingNotifications : public Notifications, public CallRecord {
 public:
  void cancelAll() override;
  void schedule(double delay_seconds, const std::string& title, const std::string& message,
                const std::string& icon) override;
};

// Keeps the listener of every view and of the interstitial, so a test raises the SDK's events
// (`failLoad`, `closeInterstitial`) as the SDK would.
class RecordingAds : public Advertising, public CallRecord {
 public:
  int createView(const std::string& unit_id, AdSize size, AdPosition position,
                 AdListener* listener) override;
  void loadView(int view) override;
  void showView(int view) override;
  void hideView(int view) override;
  void destroyView(int view) override;
  void loadInterstitial(const std::string& unit_id, AdListener* listener) override;
  bool isInterstitialLoaded() const override { return interstitial_loaded; }
  void showInterstitial() override;
  void destroyInterstitial() override;
  void removeListener(AdListener* listener) override;

  void failLoad(int view, const std::string& message);
  void closeInterstitial();

  // An entry lives from createView to destroyView, and its listener may be null.
  std::map<int, AdListener*> view_listeners;
  AdListener* interstitial_listener = nullptr;
  // Set by the test; within this class only destroyInterstitial changes it, back to false.
  bool interstitial_loaded = false;
  int next_view = 1;
};

// Starts disconnected with no content, so a test must switch on the branch it wants. The flags are
// independent: actionComplete looks at report_fails alone, even when connected is false.
class RecordingPlacements : public Placements, public CallRecord {
 public:
  bool isConnected() const override { return connected; }
  void createPlacement(const std::string& name) override;
  void requestContent(const std::string& name) override;
  // The name is ignored: one flag answers for every placement, requested or not.
  bool isContentReady(const std::string&) const override { return content_ready; }
  void showContent(const std::string& name) override;
  bool actionComplete(const std::string& action_id) override;
  bool connected = false;
  bool content_ready = false;
  bool report_fails = false;
};

class RecordingAttribution : public Attribution, public CallRecord {
 public:
  void event(const std::string& name) override;
};

class RecordingAnalytics : public Analytics, public CallRecord {
 public:
  void customEvent(const std::string& name,
                   const std::map<std::string, std::string>& values) override;
};

class RecordingRemoteSettings : public RemoteSettings, public CallRecord {
 public:
  // Holds a single callback, so a second registration replaces the first. It is not called here,
  // even when values are already present; only deliver calls it.
  void onDelivered(std::function<void()> callback) override {
    delivered_callback = std::move(callback);
  }
  int getInt(const std::string& key, int fallback) const override;
  float getFloat(const std::string& key, float fallback) const override;
  std::string getString(const std::string& key, const std::string& fallback) const override;
  // Delivers `values` and calls the delivery callback.
  void deliver(std::map<std::string, std::string> delivered);

  std::map<std::string, std::string> values;
  std::function<void()> delivered_callback;
};

// Has no call record, since asking for reachability changes nothing; a test assigns state to
// simulate a change of network.
class FixedNetwork : public Network {
 public:
  Reachability reachability() const override { return state; }
  Reachability state = Reachability::ViaLocalArea;
};

// One of each, wired into a Services bundle.
struct RecordingServices {
  RecordingLinks links;
  RecordingShare share;
  RecordingNotifications notifications;
  RecordingAds ads;
  RecordingPlacements placements;
  RecordingAttribution attribution;
  RecordingAnalytics analytics;
  RecordingRemoteSettings remote_settings;
  FixedNetwork network;
  // Call it on the object that will stay in use, because a copy's doubles are different objects
  // from the ones the bundle points to.
  Services bundle();
};

}  // namespace kaiwa
