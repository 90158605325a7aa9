// The panels driven as a player drives them: a tap on the screen where a button's collider is,
// through the headless pointer and the input tracking, never an injected code.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/headless/headless_platform.h"
#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/play_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using M = MainProcessCode;
using O = M::Overlay;
using testing::GameWorld;

// One row of the table: how to open a panel, which button to tap, and what must hold afterwards.
struct PanelTap {
  const char* name;
  std::function<void(M&)> open;
  O panel;
  const char* button;         // below the panel's root
  // An empty list means that the tapped panel closes. Other open panels are not checked, so a row
  // proves what it lists and no more.
  std::vector<O> open_after;  // the panel itself, if the button leaves it open
  // Optional extra check for effects that no open panel shows, such as a scene change or a stopped
  // world. Left null, it is skipped.
  std::function<bool(GameWorld&)> also = nullptr;
};

class PanelTaps : public ::testing::TestWithParam<PanelTap> {};

// Each row gets a new world, opens its panel through the controller's show method, waits for the
// button to appear and taps it. The code is thus produced by the input tracking from the tap
// position, and the controller has acted on it by the time the checks run.
TEST_P(PanelTaps, ATapOnTheButtonClosesThePanelAndOpensWhatFollows) {
  const PanelTap& c = GetParam();
  GameWorld g;
  g.start();
  g.data().TRAP_CENTER_COUNT = 1000;  // no centre popup between the taps
  M& m = g.main();
  c.open(m);
  // A reference, not a copy: the checks after the tap must see the live state change.
  M::OverlayState& state = m.overlay(c.panel);
  ASSERT_TRUE(state.open);
  // A timed or a result panel shows its button only when ready; until then a tap finds none.
  kaiwa::GameObject* panel = state.object.get();
  ASSERT_NE(panel, nullptr);
  // The row gives the button's path below the panel only, so the panel's own name goes in front,
  // as in prefabConfigBase/anim/base/INPUT_BUTTON_CLOSE.
  const std::string button = panel->name() + "/" + c.button;
  // Waits for at most 400 frames. activeInHierarchy also takes the parents into account, so a
  // button that is switched on below a hidden parent does not count as ready.
  ASSERT_TRUE(g.run().until(
      [&] {
        kaiwa::GameObject* b = g.world().find(button);
        return b && b->activeInHierarchy();
      },
      400))
      << button;
  ASSERT_TRUE(g.tap(button)) << button;
  // A panel listed in its own open_after is meant to stay open, as with config_review and
  // network_close; the loop below checks those. For the other rows the tap must have closed it.
  if (std::find(c.open_after.begin(), c.open_after.end(), c.panel) == c.open_after.end()) {
    EXPECT_FALSE(state.open);
  }
  for (O next : c.open_after) EXPECT_TRUE(m.overlay(next).open) << M::overlayRow(next).flag_name;
  if (c.also) {
    EXPECT_TRUE(c.also(g));
  }
}

