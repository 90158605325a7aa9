// The monkey over the real game. KAIWA_MONKEY_FRAMES and KAIWA_MONKEY_SEED make the long run
// of the reliability script from the same test.

#include "bots/monkey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "bots/autoplay_bot.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::bots {
namespace {

long long fromEnvironment(const char* name, long long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoll(v) : fallback;
}

TEST(Monkey, RandomTapsAndDragsLeaveTheGameConsistent) {
  const long long frames = fromEnvironment("KAIWA_MONKEY_FRAMES", 20000);
  const auto seed = static_cast<uint64_t>(fromEnvironment("KAIWA_MONKEY_SEED", 1));
  game::testing::GameWorld g;
  Monkey monkey(g.world(), seed);
  for (long long f = 0; f < frames && g.world().running(); ++f) {
    monkey.act();
    g.run().frame();
    monkey.check();
  }
  std::cout << monkey.summary();
  EXPECT_TRUE(g.world().running()) << "the game quit";
  EXPECT_EQ(monkey.report().finding_count, 0) << monkey.summary();
  EXPECT_TRUE(monkey.report().scenes.count("play")) << monkey.summary();
}

// Turns with the autoplay bot take the monkey into every scene, the ending's included, which a
// stage read to its end by random presses alone would not reach.
TEST(Monkey, TurnsWithTheAutoplayBotReachEveryScene) {
  const long long frames = fromEnvironment("KAIWA_MONKEY_FRAMES", 20000);
  const auto seed = static_cast<uint64_t>(fromEnvironment("KAIWA_MONKEY_SEED", 1));
  game::testing::GameWorld g;
  AutoplayOptions options;
  options.seed = seed;
  options.miss_rate = 0.3;
  options.hint_rate = 0.3;
  options.quit_when_done = false;
  options.stuck_seconds = 1e9;  // the monkey's turns are what stands still
  std::ostringstream out;
  AutoplayBot* bot = attachAutoplay(g.world(), options, out, nullptr);
  ASSERT_NE(bot, nullptr);
  Monkey monkey(g.world(), seed);
  // A review taken by a random press on a review button closes the review prompt for good, so
  // the prompt is owed only while no review came first.
  bool reviewed_before_prompt = false;
  for (long long f = 0; f < frames && g.world().running(); ++f) {
    // 1500 frames for the bot, then 300 for the monkey.
    const bool monkeys_turn = f % 1800 >= 1500;
    if (f % 1800 == 1500) bot->setPaused(true);
    if (f % 1800 == 0) {
      monkey.letGo();
      bot->setPaused(false);
    }
    if (monkeys_turn) monkey.act();
    g.run().frame();
    monkey.check();
    if (g.main().data_is_review != 0 && !monkey.report().overlays.count("review_check_flag"))
      reviewed_before_prompt = true;
  }
  std::cout << monkey.summary();
  EXPECT_TRUE(g.world().running()) << "the game quit";
  EXPECT_EQ(monkey.report().finding_count, 0) << monkey.summary();
  for (const char* scene : {"intro", "stage", "play", "ending", "gameover"})
    EXPECT_TRUE(monkey.report().scenes.count(scene)) << scene << "\n" << monkey.summary();
  // Every overlay but the network notice, which nothing in the game opens.
  for (const OverlayRow* row : overlaySlots()) {
    if (row->flag_name == "network_flag") continue;
    if (row->flag_name == "review_check_flag" && reviewed_before_prompt) continue;
    EXPECT_TRUE(monkey.report().overlays.count(std::string(row->flag_name))) << row->flag_name;
  }
}

// Each broken invariant, made by hand, is a finding.
TEST(Monkey, ReportsEachBrokenInvariant) {
  struct Case {
    const char* name;
    void (*breakIt)(game::testing::GameWorld&);
    const char* finding;
  };
  const Case cases[] = {
      {"state", [](game::testing::GameWorld& g) { g.main().main_state = 4500; },
       "is no game state"},
      {"flag without panel", [](game::testing::GameWorld& g) { g.main().config_flag = true; },
       "config_flag is set but its panel is hidden"},
      {"panel without flag",
       [](game::testing::GameWorld& g) { g.main().objectHintBase->setActive(true); },
       "hint_flag is clear but its panel is shown"},
      {"centre panel without flag",
       [](game::testing::GameWorld& g) { g.main().objectTrapCenterBase->setActive(true); },
       "trap_center_flag is clear"},
      {"failure logged",
       [](game::testing::GameWorld& g) { g.world().log().write("store: save failed (disk full)"); },
       "log: store: save failed"},
  };
  for (const Case& c : cases) {
    game::testing::GameWorld g;
    Monkey monkey(g.world(), 1);
    ASSERT_TRUE(g.run().until(
        [&] { return g.main().main_state == game::MainProcessCode::STATE_INTRO; }, 600))
        << c.name;
    monkey.check();
    ASSERT_EQ(monkey.report().finding_count, 0) << c.name << "\n" << monkey.summary();
    c.breakIt(g);
    monkey.check();
    EXPECT_NE(monkey.summary().find(c.finding), std::string::npos) << c.name << "\n"
                                                                   << monkey.summary();
  }
}

}  // namespace
}  // namespace kaiwa::bots
