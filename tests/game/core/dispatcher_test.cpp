// The late-tick dispatcher on the real main scene: what holds a tick, in which priority, and
// what each overlay does with the codes it is given.

#include <gtest/gtest.h>

#include <optional>

#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/render/drawables.h"
#include "game/core/main_process_code.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/play_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using M = MainProcessCode;
using testing::GameWorld;

// Objects are looked up by path on every call and no pointer is kept, because a scene change
// destroys one screen and clones another. Most tests call g.start() first, which leaves the
// loading scene entered but not yet processed, with sub_state at 0.
class Dispatcher : public ::testing::Test {
 protected:
  M& main() { return g.main(); }
  int32_t slot0() { return g.input().input_status[0]; }
  kaiwa::GameObject* find(const std::string& path) { return g.world().find(path); }
  // A missing object counts as inactive, so false covers both a hidden object and one that was
  // never cloned.
  bool active(const std::string& path) {
    kaiwa::GameObject* o = find(path);
    return o && o->activeInHierarchy();
  }
  // The fallback text names the path, so a failed comparison shows which label was not found.
  std::string text(const std::string& path) {
    kaiwa::GameObject* o = find(path);
    auto* label = o ? o->getComponent<kaiwa::TextLabel>() : nullptr;
    return label ? label->text : "<no label at " + path + ">";
  }
  // -1 lies outside the range of a fill amount, so a missing image cannot pass for an empty bar.
  float fill(const std::string& path) {
    kaiwa::GameObject* o = find(path);
    auto* image = o ? o->getComponent<kaiwa::UIImage>() : nullptr;
    return image ? image->fill_amount : -1.0f;
  }
  bool fadePlaying(std::string_view clip) {
    kaiwa::AnimationPlayer* anim = main().fadeAnimation();
    return anim && anim->isPlaying(clip);
  }

  GameWorld g;
};

// No g.start() here, since the very first tick is the subject. That tick sets the resume key and
// enters the loading scene but does not process it, so sub_state is still 0.
TEST_F(Dispatcher, TheFirstLateTickEntersTheLoadingSceneWithoutAFade) {
  EXPECT_EQ(main().suspend_resume_key, 0);
  g.run().frame();
  EXPECT_EQ(main().main_state, M::STATE_RESOURCE);
  EXPECT_EQ(main().sub_state, 0);
  EXPECT_EQ(main().suspend_resume_key, M::kSuspendResumeReady);
  EXPECT_EQ(main().change_state, 0);
  EXPECT_FALSE(fadePlaying("fade_out"));
  EXPECT_FALSE(fadePlaying("fade_in"));
  EXPECT_TRUE(active("prefabResourceBase/anim/base"));
  EXPECT_FALSE(active("prefabResourceBase/popupError"));
}

// The volume must be in the store before the scene loads, so this test builds a world without a
// scene and loads it by hand. Zero is used because a fresh game plays at 1, and a channel the tick
// missed would show.
TEST(DispatcherVolume, TheFirstLateTickAppliesTheSavedVolumeToMusicAndEffects) {
  GameWorld g({.load_scene = false});
  g.store().setInt("check", 1);
  g.store().setFloat("data_volume", 0.0f);
  ASSERT_TRUE(g.store().save());
  ASSERT_TRUE(g.world().loadScene("Scenes/Main"));
  g.run().frame();
  for (const char* channel : {"AudioBGM", "AudioSE0", "AudioSE1", "AudioSE2", "AudioSE3"})
    EXPECT_EQ(g.channel(channel).volume(), 0.0f) << channel;
}

