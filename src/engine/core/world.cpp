#include "engine/core/world.h"

#include <malloc.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/anim/animation_player.h"
#include "engine/core/field_reader.h"
#include "engine/core/portable_random.h"
#include "engine/core/settings.h"
#include "engine/log/log.h"
#include "engine/net/fetch.h"
#include "engine/physics/box_collider.h"

namespace kaiwa {

namespace {

bool parseLayer(const std::string& s, Layer& out) {
  if (s == "screen")
    out = Layer::Screen;
  else if (s == "overlay")
    out = Layer::Overlay;
  else if (s == "popup")
    out = Layer::Popup;
  else if (s == "advert")
    out = Layer::Advert;
  else if (s == "fade")
    out = Layer::Fade;
  else
    return false;
  return true;
}

// Game time is a sum of frame deltas; a call due at exactly the frame's time must not slip a
// frame through rounding.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

World::World(WorldSetup setup)
    : log_(setup.log),
      registry_(setup.registry),
      templates_(setup.resource_root, *setup.log),
      services_(std::move(setup.services)),
      store_(setup.store),
      fetch_(setup.fetch),
      settings_(setup.settings),
      random_(setup.seed),
      screen_size_(setup.screen_size) {
  if (!log_ || !registry_)
    throw std::invalid_argument("a world needs a log and a component registry");
}

World::~World() {
  tearing_down_ = true;
  // Routines first: their frames may hold handles into objects.
  routines_.clear();
  for (auto& r : roots_) r->markDead();
  roots_.clear();
}

PreferenceStore& World::store() const {
  if (!store_) throw std::logic_error("this world has no preference store");
  return *store_;
}

const Settings& World::settings() const {
  static const Settings empty;
  return settings_ ? *settings_ : empty;
}

FetchService& World::fetch() const {
  if (!fetch_) throw std::logic_error("this world has no web fetch");
  return *fetch_;
}

int World::randomRange(int min, int max) {
  if (max < min) std::swap(min, max);
  return static_cast<int>(uniformInt(random_, min, max));
}

float World::randomValue() {
  return uniformUnitFloat(random_);
}

// --- objects ------------------------------------------------------------------------------

GameObject& World::createRoot(std::string name) {
  auto o = std::make_unique<GameObject>(std::move(name));
  GameObject& ref = *o;
  ref.sibling_index_ = roots_.size();
  roots_.push_back(std::move(o));
  ref.setWorldRecursive(this);
  ref.updateActiveInHierarchy(true);
  return ref;
}

std::unique_ptr<GameObject> World::build(const Json& d) {
  auto o = std::make_unique<GameObject>(d["name"].isString() ? d["name"].asString() : "object");
  o->active_ = d["active"].asBool(true);
  FieldReader own(d);
  Vec2 v;
  if (own.read("position", v)) o->position_ = v;
  if (own.read("scale", v)) o->scale_ = v;
  float alpha;
  if (own.read("alpha", alpha)) o->alpha_ = alpha;
  std::string layer;
  Layer l;
  if (own.read("layer", layer)) {
    if (parseLayer(layer, l))
      o->layer_ = l;
    else
      log_->write("template: object '" + o->name_ + "' has unknown layer '" + layer + "'");
  }
  int sorting;
  if (own.read("sorting", sorting)) o->sorting_order_ = sorting;
  for (const std::string& line : own.refusals())
    log_->write("template: object '" + o->name_ + "': " + line);

  for (const Json& c : d["components"].items()) {
    const std::string& type = c["type"].asString();
    std::unique_ptr<Component> component = registry_->create(type);
    if (!component) {
      log_->write("template: object '" + o->name_ + "' names unknown component '" + type + "'");
      continue;
    }
    component->object_ = o.get();
    FieldReader fields(c);
    try {
      component->setFields(fields);
    } catch (const std::exception& e) {
      log_->write("template: fields of " + type + " on '" + o->name_ + "': " + e.what());
    }
    for (const std::string& line : fields.refusals())
      log_->write("template: " + type + " on '" + o->name_ + "': " + line);
    for (const std::string& key : fields.unreadKeys())
      log_->write("template: " + type + " on '" + o->name_ + "' has no field '" + key + "'");
    o->components_.push_back(std::move(component));
  }
  for (const Json& child : d["children"].items()) {
    auto c = build(child);
    c->parent_ = o.get();
    c->sibling_index_ = o->children_.size();
    o->children_.push_back(std::move(c));
  }
  return o;
}

GameObject* World::instantiateJson(const Json& description, GameObject* parent) {
  std::unique_ptr<GameObject> tree = build(description);
  GameObject* ref = tree.get();
  if (parent) {
    parent->addChild(std::move(tree));
  } else {
    tree->sibling_index_ = roots_.size();
    roots_.push_back(std::move(tree));
    ref->setWorldRecursive(this);
    ref->updateActiveInHierarchy(true);
    adopt(*ref);
  }
  return ref;
}

GameObject* World::instantiate(std::string_view template_name, GameObject* parent) {
  const std::shared_ptr<const Json> t = templates_.get(template_name);
  if (!t) return nullptr;
  return instantiateJson(*t, parent);
}

bool World::loadScene(std::string_view scene_name) {
  const std::shared_ptr<const Json> scene = templates_.get(scene_name);
  if (!scene || !scene->find("roots")) {
    log_->write("scene: cannot load '" + std::string(scene_name) + "'");
    return false;
  }
  // Every field of every root is set before the first creation hook runs.
  std::vector<GameObject*> built;
  for (const Json& r : (*scene)["roots"].items()) {
    auto tree = build(r);
    tree->sibling_index_ = roots_.size();
    built.push_back(tree.get());
    roots_.push_back(std::move(tree));
    built.back()->setWorldRecursive(this);
    built.back()->updateActiveInHierarchy(true);
  }
  for (GameObject* o : built) adopt(*o);
  return true;
}

void World::adopt(GameObject& subtree) {
  // Register first, then run the creation hooks in tree order, so a creation hook that looks
  // for a sibling's component finds it with its fields set.
  moving_ = true;  // their start hooks run next frame
  std::vector<Component*> fresh;
  auto collect = [&](auto& self, GameObject& o) -> void {
    for (auto& c : o.components_) {
      if (c->registered_) continue;
      c->object_ = &o;
      if (!c->alive()) continue;  // added under a destroyed object: never registered
      c->registered_ = true;
      unsigned hooks = c->frameHooks();
      if (hooks & kTick) ticks_.push_back(c.get());
      if (hooks & kLateTick) late_ticks_.push_back(c.get());
      if (hooks & kAnimation) animations_.push_back(static_cast<AnimationPlayer*>(c.get()));
      if (hooks & kCollider) physics_.add(static_cast<BoxCollider*>(c.get()));
      queueStart(*c);
      fresh.push_back(c.get());
    }
    for (auto& child : o.children_) self(self, *child);
  };
  if (!subtree.alive()) return;
  collect(collect, subtree);
  for (Component* c : fresh) {
    if (c->created_ || !c->alive()) continue;
    c->created_ = true;
    guarded(*c, "creation", [c] { c->onCreate(); });
  }
}

GameObject* World::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_) {
    if (!r->alive() || r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    if (GameObject* o = r->find(path.substr(slash + 1))) return o;
  }
  if (slash != std::string_view::npos) return nullptr;
  // A bare name: anywhere in the tree, depth first.
  auto search = [&](auto& self, const GameObject& o) -> GameObject* {
    for (auto& c : o.children()) {
      if (!c->alive()) continue;
      if (c->name() == path) return c.get();
      if (GameObject* hit = self(self, *c)) return hit;
    }
    return nullptr;
  };
  for (auto& r : roots_)
    if (r->alive())
      if (GameObject* hit = search(search, *r)) return hit;
  return nullptr;
}

void World::destroy(GameObject& object) {
  if (!object.alive()) return;
  moving_ = true;
  object.markDead();
  destroyed_.push_back(&object);
}

size_t World::liveObjectCount() const {
  auto count = [](auto& self, const GameObject& o) -> size_t {
    if (!o.alive()) return 0;
    size_t n = 1;
    for (auto& c : o.children()) n += self(self, *c);
    return n;
  };
  size_t n = 0;
  for (auto& r : roots_) n += count(count, *r);
  return n;
}

// --- messages, routines, deferred calls -----------------------------------------------------

bool World::send(std::string_view target, std::string_view message, const MessageArg& arg) {
  GameObject* o = find(target);
  bool handled = false;
  if (o) {
    // Handlers may change the component list; walk a snapshot by index.
    std::vector<Component*> receivers;
    for (auto& c : o->components()) receivers.push_back(c.get());
    for (Component* c : receivers) {
      if (!c->alive()) continue;
      guarded(*c, "message", [&] { handled = c->receive(message, arg) || handled; });
    }
  }
  if (!handled) {
    log_->write("message '" + std::string(message) + "' to '" + std::string(target) +
                "': " + (o ? "no component receives it" : "no such object"));
  }
  return handled;
}

void World::startRoutine(Component& owner, Routine routine) {
  if (!routine.valid() || !owner.alive()) return;
  auto record = std::make_unique<RoutineRecord>();
  record->root.world = this;
  record->owner = owner.handle();
  record->routine = std::move(routine);
  record->routine.handle().promise().root = &record->root;
  record->root.leaf = record->routine.handle();
  RoutineRecord& ref = *record;
  routines_.push_back(std::move(record));
  resume(ref);  // runs at once up to its first suspension
}

void World::resume(RoutineRecord& record) {
  Routine::Handle leaf = record.root.leaf;
  record.root.leaf = {};
  record.root.until = {};
  leaf.resume();
  Routine::Handle top = record.routine.handle();
  if (top.done() && top.promise().error) {
    try {
      std::rethrow_exception(top.promise().error);
    } catch (const std::bad_alloc&) {
      if (Component* c = record.owner.get()) logHookFailure(*c, "routine", "out of memory");
      out_of_memory_ = true;
    } catch (const std::exception& e) {
      if (Component* c = record.owner.get()) logHookFailure(*c, "routine", e.what());
    } catch (...) {
      if (Component* c = record.owner.get()) logHookFailure(*c, "routine", "unknown error");
    }
    top.promise().error = nullptr;
  }
}

void World::invoke(Component& owner, std::string operation, double delay) {
  double due = clock_.time + (delay > 0.0 ? delay : 0.0);
  calls_.push_back({due, clock_.frame, ++call_order_, owner.handle(), std::move(operation)});
}

size_t World::routineCount() const {
  size_t n = 0;
  for (auto& r : routines_)
    if (!r->routine.done()) ++n;
  return n;
}

void World::queueStart(Component& c) {
  if (!c.registered_ || c.started_ || c.start_queued_ || !c.alive()) return;
  if (!c.object().activeInHierarchy()) return;
  c.start_queued_ = true;
  pending_start_.push_back(&c);
  moving_ = true;  // its start hook runs next frame
}

bool World::runnable(const RoutineRecord& record) {
  if (!record.owner) return false;
  // The suspended chain, innermost first: each frame whose code is a component's member.
  for (Routine::Handle h = record.root.leaf; h; h = h.promise().parent)
    if (h.promise().runs_on && !h.promise().runs_on->alive) return false;
  return true;
}

void World::logHookFailure(Component& c, const char* hook, const char* what) {
  log_->write(std::string("error: ") + hook + " hook of " + c.path() + " failed: " + what);
}

// --- the frame ----------------------------------------------------------------------------

// One frame, in the engine's fixed order. Platform events come first so the whole frame sees
// one pointer state and one state of every fetch; start hooks run before any tick; frame ticks
// (input among them) before routines; late ticks (the game's dispatcher) see everything the
// frame ticks and routines did; animations after the late ticks, so a clip started there shows
// its first pose this frame; destroyed objects are freed last, when no hook can still hold them.
void World::runFrame(Platform& platform) {
  if (quit_done_) return;
  // Hooks catch their own failures; this catches what fails between them and in the
  // platform's steps (events, drawing). The frame ends there, and a quit asked for before
  // still runs its hooks, so a failure that repeats every frame cannot keep the loop alive.
  try {
    runFrameSteps(platform);
  } catch (const std::bad_alloc&) {
    log_->write("error: out of memory in frame " + std::to_string(clock_.frame) +
                "; the rest of the frame was skipped");
    out_of_memory_ = true;
  }
  if (quit_requested_) runQuitHooks();
}

void World::runFrameSteps(Platform& platform) {
  platform_ = &platform;
  moving_ = false;
  // 1. Platform events, pointer phases, fetch progress.
  platform.pollEvents(*this);
  pointer_.beginFrame();
  if (fetch_) fetch_->advance();

  if (!paused_ && !quit_requested_) {
    // 2. Clock.
    double real = platform.realDelta(*this);
    ++clock_.frame;
    clock_.advance(real, first_frame_ || resumed_);
    first_frame_ = resumed_ = false;
    // 3. to 7.
    runStartHooks();
    runTicks(TickPass::Frame);
    runRoutinesAndCalls();
    runTicks(TickPass::Late);
    advanceAnimations();
  }
  // 8. Free what was destroyed this frame.
  freeDestroyed();
  // 9. Draw, present, wait for the next frame slot.
  platform.present(*this);
}

bool World::moving() const {
  if (moving_) return true;
  if (fetch_ && fetch_->inFlight() > 0) return true;
  if (pointer_.pressed() || pointer_.touchCount() > 0) return true;
  for (const auto& r : routines_)
    if (!r->routine.done() && r->owner) return true;
  for (const AnimationPlayer* a : animations_)
    if (a->activeAndAlive() && a->isPlaying()) return true;
  return false;
}

double World::secondsToNextCall() const {
  double next = std::numeric_limits<double>::infinity();
  for (const DeferredCall& c : calls_)
    if (c.owner) next = std::min(next, c.due - clock_.time);
  return next;
}

// Only components queued since the last start step are looked at: those created or first
// activated since. One deactivated meanwhile drops off; activating it queues it again.
void World::runStartHooks() {
  std::vector<Component*> snapshot;
  snapshot.swap(pending_start_);
  for (Component* c : snapshot) {
    c->start_queued_ = false;
    if (!c->alive() || c->started_ || !c->object().activeInHierarchy()) continue;
    c->started_ = true;
    guarded(*c, "start", [c] { c->onStart(); });
  }
}

void World::runTicks(TickPass pass) {
  const bool late = pass == TickPass::Late;
  // A copy: a tick may create or destroy components, which changes the lists.
  const std::vector<Component*> snapshot = late ? late_ticks_ : ticks_;
  for (Component* c : snapshot) {
    if (!c->started_ || !c->activeAndAlive()) continue;
    if (late) {
      guarded(*c, "late tick", [c] { c->lateTick(); });
    } else {
      guarded(*c, "frame tick", [c] { c->tick(); });
    }
  }
}

void World::runRoutinesAndCalls() {
  // Routines that suspended in an earlier frame, in the order they suspended.
  std::vector<RoutineRecord*> due;
  for (auto& r : routines_) {
    if (!r->routine.done() && r->root.leaf && r->root.suspended_frame < clock_.frame)
      due.push_back(r.get());
  }
  std::sort(due.begin(), due.end(), [](const RoutineRecord* a, const RoutineRecord* b) {
    return a->root.order < b->root.order;
  });
  for (RoutineRecord* r : due) {
    if (!runnable(*r)) continue;  // a component it belongs to is gone; freed below
    if (r->root.until) {
      bool ready = false;
      guarded(*r->owner.get(), "routine", [&] { ready = r->root.until(); });
      if (!ready) continue;
    }
    resume(*r);
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineRecord>& r) {
    return r->routine.done() || !runnable(*r);
  });

