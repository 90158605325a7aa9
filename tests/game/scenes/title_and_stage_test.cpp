// The title and the stage select on a headless world, pressed through their real buttons:
// the sound switch, the links, the recommended apps, the 300-press gesture, page turns and
// their lock, titles and ribbons.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/intro_code.h"
#include "game/scenes/play_world.h"
#include "game/scenes/stage_code.h"

namespace kaiwa::game::testing {
namespace {

using M = MainProcessCode;

// The title with the sound switched on, whatever volume was loaded. The pointer to the scene's
// component is looked up in a member initializer, so w must stay declared before intro_: members
// are built in that order.
class Title : public ::testing::Test {
 protected:
  Title() { w.main().data_volume = 1.0f; }
  void press(const std::string& button) { w.tap("prefabIntroBase/anim/base/" + button); }
  // A press that begins on empty screen, beside every button.
  void pressEmpty() { w.g.run().tap({10.0f, 10.0f}); }
  int32_t count() { return intro_->count; }
  IntroCode* intro() { return intro_; }
  PlayWorld w;
  IntroCode* intro_ = w.g.world().findComponent<IntroCode>("System/IntroCode");
};

TEST_F(Title, TheSoundSwitchMutesSavesAndShowsItsOtherFace) {
  // The volume was written directly to the field, so the buttons are refreshed before the test
  // looks at which face is shown.
  if (intro()) intro()->setStatus();
  ASSERT_TRUE(w.active("prefabIntroBase/anim/base/INPUT_BUTTON_SOUND_ON"));
  press("INPUT_BUTTON_SOUND_ON");
  EXPECT_EQ(w.main().data_volume, 0.0f);
  EXPECT_EQ(w.g.channel("AudioBGM").volume(), 0.0f);
  EXPECT_EQ(w.g.channel("AudioSE2").volume(), 0.0f);
  EXPECT_EQ(w.g.store().getFloat("data_volume"), 0.0f);
  // The value read back could still be waiting to be written; a count of zero pending writes shows
  // the switch also saved it.
  EXPECT_EQ(w.g.store().pendingWrites(), 0u) << "saved";
  EXPECT_FALSE(w.active("prefabIntroBase/anim/base/INPUT_BUTTON_SOUND_ON"));
  EXPECT_TRUE(w.active("prefabIntroBase/anim/base/INPUT_BUTTON_SOUND_OFF"));
  press("INPUT_BUTTON_SOUND_OFF");
  EXPECT_EQ(w.main().data_volume, 1.0f);
  EXPECT_EQ(w.g.channel("AudioSE0").volume(), 1.0f);
  EXPECT_TRUE(w.active("prefabIntroBase/anim/base/INPUT_BUTTON_SOUND_ON"));
}

TEST_F(Title, LinksOpenThroughTheLinkService) {
  // The addresses are put into the settings before the presses, so each expected call can be
  // traced to its own button. The review link comes from the data tables instead.
  w.g.settings().set("osusume_url_3", "https://apps.test/three");
  w.g.settings().set("privacy_policy_url", "https://maker.test/pp");
  press("INPUT_BUTTON_OSUSUME3");
  press("INPUT_BUTTON_PP");
  press("INPUT_BUTTON_REVIEW");
  EXPECT_EQ(w.g.services().links.calls,
            (std::vector<std::string>{"open https://apps.test/three", "open https://maker.test/pp",
                                      "open " + w.g.data().ANDROID_STORE_URL.value_or("")}));
  EXPECT_EQ(w.main().data_is_review, 1);
  press("INPUT_BUTTON_SHARE");
  w.g.run().frame();  // the picture share ends in a later frame
  EXPECT_EQ(w.g.services().share.calls.size(), 1u);
}

TEST_F(Title, RecommendedAppsAreHiddenWhenTheDataFileSaysZero) {
  // Only 0 hides the buttons; 7 is there to show that the value is a switch and not a number of
  // apps.
  for (int32_t osusume : {0, 1, 7}) {
    SCOPED_TRACE(osusume);
    w.g.data().OSUSUME = osusume;
    if (intro()) intro()->setStatus();
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(w.active("prefabIntroBase/anim/base/INPUT_BUTTON_OSUSUME" + std::to_string(i)),
                osusume != 0);
  }
  // Gives the hidden button an address it could open, so that an empty call list is due to the
  // button being hidden and not to a lack of anything to open.
  w.g.settings().set("osusume_url_0", "https://apps.test/zero");
  w.g.data().OSUSUME = 0;
  if (intro()) intro()->setStatus();
  EXPECT_FALSE(w.g.tap("prefabIntroBase/anim/base/INPUT_BUTTON_OSUSUME0") &&
               !w.g.services().links.calls.empty());
  EXPECT_TRUE(w.g.services().links.calls.empty());
}

TEST_F(Title, The300thPressOnEmptyScreenClearsEveryStageAndSaves) {
  // Starts with no stage cleared, so that the ones found after the 300th press can only come from
  // the gesture.
  w.main().data_clear.fill(0);
  for (int i = 0; i < 299; ++i) pressEmpty();
  press("INPUT_BUTTON_REVIEW");  // presses on buttons do not count
  EXPECT_EQ(count(), 299);
  EXPECT_EQ(w.main().data_clear[0], 0);
  pressEmpty();
  EXPECT_EQ(count(), 300);
  for (int32_t c : w.main().data_clear) EXPECT_EQ(c, 1);
  // One entry is read back from the store as well, and no write may be pending: the clears must be
  // saved and not just held in memory.
  EXPECT_EQ(w.g.store().getInt("data_clear[7]"), 1);
  EXPECT_EQ(w.g.store().pendingWrites(), 0u);
  const auto& lines = w.g.log().lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "### count : 300"), 1);
  pressEmpty();
  // The count runs on past 300 and does not wrap to 0.
  EXPECT_EQ(count(), 301);
  // Back at the title the count starts again.
  press("INPUT_BUTTON_START");
  w.settle();
  w.tap("prefabStageBase/anim/base/INPUT_BUTTON_BACK");
  w.settle();
  EXPECT_EQ(count(), 0);
}