TEST_F(Dispatcher, APendingChangeHoldsTheOverlaysTheSceneAndTheInputCodes) {
  g.start();
  main().setChangeState(M::STATE_INTRO, 0);
  main().showConfig();
  g.putCode(INPUT_BUTTON_CLOSE);
  int pending_ticks = 0;
  // The limit of 100 ticks turns a change that never finishes into a failure instead of an endless
  // loop.
  while (main().change_state != 0 && pending_ticks < 100) {
    // The first pass is excused because no frame has run since the change was requested.
    EXPECT_TRUE(fadePlaying("fade_out") || pending_ticks == 0);
    g.run().frame();
    ++pending_ticks;
    // The tick that carries out the change has already replaced the old scene, so the checks below
    // no longer apply to it.
    if (main().change_state == 0) break;
    EXPECT_EQ(slot0(), INPUT_BUTTON_CLOSE) << "tick " << pending_ticks;
    EXPECT_TRUE(main().config_flag);
    EXPECT_EQ(main().sub_state, 0) << "the loading scene must not run";
    EXPECT_TRUE(active("prefabResourceBase")) << "the old scene stays during the fade-out";
  }
  // The tick that carries the change out starts the fade-in and builds the new scene, nothing else.
  EXPECT_EQ(pending_ticks, 30);
  EXPECT_TRUE(fadePlaying("fade_in"));
  EXPECT_EQ(main().main_state, M::STATE_INTRO);
  EXPECT_TRUE(active("prefabIntroBase"));
  EXPECT_EQ(find("prefabResourceBase"), nullptr);
  EXPECT_EQ(slot0(), INPUT_BUTTON_CLOSE);
  EXPECT_TRUE(main().config_flag);
}

TEST_F(Dispatcher, ACodeHeldThroughAChangeIsSeenByTheNewScenesFirstProcess) {
  g.start();
  main().setChangeState(M::STATE_INTRO, 0);
  g.putCode(INPUT_BUTTON_START);
  // settle() returns once the change is done, before the new scene has been processed, so the code
  // is still in its slot and the next frame is the title's first.
  ASSERT_TRUE(g.settle());
  EXPECT_EQ(main().main_state, M::STATE_INTRO);
  EXPECT_EQ(slot0(), INPUT_BUTTON_START);
  g.run().frame();
  EXPECT_EQ(main().change_state, M::STATE_STAGE) << "the title took the start code at once";
}

// The fade runs its full course and the pending change is cleared, so the game cannot hang on a
// bad code. With no scene to build, the state number and the old screen both stay.
TEST_F(Dispatcher, AChangeToAnUnknownStateClearsItselfWithTheFadeInAndBuildsNoScene) {
  g.start();
  main().setChangeState(1234, 0);
  ASSERT_TRUE(g.settle());
  EXPECT_TRUE(fadePlaying("fade_in"));
  EXPECT_EQ(main().main_state, M::STATE_RESOURCE);
  EXPECT_TRUE(active("prefabResourceBase"));
}

TEST_F(Dispatcher, AChangeWithoutFadeIsCarriedOutInTheNextTick) {
  g.start();
  // The second argument selects the fade: 0 plays the fade-out first, 1 skips both fades, so a
  // single frame is enough.
  main().setChangeState(M::STATE_INTRO, 1);
  EXPECT_FALSE(fadePlaying("fade_out"));
  g.run().frame();
  EXPECT_EQ(main().main_state, M::STATE_INTRO);
  EXPECT_EQ(main().change_state, 0);
  EXPECT_FALSE(fadePlaying("fade_in"));
}

TEST_F(Dispatcher, TheDispatcherPauseHoldsTheTickUntilItRunsOut) {
  g.start();
  main().wait_timer = 0.05f;
  g.putCode(INPUT_BUTTON_CLOSE);
  // Three frames of 1/60 s use up the 0.05 s. The timer stops at exactly 0, and the frame that
  // brings it there still holds the scene, which runs only in the fourth.
  g.run().frames(3);
  EXPECT_EQ(main().sub_state, 0);
  EXPECT_EQ(slot0(), INPUT_BUTTON_CLOSE);
  EXPECT_EQ(main().wait_timer, 0.0f);
  g.run().frame();
  EXPECT_EQ(main().sub_state, 1) << "the scene runs again once the pause is over";
  EXPECT_EQ(slot0(), INPUT_NULL) << "and the scene tick clears the codes";
}

// The settings panel ranks above the hint panel, whichever was opened first. Three frames are
// needed: one closes the settings, one closes the hint, and only the third reaches the scene.
TEST_F(Dispatcher, OnlyTheHighestOpenOverlayIsServedInATick) {
  g.start();
  main().showHint();
  main().showConfig();
  g.putCode(INPUT_BUTTON_CLOSE);
  g.run().frame();
  EXPECT_FALSE(main().config_flag);
  EXPECT_TRUE(main().hint_flag) << "the lower overlay waits for a tick of its own";
  EXPECT_EQ(slot0(), INPUT_NULL);
  EXPECT_EQ(main().sub_state, 0);
  g.putCode(INPUT_BUTTON_CLOSE);
  g.run().frame();
  EXPECT_FALSE(main().hint_flag);
  EXPECT_EQ(main().sub_state, 0) << "the tick went to the hint panel, not the scene";
  g.run().frame();
  EXPECT_EQ(main().sub_state, 1);
}

