// An allocation failure under the frame, in the middle of play with a panel open: the game
// drops the scene and the panel and shows the loading scene's error popup, whose button quits;
// it never aborts, and a failure that comes back while the popup shows ends the run.

#include <gtest/gtest.h>

#include <new>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/main_process_code.h"
#include "game/scenes/play_world.h"
#include "game/scenes/resource_code.h"

namespace kaiwa::game {
namespace {

using M = MainProcessCode;

// Fails its late tick's allocation `failures` times, once a frame.
class Starving : public kaiwa::Component {
 public:
  unsigned frameHooks() const override { return kLateTick; }
  void lateTick() override {
    if (failures > 0) {
      --failures;
      throw std::bad_alloc();
    }
  }
  int failures = 1;
};

Starving& starve(testing::PlayWorld& p) {
  return static_cast<Starving&>(
      p.g.world().createRoot("Starving").attach(std::make_unique<Starving>()));
}

TEST(OutOfMemory, DuringPlayWithAPanelOpenEndsInTheErrorPopupWhoseButtonQuits) {
  testing::PlayWorld p;
  p.setStory(0, testing::plainRows(4));
  p.enterStage(0);
  p.main().showConfig();
  p.g.run().frame();
  ASSERT_TRUE(p.main().config_flag);

  starve(p);
  p.g.run().frames(3);
  EXPECT_TRUE(p.g.log().contains("late tick hook of Starving failed: out of memory"));
  EXPECT_TRUE(p.g.log().contains("error: out of memory; the error popup is shown"));
  EXPECT_EQ(p.main().main_state, M::STATE_RESOURCE);
  EXPECT_EQ(p.main().sub_state, ResourceCode::kErrorStep);
  EXPECT_FALSE(p.main().config_flag);
  EXPECT_FALSE(p.main().objectConfigBase->activeSelf());
  EXPECT_EQ(p.find("prefabPlayBase"), nullptr);
  EXPECT_TRUE(p.active("prefabResourceBase/popupError"));

  p.tap("prefabResourceBase/popupError/INPUT_BUTTON_CLOSE");
  p.g.run().frames(2);
  EXPECT_FALSE(p.g.world().running());
}

TEST(OutOfMemory, AFailureAgainWhileTheErrorPopupShowsEndsTheRun) {
  testing::PlayWorld p;
  starve(p).failures = 2;
  p.g.run().frames(6);
  EXPECT_TRUE(
      p.g.log().contains("error: out of memory again while the error popup shows; quitting"));
  EXPECT_FALSE(p.g.world().running());
}

}  // namespace
}  // namespace kaiwa::game
