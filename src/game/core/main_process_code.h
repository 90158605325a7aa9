#pragma once
// The central controller on "System/MainProcessCode". It holds the game-wide state, creates the
// seventeen overlay panels once, restores and saves the progress, and drives the whole game from
// its late tick: a pending scene change, else the dispatcher pause, else the centre popup, else
// the topmost open overlay, else the running scene's `process`.
//
// Overlays and scenes are rows of two tables: `overlayTable()` (overlay_table.cpp: template
// field, open flag, dispatcher priority, kind, popup calls, checks) and `sceneTable()`
// (scenes/scene_table.cpp: state, name, controller path, screen template, where the running
// screen is kept). Everything that walks overlays or
// scenes reads the rows; an overlay's state sits in `overlays_`, and the names the rest of the
// game uses (`config_flag`, `objectConfigBase`, `play_wait_timer`, ...) are views of it.
//
// The definitions follow the subsystems: hooks and start-up (main_process_code.cpp), the
// dispatcher (dispatcher.cpp), scene changes (scene_change.cpp), the animation operations
// (animation_operations.cpp), the generic overlay open and close (overlay_panels.cpp), saved
// progress (saved_progress.cpp), the input queries (input_queries.cpp), and the overlays' show
// and hide operations under overlays/.
//
// Collaborators are found by path in the creation hook and kept as handles. A main scene that
// lacks one, or an overlay template or a child the code needs, is reported in one log line per
// missing part and the game stops before its first frame (`startupProblems`); every use still
// tolerates a handle that has turned null.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/bridges/adg_rectangle_code.h"
#include "game/core/question.h"
#include "game/data/data_tables.h"

namespace kaiwa {
class AnimationPlayer;
class GameObject;
}  // namespace kaiwa

namespace kaiwa::game {

class ConnectionCode;
class DataCodeComponent;
class InputCode;
class SceneController;
class SoundCode;

class MainProcessCode : public kaiwa::Component {
 public:
  static constexpr std::string_view kPath = "System/MainProcessCode";

  static constexpr int32_t STATE_NULL = 0;
  static constexpr int32_t STATE_RESOURCE = 1000;
  static constexpr int32_t STATE_INTRO = 2000;
  static constexpr int32_t STATE_STAGE = 3000;
  static constexpr int32_t STATE_PLAY = 4000;
  static constexpr int32_t STATE_ENDING = 5000;
  static constexpr int32_t STATE_GAMEOVER = 6000;
  static constexpr float CHANGE_STATE_TIMER_SPEED = 0.5f;
  static constexpr bool DEBUG_RESET_SAVE = false;
  static constexpr bool DEBUG_IGNORE_SAVE = false;

  // `suspend_resume_key` holds this from the first late tick on.
  static constexpr int32_t kSuspendResumeReady = 123456;
  static constexpr int32_t kStageCount = 8;
  static constexpr int32_t kSubParamCount = 8;
  static constexpr int32_t kAnswerSlots = Question::kSlots;

  // The seventeen overlay panels, in the order the creation hook clones them. Each has one row
  // in `overlayTable()` (overlay_table.cpp) and its state in `overlays_`.
  enum class Overlay : uint8_t {
    Fade,
    TrapCenter,
    Network,
    Config,
    ReviewCheck,
    PlayWait,
    HintCheck,
    HintWait0,
    HintWait1,
    HintWait2,
    HintWait3,
    Hint,
    AnswerSelect,
    AnswerCheck,
    Success,
    Miss,
    Next,
  };
  static constexpr size_t kOverlayCount = 17;
  static constexpr size_t kServedOverlayCount = 15;  // all but the fade and the centre popup
  // How the dispatcher serves an open panel: its checks at once (plain), once its bar has filled
  // (timed wait), or once its OK has come up a second after opening (result).
  enum class OverlayKind : uint8_t { Plain, TimedWait, Result };
  // Which trap popup calls the generic open and close make: both, only the close (the result
  // panels open their popup with their second step), or none.
  enum class OverlayTrap : uint8_t { OpenAndClose, CloseOnly, None };
  // Whether the creation hook leaves the panel shown (the fade) or hides it.
  enum class OverlayStart : uint8_t { Hidden, Shown };