TEST_F(Dispatcher, AnUnconsumedCodeSurvivesOverlayTicksButNotASceneTick) {
  g.start();
  main().showConfig();
  // The settings panel has no use for this code. An overlay clears only a code it acts on, while a
  // scene tick empties the slots whatever they hold.
  g.putCode(INPUT_BUTTON_NEXT);
  g.run().frames(3);
  EXPECT_EQ(slot0(), INPUT_BUTTON_NEXT);
  main().hideConfig();
  g.run().frame();
  EXPECT_EQ(slot0(), INPUT_NULL);
}

TEST_F(Dispatcher, TheCentrePopupServesOnlyItsCloseButton) {
  g.start();
  // Opening a panel counts towards the popups, so starting one short of the limit makes
  // showConfig() request the centre popup.
  main().trap_count = g.data().TRAP_CENTER_COUNT - 1;  // the next popup is the centre one
  main().showConfig();
  ASSERT_TRUE(main().trap_center_flag);
  // The request is flagged at once, but the popup object becomes active some frames later.
  ASSERT_TRUE(g.run().until([&] { return active("prefabTrapCenterBase"); }, 120));
  // The settings panel underneath would close on this code, so its staying open shows that the
  // popup keeps the tick to itself.
  g.putCode(INPUT_BUTTON_CLOSE);
  g.run().frames(2);
  EXPECT_TRUE(main().config_flag);
  EXPECT_EQ(slot0(), INPUT_BUTTON_CLOSE);
  g.log().clear();
  g.putCode(INPUT_BUTTON_AD_CLOSE);
  g.run().frame();
  EXPECT_FALSE(main().trap_center_flag);
  EXPECT_FALSE(active("prefabTrapCenterBase"));
  EXPECT_TRUE(main().config_flag) << "closing the popup ends the tick";
  // Other log lines may stand in between, so only the rectangle's are kept. Their order matters:
  // the used advert is hidden and destroyed before a fresh one is prepared in the same place.
  std::vector<std::string> rectangle;
  for (const auto& line : g.log().lines())
    if (line.rfind("### rectangle", 0) == 0) rectangle.push_back(line);
  EXPECT_EQ(rectangle, (std::vector<std::string>{"### rectangle hide 0", "### rectangle destroy 0",
                                                 "### rectangle init 0"}));
}

// Each row: open one overlay, give it one code, and see which overlay is open afterwards.
struct OverlayStep {
  const char* name;
  // A pointer to the method that opens the panel, so one test body can serve every row.
  void (M::*show)();
  int32_t code;
  M::Overlay closed;
  std::optional<M::Overlay> opened;  // none: nothing follows
};

class OverlayChains : public Dispatcher, public ::testing::WithParamInterface<OverlayStep> {};

// The code is put in once and a single frame runs, so closing the old panel and opening the next
// must both happen in that frame.
TEST_P(OverlayChains, ACodeClosesThePanelAndOpensTheNextOneInTheSameTick) {
  const OverlayStep& step = GetParam();
  g.start();
  (main().*step.show)();
  // Guards the row itself: without it, a panel that never opened would pass the check that it is
  // closed.
  ASSERT_TRUE(main().overlay(step.closed).open);
  g.putCode(step.code);
  g.run().frame();
  EXPECT_FALSE(main().overlay(step.closed).open);
  if (step.opened) {
    EXPECT_TRUE(main().overlay(*step.opened).open);
  }
  // A step that closes one panel and opens another still makes one sound, not two.
  EXPECT_EQ(g.channel("AudioSE0").playCount(), 1u) << "one click";
  EXPECT_EQ(main().sub_state, 0);
}

