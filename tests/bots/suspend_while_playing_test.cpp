// The real game played by the bot while the system suspends and resumes it at random frames
// (the pause hook schedules the reminders each time): mid-question, in a hint wait, in the
// centre popup's delay, during a fade. Every stage still reaches its ending, no game time passes
// while suspended, and each suspension, and the quit at the end, leaves one set of reminders.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "bots/autoplay_bot.h"
#include "engine/core/world.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa {
namespace {

TEST(SuspendWhilePlaying, EveryStageReachesItsEndingThroughRandomSuspensions) {
  game::testing::GameWorld g;
  bots::AutoplayOptions options;
  options.stages = {1, 2, 3};
  options.seed = 4;
  options.miss_rate = 0.3;
  options.hint_rate = 0.5;
  options.stuck_seconds = 120.0;
  std::ostringstream out;
  bots::AutoplayBot* bot = bots::attachAutoplay(g.world(), options, out, nullptr);
  ASSERT_NE(bot, nullptr);

  std::mt19937 random(11);
  std::uniform_int_distribution<int> gap(1, 90), held(1, 5);
  int suspensions = 0;
  for (int guard = 0; bot->exitCode() < 0 && guard < 20000; ++guard) {
    g.run().frames(gap(random));
    if (bot->exitCode() >= 0) break;
    g.world().setPaused(true);
    const double time = g.world().clock().time;
    g.run().frames(held(random));
    EXPECT_EQ(g.world().clock().time, time) << "game time passes while suspended";
    g.world().setPaused(false);
    ++suspensions;
  }
  EXPECT_EQ(bot->exitCode(), 0) << out.str();
  EXPECT_EQ(bot->summary().endings, 3) << out.str();
  EXPECT_GT(suspensions, 50);
  const auto& reminders = g.services().notifications;
  const size_t sets = static_cast<size_t>(suspensions) + 1;  // the bot's quit ends the run
  EXPECT_EQ(reminders.count("cancelAll"), sets);
  EXPECT_EQ(reminders.count("schedule"), 3u * sets);
}

}  // namespace
}  // namespace kaiwa
