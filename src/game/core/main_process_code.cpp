// MainProcessCode's life cycle: editor fields, the creation and start hooks, the registry of
// scene controllers, destroyAll, and the suspend and quit hooks.

#include "game/core/main_process_code.h"

#include "engine/anim/animation_player.h"
#include "engine/core/field_reader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/scene_controller.h"
#include "game/data/connection_code.h"
#include "game/data/data_code_component.h"
#include "game/input/input_code.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

namespace {

// Pairs an editor field's name with the string member it fills, so setFields can read every plain
// text field in one loop.
struct TextField {
  std::string_view field;
  std::string MainProcessCode::*value;
};

// The list and vector fields stay out of this table: a member pointer here must name a
// std::string, so textureFace is read on its own in setFields.
constexpr std::array<TextField, 5> kTextFields{{
    {"prefabLeftUIRawImage", &MainProcessCode::prefabLeftUIRawImage},
    {"prefabRightUIRawImage", &MainProcessCode::prefabRightUIRawImage},
    {"prefabLeftUIText", &MainProcessCode::prefabLeftUIText},
    {"prefabRightUIText", &MainProcessCode::prefabRightUIText},
    {"tapjoyActionId", &MainProcessCode::tapjoyActionId},
}};

// Names must match exactly, case included; a player with no clips gives false.
bool hasClip(const kaiwa::AnimationPlayer& player, std::string_view name) {
  for (const kaiwa::AnimationPlayer::Clip& clip : player.clips)
    if (clip.name == name) return true;
  return false;
}

}  // namespace

MainProcessCode::MainProcessCode() = default;
MainProcessCode::~MainProcessCode() = default;

// Must run before onCreate: createOverlays clones from the template names stored here, and a name
// left empty ends up as a start-up problem.
void MainProcessCode::setFields(const FieldReader& f) {
  for (const OverlayRow& row : overlayTable()) {
    OverlayState& state = overlay(row.id);
    f.read(row.prefab_field, state.prefab);
    if (row.kind != OverlayKind::TimedWait) continue;
    f.read(row.text_field, state.text);
    // The second field's name is built from the first: a text_field "waitText" would also read
    // "waitTextComplete". The std::string is needed because a string_view cannot be joined with +.
    f.read(std::string(row.text_field) + "Complete", state.text_complete);
  }
  for (const TextField& t : kTextFields) f.read(t.field, this->*t.value);
  f.read("textureFace", textureFace);
}

// The three lookup steps only collect what is missing, so a single run reports every gap at once.
// The decision to stop comes after all of them.
void MainProcessCode::onCreate() {
  kaiwa::Clock& clock = world().clock();
  clock.time_scale = 1.0f;
  clock.target_frame_rate = 60;
  clock.vsync_count = 0;
  fillRegistry();
  findCollaborators();
  createOverlays();
  if (!startup_problems_.empty()) {
    stopOnBrokenScene();
    // Leaving here keeps a broken scene from reading or rewriting the saved progress.
    return;
  }
  // Without a save between them the store commits load and save as one transaction, so a
  // first run never leaves "check" behind without the values.
  loadData();
  saveData();
}

// Looks up a component by path and turns it into a handle. A miss is recorded and gives a null
// handle instead of stopping, so the caller can go on to its next lookup.
template <class T>
kaiwa::Handle<T> MainProcessCode::require(std::string_view path) {
  // The template keyword is required because c's type depends on T; without it the compiler would
  // read the < as a comparison.
  if (T* c = world().findComponent<T>(path)) return c->template handle<T>();
  startup_problems_.push_back("no " + std::string(path));
  return {};
}

// Keeps scenes_ in step with sceneTable(): entry i belongs to row i. A missing controller
// therefore still takes its place as a null handle; skipping it would pair every later controller
// with the wrong row.
void MainProcessCode::fillRegistry() {
  connectionCode = require<ConnectionCode>(ConnectionCode::kPath);
  // Without this, a second run would append past the table's length, and the lookups by index
  // would read rows that do not exist.
  scenes_.clear();
  for (const SceneRow& row : sceneTable()) {
    scenes_.push_back(require<SceneController>(row.path));
    // Parsed now, so a screen that cannot load is found before anyone plays toward it.
    if (!world().templates().get(row.prefab))
      startup_problems_.push_back("no screen template '" + std::string(row.prefab) + "' for " +
                                  std::string(row.path));
  }
}