  struct OverlayRow {
    Overlay id;
    std::string_view prefab_field;  // editor field naming the template: "prefabConfigBase"
    std::string_view flag_name;     // the open flag's name ("config_flag"); empty if not served
    int priority;                   // dispatcher priority, 1 first; 0: not served by the loop
    OverlayKind kind;
    OverlayTrap trap;
    OverlayStart start;
    // The checks and effects of an open panel; for a timed wait or a result panel, those run
    // once it is ready.
    void (MainProcessCode::*serve)();
    // The children the code and the player need in the panel's template; a clone without one
    // is a broken main scene.
    std::span<const std::string_view> children;
    // Timed waits only: the editor field of the waiting text (its completion text is the same
    // name plus "Complete"), the fill rate per second, and whether a full bar opens a popup.
    std::string_view text_field = {};
    float rate = 0.0f;
    bool trap_when_full = false;
  };
  static const std::array<OverlayRow, kOverlayCount>& overlayTable();
  static const OverlayRow& overlayRow(Overlay id);
  // The served rows, highest priority first.
  static const std::array<const OverlayRow*, kServedOverlayCount>& overlaysByPriority();

  // What one overlay holds at run time.
  struct OverlayState {
    std::string prefab;
    std::string text;           // timed waits: shown while filling
    std::string text_complete;  // timed waits: shown once full
    kaiwa::Handle<kaiwa::GameObject> object;
    bool open = false;
    float timer = 0.0f;  // timed waits: progress 0 to 1; result panels: seconds in step 0
    int32_t step = 0;    // result panels: 0 until the OK shows, then 1
  };

  // The scene controllers: the state each runs in, its name in logs and bot reports, where the
  // controller sits, what it clones, and where the controller keeps the clone.
  struct SceneRow {
    int32_t state;
    std::string_view name;  // "play"
    std::string_view path;
    std::string_view prefab;
    // The running clone of the controller's screen, or null; null as well for a controller of
    // another type than the row's.
    kaiwa::GameObject* (*screen)(const SceneController& controller);
  };
  static std::span<const SceneRow> sceneTable();
  // The row of `state`, or null for a state no scene runs in.
  static const SceneRow* sceneRowFor(int32_t state);

  MainProcessCode();
  ~MainProcessCode() override;

  // --- engine hooks
  void setFields(const FieldReader& f) override;
  void onCreate() override;
  void onStart() override;
  void lateTick() override;
  void onPause(bool pauseStatus) override;
  void onQuit() override;
  // Cancels every reminder and schedules the three again (suspend and quit).
  void scheduleReminders();
  bool receive(std::string_view message, const MessageArg& arg) override;
  bool call(std::string_view operation) override;
  unsigned frameHooks() const override { return kLateTick; }

  void destroyAll();
  // What the main scene lacked at creation (controllers, collaborators, overlay templates and
  // their children, the fade's clips), one entry each; the game logs each and stops at once
  // rather than limping on with a screen that cannot be left.
  const std::vector<std::string>& startupProblems() const { return startup_problems_; }

  // --- an allocation failure under the frame (memory_failure.cpp)
  // Drops the running scene and every panel and shows the loading scene's error popup, whose
  // button quits; a second failure while that popup shows ends the run at once.
  void answerOutOfMemory();

  // --- scene changes
  void setChangeState(int32_t state, int32_t type);
  bool updateChangeState();

  // --- input queries
  bool checkInput(int32_t code);
  bool checkInputNotChangeNull(int32_t code) const;
  bool checkDownInput(int32_t code);
  int32_t checkCellInput() const;
  int32_t checkUIButtonInput();

  // --- animations
  void setAnimation(kaiwa::AnimationPlayer* anim, std::string_view anim_str);
  void setAnimationWithSpeed(kaiwa::AnimationPlayer* anim, std::string_view anim_str, float speed);
  void stopAnimation(kaiwa::AnimationPlayer* anim, std::string_view anim_str);
  bool checkIsPlayAnimation(const kaiwa::AnimationPlayer* anim, std::string_view anim_str) const;
  void enabledAnimation(kaiwa::AnimationPlayer* anim, std::string_view anim_str, bool flag);