// The name in each row becomes the end of the test's name, so it must be unique and made of
// letters, digits and underscores. The rows together follow the hint chain one link at a time:
// check, wait 0 to 3, hint.
INSTANTIATE_TEST_SUITE_P(
    EveryPanelButton, PanelTaps,
    ::testing::Values(
        PanelTap{"config_close",
                 [](M& m) { m.showConfig(); },
                 O::Config,
                 "anim/base/INPUT_BUTTON_CLOSE",
                 {}},
        PanelTap{"config_stage",
                 [](M& m) { m.showConfig(); },
                 O::Config,
                 "anim/base/INPUT_BUTTON_STAGE",
                 {},
                 [](GameWorld& g) { return g.main().change_state == M::STATE_STAGE; }},
        PanelTap{"config_review",
                 [](M& m) { m.showConfig(); },
                 O::Config,
                 "anim/base/INPUT_BUTTON_REVIEW",
                 {O::Config},
                 [](GameWorld& g) { return g.main().data_is_review == 1; }},
        PanelTap{"review_check_ok",
                 [](M& m) { m.showReviewCheck(); },
                 O::ReviewCheck,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::Hint},
                 [](GameWorld& g) { return g.main().data_is_review == 1; }},
        PanelTap{"review_check_close",
                 [](M& m) { m.showReviewCheck(); },
                 O::ReviewCheck,
                 "anim/base/INPUT_BUTTON_CLOSE",
                 {}},
        PanelTap{"hint_check_ok",
                 [](M& m) { m.showHintCheck(); },
                 O::HintCheck,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::HintWait0}},
        PanelTap{"hint_check_close",
                 [](M& m) { m.showHintCheck(); },
                 O::HintCheck,
                 "anim/base/INPUT_BUTTON_CLOSE",
                 {}},
        PanelTap{"play_wait_ok",
                 [](M& m) { m.showPlayWait(); },
                 O::PlayWait,
                 "anim/base/INPUT_BUTTON_OK",
                 {}},
        PanelTap{"hint_wait0_ok",
                 [](M& m) { m.showHintWait0(); },
                 O::HintWait0,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::HintWait1}},
        PanelTap{"hint_wait1_ok",
                 [](M& m) { m.showHintWait1(); },
                 O::HintWait1,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::HintWait2}},
        PanelTap{"hint_wait2_ok",
                 [](M& m) { m.showHintWait2(); },
                 O::HintWait2,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::HintWait3}},
        PanelTap{"hint_wait3_ok",
                 [](M& m) { m.showHintWait3(); },
                 O::HintWait3,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::Hint}},
        PanelTap{
            "hint_close", [](M& m) { m.showHint(); }, O::Hint, "anim/base/INPUT_BUTTON_CLOSE", {}},
        PanelTap{"answer_select_cell",
                 [](M& m) {
                   // With two answers, cell 1 is the second one, so the tap must select "two".
                   // This also pins that the cells keep the order given to ask.
                   m.question().ask({"one", "two"});
                   m.showAnswerSelect();
                 },
                 O::AnswerSelect,
                 "anim/base/cells/INPUT_BUTTON_CELL_1",
                 {O::AnswerCheck},
                 [](GameWorld& g) { return g.main().question().selected_answer_str() == "two"; }},
        PanelTap{"answer_select_close",
                 [](M& m) { m.showAnswerSelect(); },
                 O::AnswerSelect,
                 "anim/base/INPUT_BUTTON_CLOSE",
                 {}},
        PanelTap{"answer_check_back",
                 [](M& m) { m.showAnswerCheck(); },
                 O::AnswerCheck,
                 "anim/base/INPUT_BUTTON_BACK",
                 {O::AnswerSelect}},
        PanelTap{"answer_check_ok_right",
                 [](M& m) {
                   // The first answer passed to ask counts as the right one: choosing 0 here leads
                   // to the success panel, and choosing 1 in the next row to the miss panel.
                   m.question().ask({"yes", "no"});
                   // The choice is made directly on the question, so the row starts at the check
                   // panel without going through the selection.
                   m.question().choose(0);
                   m.showAnswerCheck();
                 },
                 O::AnswerCheck,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::Success}},
        PanelTap{"answer_check_ok_wrong",
                 [](M& m) {
                   m.question().ask({"yes", "no"});
                   m.question().choose(1);
                   m.showAnswerCheck();
                 },
                 O::AnswerCheck,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::Miss}},
        PanelTap{"success_ok",
                 [](M& m) { m.showSuccess(); },
                 O::Success,
                 "anim/base/INPUT_BUTTON_OK",
                 {O::Next}},
        PanelTap{
            "miss_ok", [](M& m) { m.showMiss(); }, O::Miss, "anim/base/INPUT_BUTTON_OK", {O::Next}},
        PanelTap{
            "next_close", [](M& m) { m.showNext(); }, O::Next, "anim/base/INPUT_BUTTON_CLOSE", {}},
        PanelTap{"network_close",
                 [](M& m) { m.showNetwork(); },
                 O::Network,
                 "anim/base/INPUT_BUTTON_NETWORK_CLOSE",
                 {O::Network},
                 [](GameWorld& g) { return !g.world().running(); }}),
    [](const ::testing::TestParamInfo<PanelTap>& row) { return std::string(row.param.name); });

// The settings panel is opened first and lies below the popup. The same panel then shows both
// halves: its review button gives no reaction while the popup is up, and its close button works
// once the popup is gone.
TEST(PanelTapsCentrePopup, ItsCloseButtonIsTheOnlyWayOnAndTheGameGoesOnAfterIt) {
  GameWorld g;
  g.start();
  M& m = g.main();
  m.showConfig();
  // The popup as the pacing opens it: the flag at once, the panel with the deferred call.
  m.trap_center_flag = true;
  // The deferred call is made by hand, so the test need not wait for the pacing to do it.
  m.invokeShowTrap();
  kaiwa::GameObject* popup = m.objectTrapCenterBase.get();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->activeSelf());
  // The settings panel's review button lies under the popup's own full-size collider.
  ASSERT_TRUE(g.tap("prefabConfigBase/anim/base/INPUT_BUTTON_REVIEW"));
  // The tap above did find the button's position, so these two lines show that the popup kept it
  // from having any effect.
  EXPECT_TRUE(m.trap_center_flag);
  EXPECT_EQ(m.data_is_review, 0);
  ASSERT_TRUE(g.tap("prefabTrapCenterBase/anim/base/INPUT_BUTTON_AD_CLOSE"));
  EXPECT_FALSE(m.trap_center_flag);
  EXPECT_FALSE(popup->activeSelf());
  // The settings panel has stayed open under the popup all along, and now takes taps again.
  ASSERT_TRUE(g.tap("prefabConfigBase/anim/base/INPUT_BUTTON_CLOSE"));
  EXPECT_FALSE(m.config_flag);
}