// HintWait1 and HintWait3 take their OK in the first tick, unlike HintWait0 with its bar, which
// has a test of its own. The last column names the panel that must follow. The row names become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryPlainPanel, OverlayChains,
    ::testing::Values(OverlayStep{"config_close", &M::showConfig, INPUT_BUTTON_CLOSE,
                                  M::Overlay::Config, std::nullopt},
                      OverlayStep{"review_close", &M::showReviewCheck, INPUT_BUTTON_CLOSE,
                                  M::Overlay::ReviewCheck, std::nullopt},
                      OverlayStep{"review_ok", &M::showReviewCheck, INPUT_BUTTON_OK,
                                  M::Overlay::ReviewCheck, M::Overlay::Hint},
                      OverlayStep{"hint_check_close", &M::showHintCheck, INPUT_BUTTON_CLOSE,
                                  M::Overlay::HintCheck, std::nullopt},
                      OverlayStep{"hint_check_ok", &M::showHintCheck, INPUT_BUTTON_OK,
                                  M::Overlay::HintCheck, M::Overlay::HintWait0},
                      OverlayStep{"hint_wait1_ok", &M::showHintWait1, INPUT_BUTTON_OK,
                                  M::Overlay::HintWait1, M::Overlay::HintWait2},
                      OverlayStep{"hint_wait3_ok", &M::showHintWait3, INPUT_BUTTON_OK,
                                  M::Overlay::HintWait3, M::Overlay::Hint},
                      OverlayStep{"hint_close", &M::showHint, INPUT_BUTTON_CLOSE, M::Overlay::Hint,
                                  std::nullopt},
                      OverlayStep{"answer_select_close", &M::showAnswerSelect, INPUT_BUTTON_CLOSE,
                                  M::Overlay::AnswerSelect, std::nullopt},
                      OverlayStep{"answer_check_back", &M::showAnswerCheck, INPUT_BUTTON_BACK,
                                  M::Overlay::AnswerCheck, M::Overlay::AnswerSelect},
                      OverlayStep{"answer_check_ok", &M::showAnswerCheck, INPUT_BUTTON_OK,
                                  M::Overlay::AnswerCheck, M::Overlay::Success}),
    [](const ::testing::TestParamInfo<OverlayStep>& row) { return std::string(row.param.name); });

TEST_F(Dispatcher, TheAnswerCheckJudgesByExactText) {
  g.start();
  // The two answers differ only in case. Index 1 picks "a", which must count as a miss, so the
  // comparison may not fold case.
  main().question().ask({"A", "a"});
  main().question().choose(1);
  main().showAnswerCheck();
  EXPECT_EQ(text("prefabAnswerCheckBase/anim/base/answer_text"), "a");
  g.putCode(INPUT_BUTTON_OK);
  g.run().frame();
  EXPECT_TRUE(main().miss_flag);
  EXPECT_FALSE(main().success_flag);
}

TEST_F(Dispatcher, TheConfigStageButtonClosesThePanelAndFadesToTheStageSelect) {
  g.start();
  main().showConfig();
  g.putCode(INPUT_BUTTON_STAGE);
  g.run().frame();
  EXPECT_FALSE(main().config_flag);
  // Requesting the change only marks it as pending; main_state follows once the fade-out has run,
  // which is why settle() comes before the next check.
  EXPECT_EQ(main().change_state, M::STATE_STAGE);
  ASSERT_TRUE(g.settle());
  EXPECT_EQ(main().main_state, M::STATE_STAGE);
}

TEST_F(Dispatcher, TheNetworkNoticeQuitsOnItsButton) {
  g.start();
  main().showNetwork();
  // The ordinary close code must not end the game; only the notice's own button does.
  g.putCode(INPUT_BUTTON_CLOSE);
  g.run().frame();
  EXPECT_TRUE(g.world().running());
  g.putCode(INPUT_BUTTON_NETWORK_CLOSE);
  g.run().frame();
  EXPECT_FALSE(g.world().running());
}

