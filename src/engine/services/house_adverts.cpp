/*
 * Plays an advert network with local pictures: views and a single interstitial go from loading to
 * loaded or failed by a timer and a random draw. Each view is a record that may own a world
 * object; update() runs the timers, places the objects and only then calls listeners. The
 * interstitial is shown as a card, and its listener is told when the card closes. Listeners are
 * held as raw pointers, so one that goes away has to be taken out with removeListener() first.
 */
#include "engine/services/house_adverts.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/portable_random.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace kaiwa {

namespace {

constexpr const char* kNoFill = "No fill: the house advert stand-in had nothing to show";

Vec2 dpSize(AdSize size) {
  return size == AdSize::Banner ? Vec2{320.0f, 50.0f} : Vec2{300.0f, 250.0f};
}

}  // namespace

HouseAdverts::HouseAdverts(Log& log, HouseAdvertSettings settings)
    : log_(log), settings_(std::move(settings)), random_(settings_.seed) {
  // The comparisons are written so that NaN fails them and ends as 0, like a negative value. A
  // rate of 1.7 becomes 1.
  settings_.fail_rate = settings_.fail_rate >= 0.0f ? std::min(settings_.fail_rate, 1.0f) : 0.0f;
  if (!(settings_.latency_seconds >= 0.0f)) settings_.latency_seconds = 0.0f;
  if (!(settings_.close_delay_seconds >= 0.0f)) settings_.close_delay_seconds = 0.0f;
  if (!settings_.catalogue_path.empty()) catalogue_.load(settings_.catalogue_path, log_);
}

HouseAdverts::~HouseAdverts() {
  if (ServiceLayer* layer = layer_.get()) layer->removeClient(this);
}

void HouseAdverts::attach(World& world) {
  ServiceLayer& layer = ServiceLayer::of(world);
  layer.addClient(this);
  layer_ = layer.handle<ServiceLayer>();
}

int HouseAdverts::createView(const std::string& unit_id, AdSize size, AdPosition position,
                             AdListener* listener) {
  // Ids only count up, so the id of a destroyed view is simply not found later instead of reaching
  // a newer view.
  const int id = next_view_++;
  View& v = views_[id];
  v.listener = listener;
  v.unit = unit_id;
  v.size = size;
  v.position = position;
  v.art = next_art_++;
  build(v);
  return id;
}

void HouseAdverts::build(View& v) {
  ServiceLayer* layer = layer_.get();
  // Without a layer the view remains a record with no object: it still loads and reports failure,
  // and place() skips it.
  if (!layer) return;
  const bool banner = v.size == AdSize::Banner;
  GameObject& o = layer->makeChild(banner ? "Banner" : "Rectangle", banner ? 0 : 1);
  const Vec2 size = dpSize(v.size) * ServiceLayer::kUnitsPerDp;
  AdvertCatalogue::draw(
      o,
      catalogue_.art(banner ? AdvertCatalogue::Kind::Banner : AdvertCatalogue::Kind::Rectangle,
                     v.art),
      size);
  addHitArea(o, size);
  v.object = o.handle();
}

// Restarts the load from any state. Even with no latency the outcome falls in the next update(),
// so the listener is not called from inside this call.
void HouseAdverts::loadView(int view) {
  auto it = views_.find(view);
  if (it == views_.end()) return;
  it->second.state = State::Loading;
  it->second.timer = settings_.latency_seconds;
}

// Only records the wish; place() activates the object once the view is loaded as well.
void HouseAdverts::showView(int view) {
  if (auto it = views_.find(view); it != views_.end()) it->second.shown = true;
}

void HouseAdverts::hideView(int view) {
  if (auto it = views_.find(view); it != views_.end()) it->second.shown = false;
}

void HouseAdverts::destroyView(int view) {
  auto it = views_.find(view);
  if (it == views_.end()) return;
  if (GameObject* o = it->second.object.get()) o->world()->destroy(*o);
  views_.erase(it);
}

void HouseAdverts::loadInterstitial(const std::string& unit_id, AdListener* listener) {
  interstitial_.unit = unit_id;
  interstitial_.listener = listener;
  interstitial_.state = State::Loading;
  interstitial_.timer = settings_.latency_seconds;
  interstitial_.art = next_art_++;
}