  // --- saved progress
  void loadData();
  bool saveData();
  // Two circles overlap: their centres are closer than the sum of their radii.
  static bool hitCheck(float ax, float ay, float ar, float bx, float by, float br) {
    return std::hypot(bx - ax, by - ay) < ar + br;
  }

  // --- the overlays' generic open and close; the show and hide operations below wrap them
  // Sets the open flag, starts a timed or result panel afresh, shows the panel and opens a
  // popup as its row says.
  void openOverlay(Overlay id);
  // Clears the open flag, hides the panel and closes the popup as its row says.
  void closeOverlay(Overlay id);
  OverlayState& overlay(Overlay id) { return overlays_[static_cast<size_t>(id)]; }
  const OverlayState& overlay(Overlay id) const { return overlays_[static_cast<size_t>(id)]; }

  // --- trap popups and interstitial pacing
  void showTrap();
  // The centre popup's delay: TRAP_TIME, held within 0 .. kLongestTrapDelay seconds (the first
  // time it is held writes one log line).
  float trapDelay();
  static constexpr float kLongestTrapDelay = 3.0f;
  void invokeShowTrap();
  void hideTrap();
  void setInterstitialClosed(bool flag);
  void reloadInterstitial();
  // A fresh start value of `trap_count`: a whole number from 0 to `TRAP_CENTER_COUNT_RAND`, or
  // 0 when the tunable is negative (a negative count would put off the centre popup).
  void drawTrapCount();

  // --- settings, network notice, review, share
  void showConfig();
  void hideConfig();
  void updateConfig();

  // --- hint flow
  void showReviewCheck();
  void hideReviewCheck();
  void showHintCheck();
  void hideHintCheck();
  void showPlayWait();
  void hidePlayWait();
  void showHintWait0();
  void hideHintWait0();
  void showHintWait1();
  void hideHintWait1();
  void showHintWait2();
  void hideHintWait2();
  void showHintWait3();
  void hideHintWait3();
  void showHint();
  void hideHint();

  // --- answer flow
  void showAnswerSelect();
  void hideAnswerSelect();
  void showAnswerCheck();
  void hideAnswerCheck();
  void showSuccess();
  void hideSuccess();
  void showMiss();
  void hideMiss();
  void showNext();
  void hideNext();

  void showNetwork();
  void hideNetwork();
  void reviewCall();
  void shareCall(const std::string& str, const std::string& texture_str);
  void sendAnalytics(int32_t event);
  bool checkNetwork() const;

  void setSubParams(int32_t index, int32_t param);
  int32_t getSubParams(int32_t index) const;
  void resetSubParams();

  bool sendTapjoyEngagement();
  void createTapjoyPlacement();
  void loadTapjoyPlacementRequestConnect();
  void showTapjoyPlacementRequestConnect();

  // --- helpers for the other controllers
  // The click sound: effect 0 on the counted channels.
  void playClickSound();
  // Plays the verdict stamp of the success or miss panel and its sound effect.
  void stampVerdict(kaiwa::GameObject* panel, int32_t sound);
  // The tunables; a built-in copy with a log line when "System/DataCode" is missing.
  DataCode& data();
  // The controller that runs in `state`, or null.
  SceneController* sceneFor(int32_t state) const;
  // The clone of the screen of the scene that runs in `state`, or null.
  kaiwa::GameObject* sceneScreen(int32_t state) const;
  // The scene that owns a question record (the play scene), or null.
  SceneController* questionOwner() const;
  // The question the answer overlays serve: the play scene's record, or an empty stand-in
  // when the main scene has no play scene.
  Question& question();
  // The row of a registered controller, or null.
  const SceneRow* sceneRowOf(const SceneController& controller) const;
  // The registered controller of type T, or null.
  template <class T>
  T* controller() const {
    for (const auto& scene : scenes_)
      if (auto* t = dynamic_cast<T*>(scene.get())) return t;
    return nullptr;
  }
  kaiwa::AnimationPlayer* fadeAnimation() const;