// The play scene's next button lies under the open settings panel: a tap there lands on the
// panel's own collider, and only once the panel is closed does it reach the scene.
TEST(PanelTapsModal, ATapBesideTheSettingsButtonsDoesNotReachThePlaySceneBelow) {
  GameWorld g;
  g.start();
  M& m = g.main();
  // The scene change below starts from a settled intro, so that it does not run into the change
  // that start-up itself makes.
  ASSERT_TRUE(g.run().until([&] { return m.main_state == M::STATE_INTRO; }, 200));
  ASSERT_TRUE(g.settle());
  m.setChangeState(M::STATE_PLAY, 0);
  ASSERT_TRUE(g.settle());
  ASSERT_EQ(m.main_state, M::STATE_PLAY);
  // The play scene opens with the waiting panel, whose OK button counts only when its timer is
  // full. It has to be out of the way before the settings panel can be tested alone.
  ASSERT_TRUE(g.run().until([&] { return m.play_wait_timer == 1.0f; }, 400));
  ASSERT_TRUE(g.tap("prefabPlayWaitBase/anim/base/INPUT_BUTTON_OK"));
  ASSERT_FALSE(m.play_wait_flag);

  ASSERT_TRUE(g.tap("prefabPlayBase/anim/base/INPUT_BUTTON_CONFIG"));
  ASSERT_TRUE(m.config_flag);
  // The point is taken once and used again after the panel has closed, so both taps go to exactly
  // the same place.
  auto next = g.run().screenPointOf("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
  ASSERT_TRUE(next.has_value());
  // Press and release are separate here, unlike in tap, so that the hit object can be read while
  // the pointer is down.
  g.run().press(*next);
  g.run().frame();
  EXPECT_TRUE(g.input().hitObject2D.refersTo(m.objectConfigBase.get()))
      << "the point is beside every settings button";
  g.run().release(*next);
  g.run().frame();
  EXPECT_TRUE(m.config_flag);
  // A few more frames, so that a reaction coming late would still be noticed before content_step
  // is read.
  g.run().frames(3);
  auto* play = g.world().findComponent<PlayCode>(PlayCode::kPath);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->content_step, 0) << "the play scene's next button stayed untouched";

  ASSERT_TRUE(g.tap("prefabConfigBase/anim/base/INPUT_BUTTON_CLOSE"));
  ASSERT_FALSE(m.config_flag);
  // The counterpart of the press above: content_step goes from 0 to 1, so the untouched step
  // earlier was due to the panel and not to a point that misses the button.
  g.run().tap(*next);
  EXPECT_EQ(play->content_step, 1) << "with the panel closed the same tap reaches the scene";
}

}  // namespace
}  // namespace kaiwa::game

namespace kaiwa::game {
namespace {

// Every panel is modal: a press in a corner of the screen, beside all of its buttons, lands on
// the panel's own full-size collider.
TEST(PanelTapsModal, EveryPanelTakesAPressBesideItsButtons) {
  GameWorld g;
  g.start();
  M& m = g.main();
  const kaiwa::Vec2 corner{5.0f, 5.0f};
  // Walks the controller's own table, so an overlay added there is covered without a change here.
  for (const M::OverlayRow& row : M::overlayTable()) {
    // The fade panel is left out, as it has no buttons to protect and is already active after
    // creation.
    if (row.id == O::Fade) continue;
    kaiwa::GameObject* panel = m.overlay(row.id).object.get();
    ASSERT_NE(panel, nullptr) << row.prefab_field;
    // The object is switched on directly instead of through its show method, so only the collider
    // is tested and no overlay counts as open.
    panel->setActive(true);
    g.run().press(corner);
    g.run().frame();
    EXPECT_TRUE(g.input().hitObject2D.refersTo(panel)) << row.prefab_field;
    // Releasing and running a frame ends this press, so the next panel gets a new one.
    g.run().release(corner);
    g.run().frame();
    // Two active panels would both cover the corner, and the hit could then belong to the earlier
    // one.
    panel->setActive(false);
  }
}

}  // namespace
}  // namespace kaiwa::game
