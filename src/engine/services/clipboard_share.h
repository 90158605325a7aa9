#pragma once
// The share sheet of the desktop: the share text goes to the clipboard, ready to paste into
// any messenger, and a short notice on the service layer says so. The picture has already
// been copied into the user's cache folder by the share bridge; its path goes to the log so a
// player can attach it by hand. Without a clipboard (headless), or when the copy fails, one
// log line says so and nothing is shown.

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/services/service_layer.h"
#include "engine/services/services.h"

namespace kaiwa {

class GameObject;
class Log;
class World;

class ClipboardShare : public ShareSheet, public ServiceLayer::Client {
 public:
  using Clipboard = std::function<bool(const std::string& text)>;
  static constexpr float kNoticeSeconds = 2.0f;
  static constexpr const char* kNotice = "シェアする文章をコピーしました";

  ClipboardShare(Log& log, Clipboard clipboard) : log_(log), clipboard_(std::move(clipboard)) {}
  ~ClipboardShare() override;
  void attach(World& world);

  void share(const std::string& text, const std::string& image_path) override;
  void update(ServiceLayer& layer, float delta_seconds) override;

  // The notice while it shows, else null.
  GameObject* notice() const { return notice_.object(); }

 private:
  Log& log_;
  Clipboard clipboard_;
  Handle<ServiceLayer> layer_;
  // Below the top edge, clear of the title bar artwork and above any advert at the bottom.
  LayerNotice notice_{"ShareNotice", {{4.6f, 0.66f}, 0.27f, 1.6f}};
};

}  // namespace kaiwa
