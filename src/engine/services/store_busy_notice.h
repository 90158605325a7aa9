#pragma once
// The notice of a second window on the same saved progress. The preference store holds its
// file locked while a game runs, so a second game started on it plays on without saving (the
// first keeps the progress, and nothing of it is overwritten with this one's). This says so
// in the window, not only in the log: on the service layer near the top, for some seconds at
// start and again for a moment whenever a save is refused, when a clear or a setting the
// player just made is not kept.

#include <string>

#include "engine/core/handle.h"
#include "engine/services/service_layer.h"

namespace kaiwa {

class GameObject;
class PreferenceStore;
class World;

class StoreBusyNotice : public ServiceLayer::Client {
 public:
  static constexpr float kFirstSeconds = 8.0f;
  static constexpr float kRefusedSaveSeconds = 4.0f;
  // "Playing in another window too" / "Progress here is not saved", one line each.
  static constexpr const char* kText =
      "\u5225\u306e\u30a6\u30a3\u30f3\u30c9\u30a6\u3067\u3082\u904a\u3093\u3067\u3044"
      "\u307e\u3059\n"
      "\u3053\u3053\u3067\u306e\u9032\u307f\u5177\u5408\u306f\u4fdd\u5b58\u3055\u308c"
      "\u307e\u305b\u3093";

  StoreBusyNotice() = default;
  ~StoreBusyNotice() override;
  StoreBusyNotice(const StoreBusyNotice&) = delete;
  StoreBusyNotice& operator=(const StoreBusyNotice&) = delete;

  // Watches the world's store, if it has one.
  void attach(World& world);
  void update(ServiceLayer& layer, float delta_seconds) override;

  // The notice while it shows, else null.
  GameObject* notice() const { return notice_.object(); }

 private:
  const PreferenceStore* store_ = nullptr;
  Handle<ServiceLayer> layer_;
  // Where the share notice also goes: both are short-lived.
  LayerNotice notice_{"StoreBusyNotice", {{4.8f, 1.15f}, 0.25f, 1.7f}};
  bool shown_ = false;
  size_t refused_seen_ = 0;
};

}  // namespace kaiwa