void MainProcessCode::findCollaborators() {
  soundCode = require<SoundCode>(SoundCode::kPath);
  inputCode = require<InputCode>("System/InputCode");
  dataCode = require<DataCodeComponent>(DataCodeComponent::kPath);
}

void MainProcessCode::stopOnBrokenScene() {
  for (const std::string& problem : startup_problems_)
    world().log().write("MainProcessCode: broken main scene: " + problem);
  world().log().write("MainProcessCode: the game cannot start without these " +
                      std::to_string(startup_problems_.size()) + " parts; it stops");
  world().quit();
}

// Clones each panel, sets its starting visibility and checks its children. A failed clone is
// recorded and the loop moves on, so one bad template does not hide problems in later rows.
void MainProcessCode::createOverlays() {
  for (const OverlayRow& row : overlayTable()) {
    OverlayState& state = overlay(row.id);
    // A panel that already has its clone keeps it, so running this again does not create
    // duplicates.
    if (!state.object) {
      kaiwa::GameObject* clone = state.prefab.empty() ? nullptr : world().instantiate(state.prefab);
      if (!clone) {
        startup_problems_.push_back("no overlay from " + std::string(row.prefab_field) + " '" +
                                    state.prefab + "'");
        continue;
      }
      state.object = clone->handle();
    }
    kaiwa::GameObject* panel = state.object.get();
    if (!panel) continue;
    panel->setActive(row.start == OverlayStart::Shown);
    for (std::string_view child : row.children) {
      if (!panel->find(child))
        startup_problems_.push_back(std::string(row.prefab_field) + " '" + state.prefab +
                                    "' has no child '" + std::string(child) + "'");
    }
  }
  // The fade runs every scene change; without its clips a change would never show.
  if (kaiwa::GameObject* fade_panel = objectFadeBase.get();
      fade_panel && fade_panel->find("anim")) {
    // A child without an animation player counts as lacking both clips and yields two entries.
    kaiwa::AnimationPlayer* fade = fadeAnimation();
    for (std::string_view clip : {"fade_out", "fade_in"}) {
      if (!fade || !hasClip(*fade, clip))
        startup_problems_.push_back("prefabFadeBase 'anim' has no animation clip '" +
                                    std::string(clip) + "'");
    }
  }
}

// Tests the problem list again, so no advert setup goes out for a scene that onCreate has already
// given up on.
void MainProcessCode::onStart() {
  if (!startupProblems().empty()) return;
  kaiwa::World& w = world();
  // The tunables still hold their built-in values here: the data file comes later.
  w.send("AdMobBannerCode", "init");
  if (data().IGNORE_BANNER == 0) w.send("AdMobBannerCode", "show");
  w.send("AdMobSmartBannerCode", "init", 0);
  w.send("AdMobSmartBannerCode", "init", 1);
  w.send("AdMobInterstitialCode", "init");
  w.send("AdBrixRmiOSCode", "init");
}

// Handles that have turned null are skipped. Memory is reclaimed last, once the controllers have
// let go of what they held.
void MainProcessCode::destroyAll() {
  for (const auto& scene : scenes_)
    if (SceneController* s = scene.get()) s->destroy();
  world().reclaimUnusedMemory();
}

// Only a suspend schedules reminders; a resume just writes its log line and leaves them as they
// are.
void MainProcessCode::onPause(bool pauseStatus) {
  // Before the first late tick the game is still starting: nothing to remind of yet.
  if (suspend_resume_key != kSuspendResumeReady) return;
  kaiwa::World& w = world();
  if (!pauseStatus) {
    w.log().write("=== RESUME ===");
    return;
  }
  w.log().write("=== SUSPEND ===");
  scheduleReminders();
}

// Cancelling first keeps repeated suspends from piling up: after three suspends there are three
// reminders scheduled, not nine.
void MainProcessCode::scheduleReminders() {
  kaiwa::World& w = world();
  const DataCode& d = data();
  w.send("SimpleAndroidNotificationsCode", "CancelAll");
  // An unset text does not skip its reminder; the message goes out with an empty string.
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_short", d.LOCAL_PUSH_SHORT.value_or(""));
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_midium",
         d.LOCAL_PUSH_MIDIUM.value_or(""));
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_long", d.LOCAL_PUSH_LONG.value_or(""));
}

