// The loading scene: it waits for the download, goes on to the title on success, and on any
// failure shows the error popup whose close button is the only way on: it quits.

#include "game/scenes/resource_code.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "game/core/main_process_code.h"
#include "game/data/connection_code.h"
#include "game/input/input_codes.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using testing::GameWorld;
using Result = ScriptedFetcher::Result;
using Finish = ScriptedFetcher::Finish;

kaiwa::GameObject* popup(GameWorld& g) {
  return g.world().find("prefabResourceBase/popupError");
}

TEST(LoadingScene, WaitsAndIgnoresInputWhileTheDownloadRuns) {
  GameWorld g;
  g.fetch().scriptNext(Result::ok(testing::shippedDataFile()), Finish::never());
  g.start();
  g.run().frames(30);
  g.putCode(INPUT_BUTTON_CLOSE);
  g.run().frames(30);
  EXPECT_TRUE(g.world().running());
  EXPECT_EQ(g.main().main_state, MainProcessCode::STATE_RESOURCE);
  EXPECT_EQ(g.main().sub_state, 1);
  ASSERT_NE(popup(g), nullptr);
  EXPECT_FALSE(popup(g)->activeSelf());
}

TEST(LoadingScene, GoesOnToTheTitleOnceTheDataFileIsStored) {
  GameWorld g;
  g.start();
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 120));
  auto* connection = g.world().findComponent<ConnectionCode>(ConnectionCode::kPath);
  EXPECT_EQ(connection->connection_status, ConnectionCode::CONNECTION_NULL);
  EXPECT_TRUE(g.data().DATA_TITLES[7].has_value());
  EXPECT_GE(g.main().trap_count, 0);
  EXPECT_LE(g.main().trap_count, g.data().TRAP_CENTER_COUNT_RAND);
}

class LoadingSceneError : public ::testing::Test {
 protected:
  void SetUp() override {
    g.fetch().scriptNext(Result::httpError(500));
    g.start();
    ASSERT_TRUE(g.run().until([&] { return g.main().sub_state == 3; }, 120));
    ASSERT_NE(popup(g), nullptr);
    ASSERT_TRUE(popup(g)->activeInHierarchy());
  }
  GameWorld g;
};

TEST_F(LoadingSceneError, IgnoresEveryInputButTheCloseButton) {
  for (int code : {INPUT_BUTTON_OK, INPUT_BUTTON_START, INPUT_BUTTON_NEXT, INPUT_BUTTON_BACK}) {
    g.putCode(code);
    g.run().frame();
  }
  // A tap beside the popup's button lands on the popup's own full-size collider.
  auto screen = g.world().screenSize();
  g.run().tap({screen.x * 0.5f, screen.y * 0.1f});
  g.run().frames(5);
  EXPECT_TRUE(g.world().running());
  EXPECT_EQ(g.main().sub_state, 3);
}

TEST_F(LoadingSceneError, QuitsWhenTheCloseButtonIsTapped) {
  ASSERT_TRUE(g.tap("prefabResourceBase/popupError/INPUT_BUTTON_CLOSE"));
  EXPECT_FALSE(g.world().running());
}

}  // namespace
}  // namespace kaiwa::game
