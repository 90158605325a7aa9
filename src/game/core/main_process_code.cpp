// MainProcessCode's life cycle: editor fields, the creation and start hooks, the registry of
// scene controllers, destroyAll, and the suspend and quit hooks.

#include "game/core/main_process_code.h"

#include "engine/anim/animation_player.h"
#include "engine/core/field_reader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/data/connection_code.h"
#include "game/data/data_code_component.h"
#include "game/input/input_code.h"
#include "game/scenes/ending_code.h"
#include "game/scenes/gameover_code.h"
#include "game/scenes/intro_code.h"
#include "game/scenes/play_code.h"
#include "game/scenes/resource_code.h"
#include "game/scenes/stage_code.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

namespace {

struct OverlayTemplate {
  std::string_view field;
  std::string MainProcessCode::*prefab;
  kaiwa::Handle<kaiwa::GameObject> MainProcessCode::*object;
};

// In the order the creation hook clones them; the fade panel alone stays active.
constexpr std::array<OverlayTemplate, 17> kOverlayTemplates{{
    {"prefabFadeBase", &MainProcessCode::prefabFadeBase, &MainProcessCode::objectFadeBase},
    {"prefabTrapCenterBase", &MainProcessCode::prefabTrapCenterBase,
     &MainProcessCode::objectTrapCenterBase},
    {"prefabNetworkBase", &MainProcessCode::prefabNetworkBase, &MainProcessCode::objectNetworkBase},
    {"prefabConfigBase", &MainProcessCode::prefabConfigBase, &MainProcessCode::objectConfigBase},
    {"prefabReviewCheckBase", &MainProcessCode::prefabReviewCheckBase,
     &MainProcessCode::objectReviewCheckBase},
    {"prefabPlayWaitBase", &MainProcessCode::prefabPlayWaitBase,
     &MainProcessCode::objectPlayWaitBase},
    {"prefabHintCheckBase", &MainProcessCode::prefabHintCheckBase,
     &MainProcessCode::objectHintCheckBase},
    {"prefabHintWait0Base", &MainProcessCode::prefabHintWait0Base,
     &MainProcessCode::objectHintWait0Base},
    {"prefabHintWait1Base", &MainProcessCode::prefabHintWait1Base,
     &MainProcessCode::objectHintWait1Base},
    {"prefabHintWait2Base", &MainProcessCode::prefabHintWait2Base,
     &MainProcessCode::objectHintWait2Base},
    {"prefabHintWait3Base", &MainProcessCode::prefabHintWait3Base,
     &MainProcessCode::objectHintWait3Base},
    {"prefabHintBase", &MainProcessCode::prefabHintBase, &MainProcessCode::objectHintBase},
    {"prefabAnswerSelectBase", &MainProcessCode::prefabAnswerSelectBase,
     &MainProcessCode::objectAnswerSelectBase},
    {"prefabAnswerCheckBase", &MainProcessCode::prefabAnswerCheckBase,
     &MainProcessCode::objectAnswerCheckBase},
    {"prefabSuccessBase", &MainProcessCode::prefabSuccessBase, &MainProcessCode::objectSuccessBase},
    {"prefabMissBase", &MainProcessCode::prefabMissBase, &MainProcessCode::objectMissBase},
    {"prefabNextBase", &MainProcessCode::prefabNextBase, &MainProcessCode::objectNextBase},
}};

struct TextField {
  std::string_view field;
  std::string MainProcessCode::*value;
};

constexpr std::array<TextField, 11> kTextFields{{
    {"prefabLeftUIRawImage", &MainProcessCode::prefabLeftUIRawImage},
    {"prefabRightUIRawImage", &MainProcessCode::prefabRightUIRawImage},
    {"prefabLeftUIText", &MainProcessCode::prefabLeftUIText},
    {"prefabRightUIText", &MainProcessCode::prefabRightUIText},
    {"textPlayWait", &MainProcessCode::textPlayWait},
    {"textPlayWaitComplete", &MainProcessCode::textPlayWaitComplete},
    {"textHintWait0", &MainProcessCode::textHintWait0},
    {"textHintWait0Complete", &MainProcessCode::textHintWait0Complete},
    {"textHintWait2", &MainProcessCode::textHintWait2},
    {"textHintWait2Complete", &MainProcessCode::textHintWait2Complete},
    {"tapjoyActionId", &MainProcessCode::tapjoyActionId},
}};

// The scene states in registry order, and where each controller lives.
constexpr std::array<int32_t, 6> kSceneStates{
    MainProcessCode::STATE_RESOURCE, MainProcessCode::STATE_INTRO,
    MainProcessCode::STATE_STAGE,    MainProcessCode::STATE_PLAY,
    MainProcessCode::STATE_ENDING,   MainProcessCode::STATE_GAMEOVER};

template <class T>
kaiwa::Handle<T> findController(kaiwa::World& world, std::string_view path) {
  T* c = world.findComponent<T>(path);
  if (!c) {
    world.log().write("MainProcessCode: no " + std::string(path));
    return {};
  }
  return c->template handle<T>();
}

}  // namespace

MainProcessCode::MainProcessCode() = default;
MainProcessCode::~MainProcessCode() = default;

void MainProcessCode::setFields(const FieldReader& f) {
  for (const OverlayTemplate& t : kOverlayTemplates) f.read(t.field, this->*t.prefab);
  for (const TextField& t : kTextFields) f.read(t.field, this->*t.value);
  f.read("textureFace", textureFace);
}