// Reaches the stage select through the title's own start button. The component is looked up in the
// constructor's body, after settle(), once the scene change is over.
class StageSelect : public ::testing::Test {
 protected:
  StageSelect() {
    w.tap("prefabIntroBase/anim/base/INPUT_BUTTON_START");
    w.settle();
    stage_ = w.g.world().findComponent<StageCode>("System/StageCode");
    // A fatal ASSERT cannot be used in a constructor, so a failed lookup is only recorded here.
    EXPECT_NE(stage_, nullptr);
  }
  StageCode* stage() { return stage_; }
  float pageTimer() { return stage_->page_timer; }
  float stripX() {
    kaiwa::GameObject* strip = w.find("prefabStageBase/anim/base/anim_page");
    return strip ? strip->localPosition().x : 1e9f;
  }
  PlayWorld w;
  StageCode* stage_ = nullptr;
};

TEST_F(StageSelect, TitlesAndRibbonsFollowTheDataAndTheClears) {
  // The 2 for stage 5 checks that any value other than 0 counts as cleared, not just 1.
  w.main().data_clear = {1, 0, 0, 0, 0, 2, 0, 1};
  if (stage()) stage()->setStatus();
  for (int i = 0; i < 8; ++i) {
    // Each page holds four stages, and the numbering runs on across pages: stage 5 is text5 on
    // page1.
    const std::string page = i < 4 ? "page0" : "page1";
    const std::string base = "prefabStageBase/anim/base/anim_page/" + page + "/";
    EXPECT_EQ(w.text(base + "text" + std::to_string(i)),
              w.g.data().DATA_TITLES[static_cast<size_t>(i)].value_or(""));
    EXPECT_EQ(w.active(base + "clear_ribon" + std::to_string(i)), i == 0 || i == 5 || i == 7);
  }
}

