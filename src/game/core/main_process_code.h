#pragma once
// The central controller on "System/MainProcessCode". It holds the game-wide state, creates the
// seventeen overlay panels once, restores and saves the progress, and drives the whole game from
// its late tick: a pending scene change, else the dispatcher pause, else the centre popup, else
// the topmost open overlay, else the running scene's `process`.
//
// The definitions follow the subsystems: hooks and start-up (main_process_code.cpp), the
// dispatcher (dispatcher.cpp), scene changes and animations (scene_change.cpp), saved progress
// (saved_progress.cpp), the input queries (input_queries.cpp), and the overlays' show and hide
// operations under overlays/.
//
// Collaborators are found by path and kept as handles; every use tolerates a missing one, so a
// broken scene logs and limps on instead of crashing.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/bridges/adg_rectangle_code.h"
#include "game/data/data_tables.h"

namespace kaiwa {
class AnimationPlayer;
class GameObject;
}  // namespace kaiwa

namespace kaiwa::game {

class ConnectionCode;
class DataCodeComponent;
class EndingCode;
class GameoverCode;
class InputCode;
class IntroCode;
class PlayCode;
class ResourceCode;
class SceneController;
class SoundCode;
class StageCode;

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
  static constexpr int32_t kAnswerSlots = 4;

  // One row of the dispatcher's overlay table, highest priority first.
  struct OverlayRow {
    std::string_view flag_name;
    bool MainProcessCode::*flag;
    void (MainProcessCode::*serve)();
  };
  static const std::array<OverlayRow, 15>& overlayTable();

  MainProcessCode();
  ~MainProcessCode() override;

  // --- engine hooks
  void setFields(const FieldReader& f) override;
  void onCreate() override;
  void onStart() override;
  void lateTick() override;
  void onPause(bool pauseStatus) override;
  void onQuit() override;
  bool receive(std::string_view message, const MessageArg& arg) override;
  bool call(std::string_view operation) override;
  unsigned frameHooks() const override { return kLateTick; }

  void destroyAll();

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
  static bool hitCheck(float ax, float ay, float ar, float bx, float by, float br);

  // --- trap popups and interstitial pacing
  void showTrap();
  void invokeShowTrap();
  void hideTrap();
  void setInterstitialClosed(bool flag);
  void reloadInterstitial();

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
  // The tunables; a built-in copy with a log line when "System/DataCode" is missing.
  DataCode& data();
  // The controller that runs in `state`, or null.
  SceneController* sceneFor(int32_t state) const;
  kaiwa::AnimationPlayer* fadeAnimation() const;

  // --- scene-controller registry (filled by the creation hook)
  kaiwa::Handle<ConnectionCode> connectionCode;
  kaiwa::Handle<ResourceCode> resourceCode;
  kaiwa::Handle<IntroCode> introCode;
  kaiwa::Handle<StageCode> stageCode;
  kaiwa::Handle<PlayCode> playCode;
  kaiwa::Handle<EndingCode> endingCode;
  kaiwa::Handle<GameoverCode> gameoverCode;

  // Collaborators found by the start hook.
  kaiwa::Handle<SoundCode> soundCode;
  kaiwa::Handle<InputCode> inputCode;
  kaiwa::Handle<DataCodeComponent> dataCode;

  // --- editor fields: object templates by resource name, face pictures by resource path
  std::string prefabFadeBase;
  std::string prefabTrapCenterBase;
  std::string prefabNetworkBase;
  std::string prefabConfigBase;
  std::string prefabReviewCheckBase;
  std::string prefabHintCheckBase;
  std::string prefabPlayWaitBase;
  std::string prefabHintWait0Base;
  std::string prefabHintWait1Base;
  std::string prefabHintWait2Base;
  std::string prefabHintWait3Base;
  std::string prefabHintBase;
  std::string prefabAnswerSelectBase;
  std::string prefabAnswerCheckBase;
  std::string prefabSuccessBase;
  std::string prefabMissBase;
  std::string prefabNextBase;
  std::string prefabLeftUIRawImage;
  std::string prefabRightUIRawImage;
  std::string prefabLeftUIText;
  std::string prefabRightUIText;
  std::vector<std::string> textureFace = std::vector<std::string>(32);
  // The face picture of a story row's FACE number; empty (no picture) for a number the list
  // does not hold, so a broken data file shows a bubble without a face instead of failing.
  const std::string& faceTexture(int32_t face) const;

