// Whether the world says it is still, on the real main scene: the title at rest is still (the
// window may sleep), and a waiting panel whose bar fills, a fade and a held pointer are not.

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animation_player.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using M = MainProcessCode;
using testing::GameWorld;

// What keeps the world from being still, for a failure message.
std::string whyMoving(kaiwa::World& world) {
  std::string why;
  if (world.routineCount() > 0) why += " routines=" + std::to_string(world.routineCount());
  auto visit = [&](auto& self, kaiwa::GameObject& o) -> void {
    if (auto* a = o.getComponent<kaiwa::AnimationPlayer>();
        a && a->activeAndAlive() && a->isPlaying())
      why += " animation:" + o.path();
    for (auto& child : o.children()) self(self, *child);
  };
  for (auto& root : world.roots()) visit(visit, *root);
  return why;
}

class Stillness : public ::testing::Test {
 protected:
  // The title, once its fade-in has ended.
  void toTitle() {
    g.start();
    ASSERT_TRUE(g.settle());
    g.run().seconds(2.0);
    ASSERT_EQ(g.main().main_state, M::STATE_INTRO);
  }
  GameWorld g;
};

TEST_F(Stillness, TheTitleAtRestIsStillAndStaysSo) {
  toTitle();
  for (int i = 0; i < 30; ++i) {
    g.run().frame();
    EXPECT_FALSE(g.world().moving()) << "frame " << i << ":" << whyMoving(g.world());
  }
}

TEST_F(Stillness, AFillingWaitingPanelMovesUntilItIsFull) {
  toTitle();
  g.main().showPlayWait();
  g.run().frame();
  while (g.main().play_wait_timer < 1.0f) {
    EXPECT_TRUE(g.world().moving()) << "filling at " << g.main().play_wait_timer;
    g.run().frame();
    if (g.world().clock().time > 60.0) break;
  }
  EXPECT_EQ(g.main().play_wait_timer, 1.0f);
  g.run().frames(3);
  EXPECT_FALSE(g.world().moving()) << "full, the panel waits for its OK:" << whyMoving(g.world());
}

TEST_F(Stillness, AFadeToAnotherSceneMovesForItsWholeLength) {
  toTitle();
  g.main().setChangeState(M::STATE_STAGE, 0);
  int frames = 0;
  while (g.main().change_state != 0 && frames < 600) {
    g.run().frame();
    ++frames;
    if (g.main().change_state != 0) {
      EXPECT_TRUE(g.world().moving()) << "frame " << frames;
    }
  }
  EXPECT_GT(frames, 10);
}

}  // namespace
}  // namespace kaiwa::game
