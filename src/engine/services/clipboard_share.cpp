/*
 * Shares text by copying it to the clipboard, then shows a timed notice through the service layer,
 * which has this object as a client from attach until destruction.
 */
#include "engine/services/clipboard_share.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace kaiwa {

ClipboardShare::~ClipboardShare() {
  // The layer may be gone first, so it is reached through its handle.
  if (ServiceLayer* layer = layer_.get()) layer->removeClient(this);
}

void ClipboardShare::attach(World& world) {
  ServiceLayer& layer = ServiceLayer::of(world);
  layer.addClient(this);
  layer_ = layer.handle<ServiceLayer>();
}

// The picture itself is not copied; its path only goes to the log. Without an attached layer the
// text is still copied, but no notice appears.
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
  // A second share keeps the notice up longer.
  if (ServiceLayer* layer = layer_.get()) notice_.show(*layer, kNotice, kNoticeSeconds);
}

void ClipboardShare::update(ServiceLayer& layer, float delta_seconds) {
  notice_.update(layer, delta_seconds);
}

}  // namespace kaiwa
