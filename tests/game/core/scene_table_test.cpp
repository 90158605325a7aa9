// The scene table on the real main scene: each row's scene runs in its state, and the row finds
// the screen that scene cloned, which is what the bots look at.

#include <gtest/gtest.h>

#include <string>

#include "bots/game_view.h"
#include "engine/core/object.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using M = MainProcessCode;
using testing::GameWorld;

TEST(SceneTable, EachRowFindsTheScreenItsSceneClonedAndNamesIt) {
  GameWorld g;
  g.start();
  for (const M::SceneRow& row : M::sceneTable()) {
    SCOPED_TRACE(std::string(row.name));
    g.main().setChangeState(row.state, 1);
    ASSERT_TRUE(g.settle());
    ASSERT_EQ(g.main().main_state, row.state);
    const std::string clone(row.prefab.substr(row.prefab.rfind('/') + 1));
    kaiwa::GameObject* screen = g.main().sceneScreen(row.state);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen, g.world().find(clone));
    EXPECT_EQ(bots::GameView(g.world()).sceneRoot(), screen);
    EXPECT_EQ(bots::sceneName(row.state), row.name);
    EXPECT_TRUE(bots::isGameState(row.state));
    for (const M::SceneRow& other : M::sceneTable()) {
      if (other.state == row.state) continue;
      EXPECT_EQ(g.main().sceneScreen(other.state), nullptr) << other.name;
    }
  }
  EXPECT_EQ(bots::sceneName(M::STATE_NULL), "null");
  EXPECT_EQ(bots::sceneName(4321), "state=4321");
  EXPECT_FALSE(bots::isGameState(4321));
}

}  // namespace
}  // namespace kaiwa::game