  // Deferred calls that are due, by due time and then request order.
  std::vector<DeferredCall> ready;
  std::erase_if(calls_, [&](DeferredCall& c) {
    if (!c.owner) return true;
    if (c.requested_frame < clock_.frame && c.due <= clock_.time + kTimeEpsilon) {
      ready.push_back(std::move(c));
      return true;
    }
    return false;
  });
  std::sort(ready.begin(), ready.end(), [](const DeferredCall& a, const DeferredCall& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (DeferredCall& c : ready) {
    Component* owner = c.owner.get();
    if (!owner) continue;
    bool known = false;
    guarded(*owner, "deferred call", [&] { known = owner->call(c.operation); });
    if (!known)
      log_->write("deferred call '" + c.operation + "' on " + owner->path() +
                  ": no such operation");
  }
}

void World::advanceAnimations() {
  const std::vector<AnimationPlayer*> snapshot = animations_;
  for (AnimationPlayer* a : snapshot) {
    if (!a->activeAndAlive()) continue;
    guarded(*a, "animation", [&] { a->advance(clock_.delta_time); });
  }
}

void World::freeDestroyed() {
  if (destroyed_.empty()) return;
  std::vector<GameObject*> batch;
  batch.swap(destroyed_);
  unregisterDead();

  for (GameObject* o : batch) {
    // Freed with a destroyed ancestor, if it has one.
    bool ancestor_dead = false;
    for (GameObject* p = o->parent(); p; p = p->parent())
      if (!p->alive()) ancestor_dead = true;
    if (ancestor_dead) continue;
    auto& siblings = o->parent() ? o->parent()->children_ : roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [o](auto& s) { return s.get() == o; });
    if (it == siblings.end()) continue;
    siblings.erase(it);  // frees the subtree
    for (size_t i = 0; i < siblings.size(); ++i) siblings[i]->sibling_index_ = i;
  }
}

void World::unregisterDead() {
  // Routines and calls of dead components go first; a routine's frame may hold a fetch.
  std::erase_if(routines_, [](const std::unique_ptr<RoutineRecord>& r) { return !runnable(*r); });
  std::erase_if(calls_, [](const DeferredCall& c) { return !c.owner; });
  auto dead = [](const Component* c) { return !c->alive(); };
  std::erase_if(ticks_, dead);
  std::erase_if(late_ticks_, dead);
  std::erase_if(pending_start_, dead);
  std::erase_if(animations_, dead);
  physics_.removeDead();
}

std::vector<Component*> World::liveComponents() const {
  std::vector<Component*> out;
  auto visit = [&](auto& self, const GameObject& o) -> void {
    if (!o.alive()) return;
    for (auto& c : o.components_)
      if (c->alive()) out.push_back(c.get());
    for (auto& child : o.children_) self(self, *child);
  };
  for (auto& r : roots_) visit(visit, *r);
  return out;
}

void World::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused)
    pointer_.cancelHeld();
  else
    resumed_ = true;
  // Over a snapshot: a hook may add or destroy anything; what it adds is not paused by it.
  for (Component* c : liveComponents()) {
    if (!c->alive()) continue;
    guarded(*c, "pause", [&] { c->onPause(paused); });
  }
}

void World::runQuitHooks() {
  if (quit_done_) return;
  quit_done_ = true;
  for (Component* c : liveComponents()) {
    if (!c->alive()) continue;
    guarded(*c, "quit", [c] { c->onQuit(); });
  }
}

void World::reclaimUnusedMemory() {
  if (platform_) platform_->reclaimMemory(*this);
  malloc_trim(0);
}

}  // namespace kaiwa