void MainProcessCode::onCreate() {
  kaiwa::Clock& clock = world().clock();
  clock.time_scale = 1.0f;
  clock.target_frame_rate = 60;
  clock.vsync_count = 0;
  fillRegistry();
  createOverlays();
  // Without a save between them the store commits load and save as one transaction, so a
  // first run never leaves "check" behind without the values.
  loadData();
  saveData();
}

void MainProcessCode::fillRegistry() {
  kaiwa::World& w = world();
  connectionCode = findController<ConnectionCode>(w, ConnectionCode::kPath);
  resourceCode = findController<ResourceCode>(w, ResourceCode::kPath);
  introCode = findController<IntroCode>(w, IntroCode::kPath);
  stageCode = findController<StageCode>(w, StageCode::kPath);
  playCode = findController<PlayCode>(w, PlayCode::kPath);
  endingCode = findController<EndingCode>(w, EndingCode::kPath);
  gameoverCode = findController<GameoverCode>(w, GameoverCode::kPath);
  scenes_ = {resourceCode.as<SceneController>(), introCode.as<SceneController>(),
             stageCode.as<SceneController>(),    playCode.as<SceneController>(),
             endingCode.as<SceneController>(),   gameoverCode.as<SceneController>()};
}

void MainProcessCode::createOverlays() {
  for (const OverlayTemplate& t : kOverlayTemplates) {
    kaiwa::Handle<kaiwa::GameObject>& instance = this->*t.object;
    if (!instance) {
      const std::string& prefab = this->*t.prefab;
      kaiwa::GameObject* clone = prefab.empty() ? nullptr : world().instantiate(prefab);
      if (clone) {
        instance = clone->handle();
      } else {
        world().log().write("MainProcessCode: no overlay from " + std::string(t.field) + " '" +
                            prefab + "'");
        continue;
      }
    }
    if (t.object != &MainProcessCode::objectFadeBase) instance->setActive(false);
  }
}

void MainProcessCode::findCollaborators() {
  kaiwa::World& w = world();
  if (auto* s = w.findComponent<SoundCode>(SoundCode::kPath))
    soundCode = s->handle<SoundCode>();
  else
    w.log().write("MainProcessCode: no " + std::string(SoundCode::kPath));
  if (auto* i = w.findComponent<InputCode>("System/InputCode"))
    inputCode = i->handle<InputCode>();
  else
    w.log().write("MainProcessCode: no System/InputCode");
  if (auto* d = w.findComponent<DataCodeComponent>(DataCodeComponent::kPath))
    dataCode = d->handle<DataCodeComponent>();
}

void MainProcessCode::onStart() {
  findCollaborators();
  kaiwa::World& w = world();
  // The tunables still hold their built-in values here: the data file comes later.
  w.send("AdMobBannerCode", "init");
  if (data().IGNORE_BANNER == 0) w.send("AdMobBannerCode", "show");
  w.send("AdMobSmartBannerCode", "init", 0);
  w.send("AdMobSmartBannerCode", "init", 1);
  w.send("AdMobInterstitialCode", "init");
  w.send("AdBrixRmiOSCode", "init");
}

void MainProcessCode::destroyAll() {
  for (const auto& scene : scenes_)
    if (SceneController* s = scene.get()) s->destroy();
  world().reclaimUnusedMemory();
}

void MainProcessCode::onPause(bool pauseStatus) {
  // Before the first late tick the game is still starting: nothing to remind of yet.
  if (suspend_resume_key != kSuspendResumeReady) return;
  kaiwa::World& w = world();
  if (!pauseStatus) {
    w.log().write("=== RESUME ===");
    return;
  }
  w.log().write("=== SUSPEND ===");
  const DataCode& d = data();
  w.send("SimpleAndroidNotificationsCode", "CancelAll");
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_short", d.LOCAL_PUSH_SHORT.value_or(""));
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_midium",
         d.LOCAL_PUSH_MIDIUM.value_or(""));
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_long", d.LOCAL_PUSH_LONG.value_or(""));
}

void MainProcessCode::onQuit() {
  adgRectangleCode.onQuit();
}

bool MainProcessCode::receive(std::string_view message, const MessageArg& arg) {
  if (message != "setInterstitialClosed") return false;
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

DataCode& MainProcessCode::data() {
  if (DataCodeComponent* d = dataCode.get()) return d->data();
  if (auto* d = world().findComponent<DataCodeComponent>(DataCodeComponent::kPath)) {
    dataCode = d->handle<DataCodeComponent>();
    return d->data();
  }
  if (!fallback_data_) {
    world().log().write("MainProcessCode: no " + std::string(DataCodeComponent::kPath) +
                        "; the built-in tunables stand");
    fallback_data_ = std::make_unique<DataCode>(&world().log());
  }
  return *fallback_data_;
}

SceneController* MainProcessCode::sceneFor(int32_t state) const {
  for (size_t i = 0; i < kSceneStates.size(); ++i)
    if (kSceneStates[i] == state) return scenes_[i].get();
  return nullptr;
}

kaiwa::AnimationPlayer* MainProcessCode::fadeAnimation() const {
  kaiwa::GameObject* fade = objectFadeBase.get();
  kaiwa::GameObject* anim = fade ? fade->find("anim") : nullptr;
  return anim ? anim->getComponent<kaiwa::AnimationPlayer>() : nullptr;
}

const std::string& MainProcessCode::faceTexture(int32_t face) const {
  static const std::string none;
  if (face < 0 || static_cast<size_t>(face) >= textureFace.size()) return none;
  return textureFace[static_cast<size_t>(face)];
}

}  // namespace kaiwa::game
