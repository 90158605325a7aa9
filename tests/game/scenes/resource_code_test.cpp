// The loading scene: it waits for the download, goes on to the title on success, and on any
// failure shows the error popup whose close button is the only way on: it quits.

#include "game/scenes/resource_code.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/object.h"
#include "game/core/main_process_code.h"
#include "game/data/connection_code.h"
#include "game/input/input_codes.h"
#include "game/register_components.h"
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
  g.main().trap_count = -1;  // no draw can give it: it stays only if the scene draws none
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 120));
  auto* connection = g.world().findComponent<ConnectionCode>(ConnectionCode::kPath);
  EXPECT_EQ(connection->connection_status, ConnectionCode::CONNECTION_NULL);
  EXPECT_TRUE(g.data().DATA_TITLES[7].has_value());
  EXPECT_GE(g.main().trap_count, 0);
  EXPECT_LE(g.main().trap_count, g.data().TRAP_CENTER_COUNT_RAND);
}

// The loaded file's TRAP_CENTER_COUNT_RAND bounds every draw of the popup count, from the
// loading scene's on; a negative one counts as 0.
TEST(LoadingScene, DrawsThePopupCountFromZeroToTheTunableAndNeverBelowZero) {
  struct Case {
    const char* written;
    int32_t most;
  };
  for (const Case& c : {Case{"-3", 0}, Case{"0", 0}, Case{"2", 2}}) {
    std::string body = testing::shippedDataFile();
    // Whatever the shipped file holds, the value between the quotes is replaced.
    const std::string key = "\"android_trap_center_count_rand\": \"";
    const size_t at = body.find(key);
    ASSERT_NE(at, std::string::npos);
    const size_t end = body.find('"', at + key.size());
    ASSERT_NE(end, std::string::npos);
    body.replace(at + key.size(), end - at - key.size(), c.written);
    GameWorld g;
    g.fetch().scriptNext(Result::ok(body));
    g.start();
    g.main().trap_count = -1;  // as above: only the scene's own draw replaces it
    ASSERT_TRUE(
        g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 120))
        << c.written;
    ASSERT_EQ(g.data().TRAP_CENTER_COUNT_RAND, std::stoi(c.written));
    EXPECT_GE(g.main().trap_count, 0) << c.written << ": the loading scene drew the count";
    EXPECT_LE(g.main().trap_count, c.most) << c.written;
    std::set<int32_t> drawn{g.main().trap_count};
    for (int i = 0; i < 60; ++i) {
      g.main().drawTrapCount();
      drawn.insert(g.main().trap_count);
    }
    EXPECT_EQ(*drawn.begin(), 0) << c.written;
    EXPECT_EQ(*drawn.rbegin(), c.most) << c.written;
  }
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

namespace kaiwa::game {
namespace {

// A world set up without a web fetch: the loading scene says so at once and shows the error
// popup instead of waiting for a download that can never come.
TEST(LoadingScene, WithoutAWebFetchShowsTheErrorPopupAndSaysWhatIsMissing) {
  kaiwa::testing::TestWorldOptions options;
  options.resource_root = testing::contentResources();
  kaiwa::testing::TestWorld tw(options);
  registerGameComponents(tw.registry());
  ASSERT_TRUE(tw.world().loadScene("Scenes/Main"));
  tw.run().frames(3);
  auto* m = tw.world().findComponent<MainProcessCode>(MainProcessCode::kPath);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->main_state, MainProcessCode::STATE_RESOURCE);
  EXPECT_EQ(m->sub_state, 3);
  EXPECT_TRUE(tw.log().contains("loading: the data file cannot be fetched: no web fetch service"));
  kaiwa::GameObject* error = tw.world().find("prefabResourceBase/popupError");
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->activeInHierarchy());
  ASSERT_TRUE(tw.run().tapObject("prefabResourceBase/popupError/INPUT_BUTTON_CLOSE"));
  EXPECT_FALSE(tw.world().running());
}

}  // namespace
}  // namespace kaiwa::game
