#include "engine/services/clipboard_share.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace kaiwa {

ClipboardShare::~ClipboardShare() {
  if (ServiceLayer* layer = layer_.get()) layer->removeClient(this);
}

void ClipboardShare::attach(World& world) {
  ServiceLayer& layer = ServiceLayer::of(world);
  layer.addClient(this);
  layer_ = layer.handle<ServiceLayer>();
}

void ClipboardShare::share(const std::string& text, const std::string& image_path) {
  if (!clipboard_) {
    log_.write("share: no clipboard in this run; the text was not copied");
    return;
  }
  if (!clipboard_(text)) {
    log_.warn("share: the clipboard did not take the text");
    return;
  }
  log_.write(image_path.empty() ? std::string("share: text copied to the clipboard")
                                : "share: text copied to the clipboard; picture at " + image_path);
  if (ServiceLayer* layer = layer_.get()) showNotice(*layer);
}

void ClipboardShare::showNotice(ServiceLayer& layer) {
  notice_timer_ = kNoticeSeconds;
  if (notice_) return;  // a second share keeps the notice up longer
  GameObject& root = layer.makeChild("ShareNotice", 20);
  GameObject& pill = addBox(root, "pill", {}, {4.6f, 0.66f}, {0.13f, 0.14f, 0.16f, 0.88f}, 0.33f);
  addLabel(pill, "text", {}, kNotice, 0.27f, {1.0f, 1.0f, 1.0f, 1.0f});
  notice_ = root.handle();
  root.setActive(true);
  update(layer, 0.0f);
}

void ClipboardShare::update(ServiceLayer& layer, float delta_seconds) {
  GameObject* root = notice_.get();
  if (!root) return;
  notice_timer_ -= delta_seconds;
  if (notice_timer_ <= 0.0f) {
    root->world()->destroy(*root);
    notice_.reset();
    return;
  }
  // Below the top edge, clear of the title bar artwork and above any advert at the bottom.
  const ViewBox view = layer.view();
  root->setLocalPosition({view.centre.x, view.top() - 1.6f});
}

GameObject* ClipboardShare::notice() const {
  return notice_.get();
}

}  // namespace kaiwa