// The timer is clamped to 1.0 when the bar fills, which is what lets both the panel and this test
// compare it for equality.
TEST_F(Dispatcher, AWaitingPanelServesItsOkOnlyOnceItsTimerIsExactlyOne) {
  g.start();
  main().showPlayWait();
  const std::string panel = "prefabPlayWaitBase/anim/base/";
  EXPECT_EQ(text(panel + "text"),
            "\u30ed\u30fc\u30c9\u3057\u3066\u3044\u307e\u3059\u3002\n"
            "\u3057\u3070\u3089\u304f\u304a\u5f85\u3061\u304f\u3060\u3055\u3044\u2026\u3002");
  EXPECT_FALSE(active(panel + "INPUT_BUTTON_OK"));
  g.putCode(INPUT_BUTTON_OK);
  const double opened_at = g.world().clock().time;
  // The second condition stops the loop after ten seconds of game time if the bar never fills.
  while (main().play_wait_timer < 1.0f && g.world().clock().time - opened_at < 10.0) {
    EXPECT_EQ(slot0(), INPUT_BUTTON_OK) << "an early OK stays unconsumed";
    EXPECT_FALSE(active(panel + "INPUT_BUTTON_OK"));
    g.run().frame();
  }
  // The tick that fills the bar clamps it, shows the OK and the completion text, and ends.
  EXPECT_EQ(main().play_wait_timer, 1.0f);
  // The bar takes 4.5 s to fill, and the tolerance of 0.05 s is three frames.
  EXPECT_NEAR(g.world().clock().time - opened_at, 4.5, 0.05);
  EXPECT_TRUE(main().play_wait_flag);
  EXPECT_EQ(slot0(), INPUT_BUTTON_OK);
  EXPECT_TRUE(active(panel + "INPUT_BUTTON_OK"));
  EXPECT_EQ(text(panel + "text"),
            "\u30ed\u30fc\u30c9\u304c\u5b8c\u4e86\u3057\u307e\u3057\u305f\u3002\n"
            "\u76f8\u8ac7\u3092\u958b\u59cb\u3057\u3066\u304f\u3060\u3055\u3044\uff01");
  EXPECT_EQ(fill(panel + "Canvas/Image"), 1.0f);
  EXPECT_TRUE(main().trap_flag) << "the play wait asks for a popup when full";
  // The early OK has waited in its slot all along and is taken by the first tick that starts with
  // a full bar.
  g.run().frame();
  EXPECT_FALSE(main().play_wait_flag);
  EXPECT_EQ(slot0(), INPUT_NULL);
}

TEST_F(Dispatcher, ReopeningAHintWaitRestartsItsBarAndHidesItsOk) {
  g.start();
  main().showHintWait0();
  // 3.2 s is enough to fill this bar, so the reopened panel starts from a finished state that has
  // to be undone: the timer, the OK button and the drawn fill.
  g.run().seconds(3.2);
  ASSERT_EQ(main().hint_wait0_timer, 1.0f);
  main().hideHintWait0();
  main().showHintWait0();
  EXPECT_EQ(main().hint_wait0_timer, 0.0f);
  EXPECT_FALSE(active("prefabHintWait0Base/anim/base/INPUT_BUTTON_OK"));
  EXPECT_EQ(fill("prefabHintWait0Base/anim/base/Canvas/Image"), 0.0f);
}

// The panel has two steps. In step 0 it only waits, so the OK put in at the start stays in its
// slot; step 1 shows the button and requests the popup, and the tick after that takes the OK and
// opens the next panel.
TEST_F(Dispatcher, AResultPanelShowsItsOkAfterOneSecondAndThenLeadsToTheNextPanel) {
  g.start();
  main().question().ask({"yes", "no"});
  main().question().choose(0);
  main().showSuccess();
  EXPECT_FALSE(main().trap_flag) << "no popup in the first step";
  g.putCode(INPUT_BUTTON_OK);
  const long long opened = g.world().clock().frame;
  ASSERT_TRUE(g.run().until([&] { return main().success_step == 1; }, 120));
  // Sixty frames of 1/60 s each: the float sum may come to just under one second at the 60th.
  EXPECT_NEAR(static_cast<double>(g.world().clock().frame - opened), 60.0, 1.0)
      << "the OK comes after one second of game time";
  EXPECT_TRUE(active("prefabSuccessBase/anim/base/INPUT_BUTTON_OK"));
  EXPECT_TRUE(main().trap_flag);
  EXPECT_EQ(slot0(), INPUT_BUTTON_OK) << "the step change ends its tick";
  g.run().frame();
  EXPECT_FALSE(main().success_flag);
  EXPECT_TRUE(main().next_flag);
  // The next panel serves both results, so the success text must show and the row of miss marks
  // must not.
  EXPECT_TRUE(active("prefabNextBase/anim/base/text_success"));
  EXPECT_FALSE(active("prefabNextBase/anim/base/miss_set"));
}