void HouseAdverts::showInterstitial() {
  ServiceLayer* layer = layer_.get();
  if (interstitial_.state != State::Loaded || card_.isOpen() || !layer) return;
  card_.open(*layer, catalogue_.art(AdvertCatalogue::Kind::Interstitial, interstitial_.art),
             settings_.close_delay_seconds);
  // An interstitial is shown once; the game destroys it and asks for a new one.
  interstitial_.state = State::None;
  // Kept apart from interstitial_, which destroyInterstitial() or a new loadInterstitial() may
  // overwrite while the card is still open.
  showing_listener_ = interstitial_.listener;
}

void HouseAdverts::removeListener(AdListener* listener) {
  for (auto& [id, v] : views_)
    if (v.listener == listener) v.listener = nullptr;
  if (interstitial_.listener == listener) interstitial_.listener = nullptr;
  if (showing_listener_ == listener) showing_listener_ = nullptr;
}

void HouseAdverts::destroyInterstitial() {
  // A shown interstitial belongs to the player until closed; destroying forgets the advert.
  interstitial_ = {};
}

// Decides whether a load succeeds. At a rate of 0.25 a draw of 0.1 fails and one of 0.6 loads; a
// rate of 0 answers without touching the generator.
bool HouseAdverts::fill() {
  if (settings_.fail_rate <= 0.0f) return true;
  return uniformUnitFloat(random_) >= settings_.fail_rate;
}

// Keeps the view inside the box by moving it half its height in from the edge: with the bottom at
// -5 and a height of 1, its centre lies at -4.5. A position that is neither top nor bottom stays
// at the centre.
void HouseAdverts::place(View& v, const ViewBox& box) {
  GameObject* o = v.object.get();
  if (!o) return;
  const Vec2 size = dpSize(v.size) * ServiceLayer::kUnitsPerDp;
  Vec2 at = box.centre;
  if (v.position == AdPosition::Bottom) at.y = box.bottom() + size.y * 0.5f;
  if (v.position == AdPosition::Top) at.y = box.top() - size.y * 0.5f;
  o->setLocalPosition(at);
  o->setActive(v.shown && v.state == State::Loaded);
}

void HouseAdverts::update(ServiceLayer& layer, float dt) {
  // Events go out after the bookkeeping: a listener may call back into this service.
  std::vector<int> failed;
  for (auto& [id, v] : views_) {
    if (v.state == State::Loading) {
      // With a latency of 1.0 and steps of 0.4 the timer goes 0.6, 0.2, -0.2, so the third update
      // settles the load.
      v.timer -= dt;
      if (v.timer <= 0.0f) {
        v.state = fill() ? State::Loaded : State::Failed;
        if (v.state == State::Failed) failed.push_back(id);
      }
    }
  }
  if (interstitial_.state == State::Loading) {
    interstitial_.timer -= dt;
    if (interstitial_.timer <= 0.0f) {
      interstitial_.state = fill() ? State::Loaded : State::Failed;
      if (interstitial_.state == State::Failed)
        log_.warn("house adverts: the interstitial did not load (no fill)");
    }
  }
  const ViewBox box = layer.view();
  // Placed after the states are settled, so a view that loaded in this update shows at once.
  for (auto& [id, v] : views_) place(v, box);
  const bool closed = card_.update(layer, dt);

  for (int id : failed) {
    // Looked up again for each id, because a listener called for an earlier failure may have
    // destroyed this view or removed its listener.
    auto it = views_.find(id);
    if (it != views_.end() && it->second.listener) it->second.listener->onAdLoadFailed(id, kNoFill);
  }
  if (closed) {
    AdListener* listener = showing_listener_;
    // Cleared before the call: the listener may show another interstitial from inside it, and
    // clearing afterwards would wipe that one's listener.
    showing_listener_ = nullptr;
    if (listener) listener->onInterstitialClosed();
  }
}

// Asks the object and not the shown flag, so the answer is false until an update() has placed a
// loaded view, and stays false for a view without an object.
bool HouseAdverts::viewVisible(int view) const {
  auto it = views_.find(view);
  if (it == views_.end()) return false;
  const GameObject* o = it->second.object.get();
  return o && o->activeInHierarchy();
}

GameObject* HouseAdverts::viewObject(int view) const {
  auto it = views_.find(view);
  return it == views_.end() ? nullptr : it->second.object.get();
}

}  // namespace kaiwa