TEST_F(StageSelect, APageTurnPlaysItsClipAndIgnoresPressesForAFifthOfASecond) {
  w.tap("prefabStageBase/anim/base/INPUT_BUTTON_RIGHT");
  EXPECT_EQ(w.main().selected_page, 1);
  // The lock is set to its full 0.2 seconds by the turn and counts down to exactly 0, which the
  // waits in these tests rely on.
  EXPECT_FLOAT_EQ(pageTimer(), 0.2f);
  // Pressed during the turn: lost, though the page has not finished moving.
  w.g.putCode(INPUT_BUTTON_LEFT);
  w.g.run().frame();
  EXPECT_EQ(w.main().selected_page, 1);
  // Cell 4 is on the page being turned to, so it would choose a stage if the lock let it through.
  // A change_state still at 0 shows that it was dropped.
  w.g.putCode(INPUT_BUTTON_CELL_ + 4);
  w.g.run().frame();
  EXPECT_EQ(w.main().change_state, 0);
  ASSERT_TRUE(w.g.run().until([&] { return pageTimer() == 0.0f; }, 60));
  // The lock and the clip are separate, so a few frames more are run before the strip's resting
  // place is read.
  w.g.run().frames(2);
  EXPECT_FLOAT_EQ(stripX(), -6.0f) << "the clip ends at the second page";
  // The same kind of press works once the lock has run out: cell 5 selects stage 5 and asks for
  // the play scene.
  w.tap("prefabStageBase/anim/base/anim_page/page1/INPUT_BUTTON_CELL_5");
  EXPECT_EQ(w.main().selected_stage, 5);
  EXPECT_EQ(w.main().change_state, M::STATE_PLAY);
}

// The arrow that has no page to turn to is dimmed, and still clicks.
TEST_F(StageSelect, TurningPastEitherEndClicksButChangesNothing) {
  auto alpha = [&](const char* arrow) {
    kaiwa::GameObject* o = w.find(std::string("prefabStageBase/anim/base/") + arrow);
    return o ? o->alpha() : -1.0f;
  };
  // On entry the first page is open, so the left arrow is the dimmed one. After the turn the two
  // arrows swap.
  EXPECT_LT(alpha("INPUT_BUTTON_LEFT"), 1.0f);
  EXPECT_FLOAT_EQ(alpha("INPUT_BUTTON_RIGHT"), 1.0f);
  w.tap("prefabStageBase/anim/base/INPUT_BUTTON_LEFT");
  EXPECT_EQ(w.main().selected_page, 0);
  EXPECT_FLOAT_EQ(pageTimer(), 0.0f) << "no turn, no lock";
  w.tap("prefabStageBase/anim/base/INPUT_BUTTON_RIGHT");
  EXPECT_FLOAT_EQ(alpha("INPUT_BUTTON_LEFT"), 1.0f);
  EXPECT_LT(alpha("INPUT_BUTTON_RIGHT"), 1.0f);
  // Without this wait the next press would be swallowed by the lock, and the test would pass
  // without ever trying to turn past the last page.
  ASSERT_TRUE(w.g.run().until([&] { return pageTimer() == 0.0f; }, 60));
  w.tap("prefabStageBase/anim/base/INPUT_BUTTON_RIGHT");
  EXPECT_EQ(w.main().selected_page, 1);
  EXPECT_FLOAT_EQ(pageTimer(), 0.0f);
}

TEST_F(StageSelect, ComingBackFromPlayReopensTheLastPage) {
  w.tap("prefabStageBase/anim/base/INPUT_BUTTON_RIGHT");
  ASSERT_TRUE(w.g.run().until([&] { return pageTimer() == 0.0f; }, 60));
  // The stage scene is asked for directly, without a visit to play. Its entry has to place the
  // strip from selected_page, and -6 is where the second page rests.
  w.main().setChangeState(M::STATE_STAGE, 0);
  w.settle();
  EXPECT_FLOAT_EQ(stripX(), -6.0f);
}

}  // namespace
}  // namespace kaiwa::game::testing

namespace kaiwa::game::testing {
namespace {

// A fast player taps quicker than the frames come: every press still counts once.
TEST(TitleFastTaps, PressesQuickerThanFramesAreEachCounted) {
  // Press and release both arrive before the next frame, so a reader that only looked at the
  // button's state once a frame would miss them.
  PlayWorld w;
  auto* intro = w.g.world().findComponent<IntroCode>("System/IntroCode");
  ASSERT_NE(intro, nullptr);
  for (int i = 0; i < 40; ++i) {
    w.g.run().press({10.0f, 10.0f});
    w.g.run().release({10.0f, 10.0f});
    w.g.run().frame();
  }
  // Extra frames leave time for presses that are handled later than the frame they arrived in. The
  // total must then be exactly 40, with none lost and none counted twice.
  w.g.run().frames(90);
  EXPECT_EQ(intro->count, 40);
}

}  // namespace
}  // namespace kaiwa::game::testing