  // The data downloader (the scene controllers are in `scenes_`, one per row of `sceneTable()`).
  kaiwa::Handle<ConnectionCode> connectionCode;

  // Collaborators found by the start hook.
  kaiwa::Handle<SoundCode> soundCode;
  kaiwa::Handle<InputCode> inputCode;
  kaiwa::Handle<DataCodeComponent> dataCode;

  // --- editor fields: object templates by resource name, face pictures by resource path
  std::string prefabLeftUIRawImage;
  std::string prefabRightUIRawImage;
  std::string prefabLeftUIText;
  std::string prefabRightUIText;
  std::vector<std::string> textureFace = std::vector<std::string>(32);
  // The face picture of a story row's FACE number; empty (no picture) for a number the list
  // does not hold, so a broken data file shows a bubble without a face instead of failing.
  const std::string& faceTexture(int32_t face) const;

  // Reported to the placement service once all stages are cleared.
  std::string tapjoyActionId;

  // --- the overlays' state, one entry per row of `overlayTable()`
 private:
  std::array<OverlayState, kOverlayCount> overlays_;

 public:
  // The overlays' state under the names the rest of the game reads and writes: views of the
  // entries above, not state of their own.
  kaiwa::Handle<kaiwa::GameObject>& objectFadeBase = overlay(Overlay::Fade).object;
  kaiwa::Handle<kaiwa::GameObject>& objectTrapCenterBase = overlay(Overlay::TrapCenter).object;
  kaiwa::Handle<kaiwa::GameObject>& objectNetworkBase = overlay(Overlay::Network).object;
  kaiwa::Handle<kaiwa::GameObject>& objectConfigBase = overlay(Overlay::Config).object;
  kaiwa::Handle<kaiwa::GameObject>& objectReviewCheckBase = overlay(Overlay::ReviewCheck).object;
  kaiwa::Handle<kaiwa::GameObject>& objectHintCheckBase = overlay(Overlay::HintCheck).object;
  kaiwa::Handle<kaiwa::GameObject>& objectPlayWaitBase = overlay(Overlay::PlayWait).object;
  kaiwa::Handle<kaiwa::GameObject>& objectHintWait0Base = overlay(Overlay::HintWait0).object;
  kaiwa::Handle<kaiwa::GameObject>& objectHintWait1Base = overlay(Overlay::HintWait1).object;
  kaiwa::Handle<kaiwa::GameObject>& objectHintWait2Base = overlay(Overlay::HintWait2).object;
  kaiwa::Handle<kaiwa::GameObject>& objectHintWait3Base = overlay(Overlay::HintWait3).object;
  kaiwa::Handle<kaiwa::GameObject>& objectHintBase = overlay(Overlay::Hint).object;
  kaiwa::Handle<kaiwa::GameObject>& objectAnswerSelectBase = overlay(Overlay::AnswerSelect).object;
  kaiwa::Handle<kaiwa::GameObject>& objectAnswerCheckBase = overlay(Overlay::AnswerCheck).object;
  kaiwa::Handle<kaiwa::GameObject>& objectSuccessBase = overlay(Overlay::Success).object;
  kaiwa::Handle<kaiwa::GameObject>& objectMissBase = overlay(Overlay::Miss).object;
  kaiwa::Handle<kaiwa::GameObject>& objectNextBase = overlay(Overlay::Next).object;
  bool& network_flag = overlay(Overlay::Network).open;
  bool& config_flag = overlay(Overlay::Config).open;
  bool& review_check_flag = overlay(Overlay::ReviewCheck).open;
  bool& hint_check_flag = overlay(Overlay::HintCheck).open;
  bool& play_wait_flag = overlay(Overlay::PlayWait).open;
  bool& hint_wait0_flag = overlay(Overlay::HintWait0).open;
  bool& hint_wait1_flag = overlay(Overlay::HintWait1).open;
  bool& hint_wait2_flag = overlay(Overlay::HintWait2).open;
  bool& hint_wait3_flag = overlay(Overlay::HintWait3).open;
  bool& hint_flag = overlay(Overlay::Hint).open;
  bool& answer_select_flag = overlay(Overlay::AnswerSelect).open;
  bool& answer_check_flag = overlay(Overlay::AnswerCheck).open;
  bool& success_flag = overlay(Overlay::Success).open;
  bool& miss_flag = overlay(Overlay::Miss).open;
  bool& next_flag = overlay(Overlay::Next).open;
  float& play_wait_timer = overlay(Overlay::PlayWait).timer;
  float& hint_wait0_timer = overlay(Overlay::HintWait0).timer;
  float& hint_wait2_timer = overlay(Overlay::HintWait2).timer;
  float& success_timer = overlay(Overlay::Success).timer;
  float& miss_timer = overlay(Overlay::Miss).timer;
  int32_t& success_step = overlay(Overlay::Success).step;
  int32_t& miss_step = overlay(Overlay::Miss).step;