void MainProcessCode::onQuit() {
  // Stands before the guard so that it also runs when the game quits ahead of its first late tick.
  adgRectangleCode.onQuit();
  // On a desktop, closing the window is how a player leaves: the reminders a suspend would
  // schedule are scheduled here too, under the same guard.
  if (suspend_resume_key != kSuspendResumeReady) return;
  world().log().write("=== QUIT ===");
  scheduleReminders();
}

// The result says whether the message name is known, not whether it took effect: a wrong argument
// type is logged and still returns true.
bool MainProcessCode::receive(std::string_view message, const MessageArg& arg) {
  if (message != "setInterstitialClosed") return false;
  // get_if gives null for another type, where std::get would throw.
  if (const bool* flag = std::get_if<bool>(&arg)) {
    setInterstitialClosed(*flag);
  } else {
    world().log().write("MainProcessCode: setInterstitialClosed needs a bool; ignored");
  }
  return true;
}

bool MainProcessCode::call(std::string_view operation) {
  if (operation != "invokeShowTrap") return false;
  invokeShowTrap();
  return true;
}

void MainProcessCode::playClickSound() {
  if (SoundCode* s = soundCode.get()) s->playSE(0, true);
}

// Tries the stored handle, then a fresh lookup by path, then a built-in copy, so callers always
// get a usable reference. The lookup is repeated while the handle is null, so a component that
// appears later takes over from the copy; values written to the copy do not move across.
DataCode& MainProcessCode::data() {
  if (DataCodeComponent* d = dataCode.get()) return d->data();
  if (auto* d = world().findComponent<DataCodeComponent>(DataCodeComponent::kPath)) {
    dataCode = d->handle<DataCodeComponent>();
    return d->data();
  }
  // The copy is made once and kept, which also limits the log line to one.
  if (!fallback_data_) {
    world().log().write("MainProcessCode: no " + std::string(DataCodeComponent::kPath) +
                        "; the built-in tunables stand");
    fallback_data_ = std::make_unique<DataCode>(&world().log());
  }
  return *fallback_data_;
}

// Relies on scenes_ and sceneTable() sharing their order. Bounding the loop by scenes_ makes it
// return null before the registry is filled. A known state whose controller is gone gives null
// too.
SceneController* MainProcessCode::sceneFor(int32_t state) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (sceneTable()[i].state == state) return scenes_[i].get();
  return nullptr;
}

SceneController* MainProcessCode::questionOwner() const {
  for (const auto& scene : scenes_)
    if (SceneController* s = scene.get(); s && s->question()) return s;
  return nullptr;
}

Question& MainProcessCode::question() {
  SceneController* owner = questionOwner();
  return owner ? *owner->question() : fallback_question_;
}

// The handle is tested before it is dereferenced, because the row's screen function takes a
// reference and cannot receive a missing controller.
kaiwa::GameObject* MainProcessCode::sceneScreen(int32_t state) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (sceneTable()[i].state == state)
      return scenes_[i] ? sceneTable()[i].screen(*scenes_[i]) : nullptr;
  return nullptr;
}

// Reads only the static table, so it answers even before the registry is filled or when the
// controller is missing.
const MainProcessCode::SceneRow* MainProcessCode::sceneRowFor(int32_t state) {
  for (const SceneRow& row : sceneTable())
    if (row.state == state) return &row;
  return nullptr;
}

// Matches by address, not by type or state; a null handle cannot equal a reference's address, so
// lost controllers are passed over.
const MainProcessCode::SceneRow* MainProcessCode::sceneRowOf(
    const SceneController& controller) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].get() == &controller) return &sceneTable()[i];
  return nullptr;
}

// Looked up afresh on each call, with null passed along from whichever link is missing: panel,
// "anim" child or player.
kaiwa::AnimationPlayer* MainProcessCode::fadeAnimation() const {
  kaiwa::GameObject* fade = objectFadeBase.get();
  kaiwa::GameObject* anim = fade ? fade->find("anim") : nullptr;
  return anim ? anim->getComponent<kaiwa::AnimationPlayer>() : nullptr;
}

// The static empty string outlives the call, so returning a reference to it is valid. With 32
// entries, 0 to 31 pick a picture, while -1 and 32 give the empty one.
const std::string& MainProcessCode::faceTexture(int32_t face) const {
  static const std::string none;
  if (face < 0 || static_cast<size_t>(face) >= textureFace.size()) return none;
  return textureFace[static_cast<size_t>(face)];
}

}  // namespace kaiwa::game