TEST_F(Dispatcher, TheThirdConfirmedMissLeadsToTheGameOverWhenTheNextPanelCloses) {
  g.start();
  g.data().TRAP_CENTER_COUNT = 1000;  // ordinary popups only: no centre popup to close
  auto* play = g.world().findComponent<PlayCode>(PlayCode::kPath);
  main().question().ask({"right", "wrong"});
  main().question().choose(1);
  // Each round adds one miss. After the first only mark 0 is lit, after the second marks 0 and 1,
  // and after the third all three, together with the game-over text.
  for (int miss = 1; miss <= 3; ++miss) {
    main().showMiss();
    // The OK is put in only after the step change, so a single frame is enough to take it.
    ASSERT_TRUE(g.run().until([&] { return main().miss_step == 1; }, 120));
    g.putCode(INPUT_BUTTON_OK);
    g.run().frame();
    ASSERT_TRUE(main().next_flag);
    EXPECT_EQ(play->question()->miss_count(), miss);
    for (int mark = 0; mark < 3; ++mark)
      EXPECT_EQ(
          active("prefabNextBase/anim/base/miss_set/mark" + std::to_string(mark) + "/miss_face_on"),
          mark < miss);
    EXPECT_EQ(active("prefabNextBase/anim/base/text_miss_gameover"), miss == 3);
    g.putCode(INPUT_BUTTON_CLOSE);
    g.run().frame();
    EXPECT_FALSE(main().next_flag);
    // The third miss by itself changes no state. The game over is requested when the player closes
    // the next panel, so the marks can be seen first.
    EXPECT_EQ(main().change_state, miss == 3 ? M::STATE_GAMEOVER : 0);
  }
}

TEST_F(Dispatcher, TheAnswerSelectIgnoresCellsBeyondItsFourAnswers) {
  g.start();
  main().question().ask({"one", "two", "three"});
  main().showAnswerSelect();
  // With three answers the cell at index 3 is hidden, and the whole group of cells stands at y
  // -0.3.
  EXPECT_FALSE(active("prefabAnswerSelectBase/anim/base/cells/INPUT_BUTTON_CELL_3"));
  kaiwa::GameObject* cells = find("prefabAnswerSelectBase/anim/base/cells");
  ASSERT_NE(cells, nullptr);
  EXPECT_FLOAT_EQ(cells->localPosition().y, -0.3f);
  // The constant is the code of cell 0 and the index is added to it. Index 5 lies past the last
  // cell, 3, so the panel must stay open with nothing chosen, while index 1 below selects "two".
  g.putCode(INPUT_BUTTON_CELL_ + 5);
  g.run().frame();
  EXPECT_TRUE(main().answer_select_flag);
  EXPECT_FALSE(main().answer_check_flag);
  EXPECT_EQ(main().question().selected_answer_str(), "");
  g.putCode(INPUT_BUTTON_CELL_ + 1);
  g.run().frame();
  EXPECT_FALSE(main().answer_select_flag);
  EXPECT_TRUE(main().answer_check_flag);
  EXPECT_EQ(main().question().selected_answer_str(), "two");
  EXPECT_EQ(text("prefabAnswerCheckBase/anim/base/answer_text"), "two");
}

// The order inside the switch is what counts: the new volume is set before the click plays. The
// click of switching off is therefore played at 0 and that of switching on at 1; the other order
// would give the opposite.
TEST_F(Dispatcher, TheSettingsSoundSwitchMutesBeforeItsClickAndUnmutesBeforeItsClick) {
  g.start();
  ASSERT_EQ(main().data_volume, 1.0f);
  main().showConfig();
  // Tapped on the screen object instead of putting in a code, so the button that is currently
  // visible has to be the right one.
  ASSERT_TRUE(g.tap("prefabConfigBase/anim/base/INPUT_BUTTON_SOUND_ON"));
  EXPECT_EQ(main().data_volume, 0.0f);
  EXPECT_EQ(g.channel("AudioSE0").playCount(), 1u);
  EXPECT_EQ(g.channel("AudioSE0").playedVolume(), 0.0f) << "the click of switching off is silent";
  EXPECT_EQ(g.channel("AudioBGM").volume(), 0.0f);
  EXPECT_EQ(g.store().getFloat("data_volume"), 0.0f);
  EXPECT_EQ(g.store().lastSaveWriteCount(), 21u);
  EXPECT_FALSE(active("prefabConfigBase/anim/base/INPUT_BUTTON_SOUND_ON"));
  EXPECT_TRUE(active("prefabConfigBase/anim/base/INPUT_BUTTON_SOUND_OFF"));

  ASSERT_TRUE(g.tap("prefabConfigBase/anim/base/INPUT_BUTTON_SOUND_OFF"));
  EXPECT_EQ(main().data_volume, 1.0f);
  // The second click plays on the next effect channel, so the first channel's record is left as it
  // was.
  EXPECT_EQ(g.channel("AudioSE1").playCount(), 1u);
  EXPECT_EQ(g.channel("AudioSE1").playedVolume(), 1.0f) << "the click of switching on is heard";
  EXPECT_EQ(g.store().getFloat("data_volume"), 1.0f);
  EXPECT_TRUE(active("prefabConfigBase/anim/base/INPUT_BUTTON_SOUND_ON"));
  EXPECT_TRUE(main().config_flag);
}