  // --- game-wide state
  int32_t main_state = STATE_NULL;
  int32_t sub_state = 0;
  float wait_timer = 0.0f;
  int32_t suspend_resume_key = 0;
  int32_t change_state = 0;
  float change_state_timer = 0.0f;
  int32_t change_state_type = 0;
  int32_t selected_page = 0;
  int32_t selected_stage = 0;
  bool trap_flag = false;
  bool trap_center_flag = false;
  bool trap_delay_clamp_logged_ = false;
  int32_t trap_count = 0;
  int32_t trap_reflesh_count = 0;
  bool interstitial_closed = false;
  int32_t interstitial_count = 0;
  int32_t interstitial_count_from_tapjoy = 0;
  // How many popups opened (ordinary and centre), how often the game asked for the
  // interstitial and how often it showed the placement's content since it started, for the
  // bots: the counters above wrap, and with a tunable of 1 they never move.
  int32_t traps_shown = 0;
  int32_t interstitials_shown = 0;
  int32_t placements_shown = 0;
  // The placement's name once created; none before.
  std::optional<std::string> tapjoy_placement;
  std::array<int32_t, kSubParamCount> sub_params{};
  int32_t ui_button_input_status = -1;
  float data_volume = 0.0f;
  int32_t data_is_review = 0;
  int32_t data_hint_look_count = 0;
  int32_t data_send_cpe = 0;
  std::array<int32_t, kStageCount> data_clear{};
  std::array<int32_t, kStageCount> data_hint_count{};

  ADGRectangleCode adgRectangleCode;

 private:
  // The dispatcher's pieces (dispatcher.cpp): the centre popup, then each overlay's checks.
  void serveTrapCenter();
  void serveOverlay(const OverlayRow& row);
  bool timedWaitReady(const OverlayRow& row, OverlayState& state);
  bool resultReady(OverlayState& state);
  void serveConfig();
  void serveReviewCheck();
  void serveHintCheck();
  void servePlayWait();
  void serveHintWait0();
  void serveHintWait1();
  void serveHintWait2();
  void serveHintWait3();
  void serveHint();
  void serveAnswerSelect();
  void serveAnswerCheck();
  void serveSuccess();
  void serveMiss();
  void serveNext();
  void serveNetwork();
  void mainStateStep();
  // One step of a rectangle advert ("show", "hide", "destroy", "init") for `slot`, to the
  // provider the data file selects (trap_popups.cpp).
  void rectangle(std::string_view message, int slot);
  void applyVolume(float volume);

  // Start-up: each records what the main scene lacks in `startup_problems_`.
  template <class T>
  kaiwa::Handle<T> require(std::string_view path);
  void fillRegistry();
  void findCollaborators();
  void createOverlays();
  void stopOnBrokenScene();

  std::vector<std::string> startup_problems_;
  bool out_of_memory_shown_ = false;  // the error popup shows for a failed allocation

  // One per row of `sceneTable()`, in its order.
  std::vector<kaiwa::Handle<SceneController>> scenes_;
  std::unique_ptr<DataCode> fallback_data_;
  Question fallback_question_;
};

}  // namespace kaiwa::game
