#pragma once
// What a phone gives a game besides the engine: links, share sheet, notifications, adverts,
// placements, attribution, analytics, remote settings, reachability. Each is an interface; the
// desktop stand-ins are beside this file (desktop_links.h, house_adverts.h, ...), and tests use
// the recording doubles of recording_services.h.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kaiwa {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Opens an http or https link in the system browser; anything else is refused.
  virtual bool openURL(const std::string& url) = 0;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // `image_path` may be empty (text only).
  virtual void share(const std::string& text, const std::string& image_path) = 0;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual void cancelAll() = 0;
  virtual void schedule(double delay_seconds, const std::string& title, const std::string& message,
                        const std::string& icon) = 0;
};

enum class AdSize { Banner, MediumRectangle };
enum class AdPosition { Top, Bottom, Center };

// What the advertising SDK raises later, on the main thread, for the views and the
// interstitial a listener asked for.
class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void onAdLoadFailed(int /*view*/, const std::string& /*message*/) {}
  virtual void onInterstitialClosed() {}
};

class Advertising {
 public:
  virtual ~Advertising() = default;
  // Banner-like views: returns a view id. `listener` hears of the view's load failure.
  virtual int createView(const std::string& unit_id, AdSize size, AdPosition position,
                         AdListener* listener) = 0;
  virtual void loadView(int view) = 0;
  virtual void showView(int view) = 0;
  virtual void hideView(int view) = 0;
  virtual void destroyView(int view) = 0;
  // The one interstitial: created and loaded; `listener` hears of its closing.
  virtual void loadInterstitial(const std::string& unit_id, AdListener* listener) = 0;
  virtual bool isInterstitialLoaded() const = 0;
  virtual void showInterstitial() = 0;
  virtual void destroyInterstitial() = 0;
  // The listener is going away: nothing is raised to it any more.
  virtual void removeListener(AdListener* listener) = 0;
};

class Placements {
 public:
  virtual ~Placements() = default;
  virtual bool isConnected() const = 0;
  virtual void createPlacement(const std::string& name) = 0;
  virtual void requestContent(const std::string& name) = 0;
  virtual bool isContentReady(const std::string& name) const = 0;
  virtual void showContent(const std::string& name) = 0;
  // Reports an action as completed; false when the report failed.
  virtual bool actionComplete(const std::string& action_id) = 0;
};

class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void event(const std::string& name) = 0;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void customEvent(const std::string& name,
                           const std::map<std::string, std::string>& values) = 0;
};

class RemoteSettings {
 public:
  virtual ~RemoteSettings() = default;
  // Called once settings are delivered (possibly never).
  virtual void onDelivered(std::function<void()> callback) = 0;
  virtual int getInt(const std::string& key, int fallback) const = 0;
  virtual float getFloat(const std::string& key, float fallback) const = 0;
  virtual std::string getString(const std::string& key, const std::string& fallback) const = 0;
};

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

class Network {
 public:
  virtual ~Network() = default;
  virtual Reachability reachability() const = 0;
};

// Borrowed pointers; whoever builds the world owns the services. A null service is a
// programming error the world reports at the first use.
struct Services {
  LinkOpener* links = nullptr;
  ShareSheet* share = nullptr;
  Notifications* notifications = nullptr;
  Advertising* ads = nullptr;
  Placements* placements = nullptr;
  Attribution* attribution = nullptr;
  Analytics* analytics = nullptr;
  RemoteSettings* remote_settings = nullptr;
  Network* network = nullptr;
  std::string streaming_assets_path;
  std::string temporary_cache_path;
};

}  // namespace kaiwa