TEST_F(Dispatcher, AClosedInterstitialIsReplacedInTheFirstTickNoPanelHolds) {
  g.start();
  main().showHint();
  // The closed notice arrives while the hint panel holds the ticks. It is only remembered as a
  // flag, and the replacement waits for a tick that reaches past the panels.
  EXPECT_TRUE(g.world().send("System/MainProcessCode", "setInterstitialClosed", true));
  g.log().clear();
  g.run().frame();
  EXPECT_FALSE(g.log().contains("### interstitial"));
  main().hideHint();
  g.run().frame();
  std::vector<std::string> interstitial;
  for (const auto& line : g.log().lines())
    if (line.rfind("### interstitial", 0) == 0) interstitial.push_back(line);
  // The closed advert is destroyed before the new one is prepared, both within one tick.
  EXPECT_EQ(interstitial,
            (std::vector<std::string>{"### interstitial destroy", "### interstitial init"}));
  EXPECT_FALSE(main().interstitial_closed) << "the bridge's init answered false";
}

// The comparison is strict. Centres 2 apart with radii 1 and 1 only touch and do not hit, while
// 1.5 apart they do. A circle of radius 0 is a point and hits when it lies inside the other; the
// last pair is about 2.83 apart with radii adding up to 1.
TEST(HitCheck, CirclesOverlapOnlyWhenCloserThanTheirRadii) {
  struct Case {
    float ax, ay, ar, bx, by, br;
    bool hit;
  };
  for (const Case& c : {Case{0, 0, 1, 2, 0, 1, false}, Case{0, 0, 1, 1.5f, 0, 1, true},
                        Case{0, 0, 1, 0, 0, 0, true}, Case{-1, -1, 0.5f, 1, 1, 0.5f, false}}) {
    EXPECT_EQ(M::hitCheck(c.ax, c.ay, c.ar, c.bx, c.by, c.br), c.hit) << c.bx << "," << c.by;
  }
}

}  // namespace
}  // namespace kaiwa::game

namespace kaiwa::game {
namespace {

// Each state code enters its own controller, which clones its own screen and leaves only
// that screen behind.
TEST(SceneChanges, EachStateEntersItsControllerWithItsScreen) {
  struct Case {
    int32_t state;
    const char* screen;
  };
  // The game starts in the loading scene, so that row comes last and every row is a real change
  // from a different state.
  const std::vector<Case> cases{
      {M::STATE_INTRO, "prefabIntroBase"},       {M::STATE_STAGE, "prefabStageBase"},
      {M::STATE_PLAY, "prefabPlayBase"},         {M::STATE_ENDING, "prefabEndingBase"},
      {M::STATE_GAMEOVER, "prefabGameoverBase"}, {M::STATE_RESOURCE, "prefabResourceBase"}};
  GameWorld g;
  g.start();
  for (const Case& c : cases) {
    g.main().setChangeState(c.state, 0);
    ASSERT_TRUE(g.settle()) << c.screen;
    EXPECT_EQ(g.main().main_state, c.state) << c.screen;
    // settle() stops before the new scene's first process, so its sub_state has not moved yet.
    EXPECT_EQ(g.main().sub_state, 0) << c.screen;
    // Every screen is looked up after every change, so one left behind from an earlier row fails
    // as well as a missing one.
    for (const Case& other : cases) {
      kaiwa::GameObject* screen = g.world().find(other.screen);
      EXPECT_EQ(screen != nullptr, other.state == c.state) << c.screen << " / " << other.screen;
    }
  }
}

}  // namespace
}  // namespace kaiwa::game
