#pragma once
// The world owns the scene's root objects and runs the frame. Everything a component needs
// from the platform reaches it through the world (clock, pointer, physics, store, fetch,
// services, log, random), so tests can build as many independent worlds as they like.

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/templates.h"
#include "engine/input/pointer.h"
#include "engine/physics/physics.h"
#include "engine/services/services.h"

namespace kaiwa {

class AnimationPlayer;
class FetchService;
class Log;
class PreferenceStore;
class Settings;
class World;

// What the world needs of a back end, once per frame.
class Platform {
 public:
  virtual ~Platform() = default;
  // Feeds raw pointer events, window and suspend events, quit requests.
  virtual void pollEvents(World& world) = 0;
  // Real seconds since the previous frame (the headless back end answers its fixed delta).
  virtual double realDelta(World& world) = 0;
  // Draws, presents and waits for the next frame slot.
  virtual void present(World& world) = 0;
  // Drops cached textures, rendered texts and sounds that nothing uses.
  virtual void reclaimMemory(World&) {}
};

struct WorldSetup {
  Log* log = nullptr;                           // required
  const ComponentRegistry* registry = nullptr;  // required
  std::string resource_root;                    // content/Resources
  Services services;
  PreferenceStore* store = nullptr;
  FetchService* fetch = nullptr;
  const Settings* settings = nullptr;  // empty settings when null
  uint64_t seed = 0;
  Vec2 screen_size{450.0f, 800.0f};
};

class World {
 public:
  explicit World(WorldSetup setup);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- platform pieces
  Log& log() const { return *log_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  PointerDevice& pointer() { return pointer_; }
  Physics& physics() { return physics_; }
  TemplateLibrary& templates() { return templates_; }
  const Services& services() const { return services_; }
  PreferenceStore& store() const;
  FetchService& fetch() const;
  const Settings& settings() const;
  bool hasStore() const { return store_ != nullptr; }
  bool hasFetch() const { return fetch_ != nullptr; }
  Vec2 screenSize() const { return screen_size_; }
  void setScreenSize(Vec2 size) { screen_size_ = size; }

  // Random whole number in [min, max] (both included), and a float in [0, 1).
  int randomRange(int min, int max);
  float randomValue();
  std::mt19937_64& random() { return random_; }

  // --- objects
  GameObject& createRoot(std::string name);
  // Clones a template from the resource folder; under `parent`, or as a root when null.
  GameObject* instantiate(std::string_view template_name, GameObject* parent = nullptr);
  // Builds an object tree from its description (the template format).
  GameObject* instantiateJson(const Json& description, GameObject* parent = nullptr);
  // Loads a scene ("Scenes/Main"): every root of it, all fields set before any creation hook.
  bool loadScene(std::string_view scene_name);
  // "System/MainProcessCode", or a bare name searched among the roots and then the whole tree.
  GameObject* find(std::string_view path) const;
  template <class T>
  T* findComponent(std::string_view path) const {
    GameObject* o = find(path);
    return o ? o->getComponent<T>() : nullptr;
  }
  void destroy(GameObject& object);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  size_t liveObjectCount() const;

  // --- messages and routines
  // Delivers to every live component of the target that handles `message`, synchronously.
  // Returns false, after one log line, when nobody received it.
  bool send(std::string_view target, std::string_view message, const MessageArg& arg = {});
  void startRoutine(Component& owner, Routine routine);
  void invoke(Component& owner, std::string operation, double delay);
  size_t routineCount() const;

  // --- the frame
  void runFrame(Platform& platform);
  // Suspend (true) or resume (false): pause hooks run at once; nothing ticks while suspended.
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // Ends the loop after this frame; quit hooks run once.
  void quit() { quit_requested_ = true; }
  bool running() const { return !quit_done_; }
  void reclaimUnusedMemory();

  // --- stillness: lets a back end wait for input instead of drawing identical frames
  // Called by a component whose tick changed something, or counted time towards a change
  // (a bar filling, a glide, a countdown); the mark lasts until the next frame begins.
  void markMoving() { moving_ = true; }
  // Whether the next frame can differ from the last one without any outside event: the
  // last frame was marked moving, made or destroyed objects or queued a start hook, or an
  // animation plays, a routine waits, a fetch is in flight or the pointer is down.
  bool moving() const;
  // Game seconds until the next deferred call is due; infinity when none waits.
  double secondsToNextCall() const;

  // --- scheduling
  // Puts a registered component that has not started on the list of start hooks to run at
  // the next start step; only an active one is queued (activation queues the others).
  void queueStart(Component& c);
  unsigned long long nextRoutineOrder() { return ++routine_order_; }
  // Runs `f` as hook `hook` of `c`, logging instead of letting a failure out.
  template <class F>
  void guarded(Component& c, const char* hook, F&& f);

  // --- allocation failures
  // An allocation that failed anywhere under the frame (a hook, a routine, the platform's
  // drawing) is caught there and logged, and the frame goes on or ends early; this says
  // whether one did since the last call, and forgets it. The game answers with its error
  // popup: what was being built may be half made.
  bool takeOutOfMemory() { return std::exchange(out_of_memory_, false); }
  // Counted as if the frame had run out of memory (tests, and code that catches its own).
  void noteOutOfMemory() { out_of_memory_ = true; }

 private:
  friend class GameObject;
  struct RoutineRecord {
    RoutineRoot root;
    Routine routine;
    Handle<Component> owner;
  };
  struct DeferredCall {
    double due;
    long long requested_frame;
    unsigned long long order;
    Handle<Component> owner;
    std::string operation;
  };

  void adopt(GameObject& object);  // registers a new subtree's components
  // Drops every destroyed component from every list that holds one; the only place that
  // does, and it runs just before destroyed objects are freed.
  void unregisterDead();
  // Every live component, in tree order: what the pause and quit walks visit.
  std::vector<Component*> liveComponents() const;
  // False once the routine's owner, or a component whose code it runs, is destroyed.
  static bool runnable(const RoutineRecord& record);
  void runCreationHooks(GameObject& object);
  std::unique_ptr<GameObject> build(const Json& description);
  void runStartHooks();
  // The two tick passes of a frame: before the routines and deferred calls, and after them.
  enum class TickPass : uint8_t { Frame, Late };
  void runTicks(TickPass pass);
  void runRoutinesAndCalls();
  void resume(RoutineRecord& record);
  void advanceAnimations();
  void freeDestroyed();
  void runQuitHooks();
  void runFrameSteps(Platform& platform);
  void logHookFailure(Component& c, const char* hook, const char* what);

  Log* log_;
  const ComponentRegistry* registry_;
  TemplateLibrary templates_;
  Services services_;
  PreferenceStore* store_;
  FetchService* fetch_;
  const Settings* settings_;
  std::mt19937_64 random_;
  Vec2 screen_size_;

  Clock clock_;
  PointerDevice pointer_;
  Physics physics_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> ticks_;
  std::vector<Component*> late_ticks_;
  std::vector<Component*> pending_start_;
  std::vector<AnimationPlayer*> animations_;
  std::vector<GameObject*> destroyed_;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  std::vector<DeferredCall> calls_;
  bool out_of_memory_ = false;
  unsigned long long routine_order_ = 0;
  unsigned long long call_order_ = 0;
  Platform* platform_ = nullptr;
  bool first_frame_ = true;
  bool resumed_ = false;
  bool paused_ = false;
  bool quit_requested_ = false;
  bool quit_done_ = false;
  bool tearing_down_ = false;
  bool moving_ = false;
};

template <class F>
void World::guarded(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::bad_alloc&) {
    logHookFailure(c, hook, "out of memory");
    out_of_memory_ = true;
  } catch (const std::exception& e) {
    logHookFailure(c, hook, e.what());
  } catch (...) {
    logHookFailure(c, hook, "unknown error");
  }
}

}  // namespace kaiwa
