// The bot in a headless world of the real game, for what the end-to-end runs cannot show.

#include "bots/autoplay_bot.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/object.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::bots {
namespace {

using game::MainProcessCode;

TEST(AutoplayBot, NeverPressesACoveredButtonAndSaysWhatCoversIt) {
  game::testing::GameWorld g;
  AutoplayOptions options;
  options.stuck_seconds = 20.0;
  std::ostringstream out;
  AutoplayBot* bot = attachAutoplay(g.world(), options, out, nullptr);
  ASSERT_NE(bot, nullptr);
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 600));
  // A panel over the title that the game does not serve: its full-size collider covers start.
  g.main().objectTrapCenterBase->setActive(true);
  g.run().until([&] { return bot->exitCode() >= 0; }, 60 * 60);
  EXPECT_EQ(g.main().main_state, MainProcessCode::STATE_INTRO);
  EXPECT_EQ(g.main().change_state, 0);
  EXPECT_EQ(bot->exitCode(), 1);
  EXPECT_NE(out.str().find("autoplay stuck: scene=intro"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("covered by"), std::string::npos) << out.str();
}

TEST(AutoplayBot, ClosesTheCentrePopupAndGoesOn) {
  game::testing::GameWorld g;
  std::ostringstream out;
  AutoplayOptions options;
  options.stages = {1};
  AutoplayBot* bot = attachAutoplay(g.world(), options, out, nullptr);
  ASSERT_NE(bot, nullptr);
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 600));
  g.main().trap_center_flag = true;
  g.main().objectTrapCenterBase->setActive(true);
  ASSERT_TRUE(g.run().until([&] { return bot->exitCode() >= 0; }, 60 * 600));
  EXPECT_EQ(bot->exitCode(), 0) << out.str();
  EXPECT_FALSE(g.main().trap_center_flag);
  ASSERT_EQ(bot->summary().attempts.size(), 1u);
  EXPECT_TRUE(bot->summary().attempts[0].ending);
}

}  // namespace
}  // namespace kaiwa::bots