  // The texts of the three timed waiting panels, while filling and once full.
  std::string textPlayWait;
  std::string textPlayWaitComplete;
  std::string textHintWait0;
  std::string textHintWait0Complete;
  std::string textHintWait2;
  std::string textHintWait2Complete;
  // Reported to the placement service once all stages are cleared.
  std::string tapjoyActionId;

  // --- overlay instances, cloned once by the creation hook
  kaiwa::Handle<kaiwa::GameObject> objectFadeBase;
  kaiwa::Handle<kaiwa::GameObject> objectTrapCenterBase;
  kaiwa::Handle<kaiwa::GameObject> objectNetworkBase;
  kaiwa::Handle<kaiwa::GameObject> objectConfigBase;
  kaiwa::Handle<kaiwa::GameObject> objectReviewCheckBase;
  kaiwa::Handle<kaiwa::GameObject> objectHintCheckBase;
  kaiwa::Handle<kaiwa::GameObject> objectPlayWaitBase;
  kaiwa::Handle<kaiwa::GameObject> objectHintWait0Base;
  kaiwa::Handle<kaiwa::GameObject> objectHintWait1Base;
  kaiwa::Handle<kaiwa::GameObject> objectHintWait2Base;
  kaiwa::Handle<kaiwa::GameObject> objectHintWait3Base;
  kaiwa::Handle<kaiwa::GameObject> objectHintBase;
  kaiwa::Handle<kaiwa::GameObject> objectAnswerSelectBase;
  kaiwa::Handle<kaiwa::GameObject> objectAnswerCheckBase;
  kaiwa::Handle<kaiwa::GameObject> objectSuccessBase;
  kaiwa::Handle<kaiwa::GameObject> objectMissBase;
  kaiwa::Handle<kaiwa::GameObject> objectNextBase;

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
  std::array<std::string, kAnswerSlots> answer_strs;
  int32_t answer_strs_len = 0;
  std::string selected_answer_str;
  std::string success_answer_str;
  bool trap_flag = false;
  bool trap_center_flag = false;
  int32_t trap_count = 0;
  int32_t trap_reflesh_count = 0;
  bool interstitial_closed = false;
  int32_t interstitial_count = 0;
  int32_t interstitial_count_from_tapjoy = 0;
  // The placement's name once created; none before.
  std::optional<std::string> tapjoy_placement;
  bool network_flag = false;
  bool config_flag = false;
  bool review_check_flag = false;
  bool hint_check_flag = false;
  bool play_wait_flag = false;
  bool hint_wait0_flag = false;
  bool hint_wait1_flag = false;
  bool hint_wait2_flag = false;
  bool hint_wait3_flag = false;
  bool hint_flag = false;
  bool answer_select_flag = false;
  bool answer_check_flag = false;
  bool success_flag = false;
  bool miss_flag = false;
  bool next_flag = false;
  float play_wait_timer = 0.0f;
  float hint_wait0_timer = 0.0f;
  float hint_wait2_timer = 0.0f;
  float success_timer = 0.0f;
  float miss_timer = 0.0f;
  int32_t success_step = 0;
  int32_t miss_step = 0;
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
  // The dispatcher's pieces (dispatcher.cpp).
  void serveTrapCenter();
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
  void applyVolume(float volume);

  void createOverlays();
  void fillRegistry();
  void findCollaborators();
  void showTimedWait(bool& flag, float& timer, const kaiwa::Handle<kaiwa::GameObject>& panel,
                     const std::string& text);
  void hideOverlay(bool& flag, const kaiwa::Handle<kaiwa::GameObject>& panel);
  void showPlainOverlay(bool& flag, const kaiwa::Handle<kaiwa::GameObject>& panel);

  std::array<kaiwa::Handle<SceneController>, 6> scenes_;
  std::unique_ptr<DataCode> fallback_data_;
};

}  // namespace kaiwa::game
