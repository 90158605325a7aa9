// The bot in a headless world of the real game, for what the end-to-end runs cannot show.

#include "bots/autoplay_bot.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/physics/box_collider.h"
#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/support/game_world.h"

namespace kaiwa::bots {
namespace {

using game::MainProcessCode;

// The bot attached for `options` and the game run to the title; null (and a failure) if either
// does not happen.
AutoplayBot* botAtTitle(game::testing::GameWorld& g, const AutoplayOptions& options,
                        std::ostream& out) {
  AutoplayBot* bot = attachAutoplay(g.world(), options, out, nullptr);
  if (!bot) {
    ADD_FAILURE() << "no bot";
    return nullptr;
  }
  if (!g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 600)) {
    ADD_FAILURE() << "the title never came";
    return nullptr;
  }
  return bot;
}

TEST(AutoplayBot, NeverPressesACoveredButtonAndSaysWhatCoversIt) {
  game::testing::GameWorld g;
  AutoplayOptions options;
  options.stuck_seconds = 20.0;
  std::ostringstream out;
  AutoplayBot* bot = botAtTitle(g, options, out);
  ASSERT_NE(bot, nullptr);
  // A panel over the title that the game does not serve: its full-size collider covers start.
  g.main().objectTrapCenterBase->setActive(true);
  ASSERT_TRUE(g.run().until([&] { return bot->exitCode() >= 0; }, 60 * 60));
  EXPECT_EQ(g.main().main_state, MainProcessCode::STATE_INTRO);
  EXPECT_EQ(g.main().change_state, 0);
  EXPECT_EQ(bot->exitCode(), 1);
  EXPECT_NE(out.str().find("autoplay stuck: scene=intro"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("covered by"), std::string::npos) << out.str();
}

TEST(AutoplayBot, ADataFileThatDoesNotLoadIsReportedAtOnceAsTheErrorPopup) {
  game::testing::GameWorld g;
  g.fetch().scriptNext(kaiwa::ScriptedFetcher::Result::ok("{\"broken\": "));
  AutoplayOptions options;
  std::ostringstream out;
  AutoplayBot* bot = attachAutoplay(g.world(), options, out, nullptr);
  ASSERT_NE(bot, nullptr);
  // Its only button quits the game: nothing a player does there plays on.
  ASSERT_TRUE(g.run().until([&] { return bot->exitCode() >= 0; }, 600)) << out.str();
  EXPECT_EQ(bot->exitCode(), 1);
  EXPECT_NE(out.str().find("autoplay stuck: scene=resource"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("step=error popup open"), std::string::npos) << out.str();
}

// A card of the kind the advert stand-ins draw: a full-size blocker and a "close" button that
// takes the card away when a press ends on it.
class CloseOnTap : public kaiwa::Component {
 public:
  unsigned frameHooks() const override { return kTick; }
  void tick() override {
    kaiwa::PointerDevice& p = world().pointer();
    if (p.touchCount() == 0 || p.touch().phase != kaiwa::TouchPhase::Ended) return;
    Screen screen(world());
    if (screen.topmostAt(p.touch().position) == object().find("close")) object().setActive(false);
  }
};

kaiwa::GameObject& addBox(kaiwa::GameObject& parent, const char* name, Vec2 size) {
  kaiwa::GameObject& o = parent.createChild(name);
  auto box = std::make_unique<kaiwa::BoxCollider>();
  box->size = size;
  o.attach(std::move(box));
  return o;
}

TEST(AutoplayBot, ClosesACardThatCoversTheGameByItsCloseButton) {
  game::testing::GameWorld g;
  std::ostringstream out;
  AutoplayOptions options;
  options.stages = {1};
  AutoplayBot* bot = botAtTitle(g, options, out);
  ASSERT_NE(bot, nullptr);
  kaiwa::GameObject& card = g.world().createRoot("Card");
  card.setLayer(kaiwa::Layer::Advert);
  addBox(card, "blocker", {20.0f, 20.0f});
  addBox(card, "close", {0.5f, 0.5f}).setLocalPosition({2.0f, 4.0f});
  card.attach(std::make_unique<CloseOnTap>());
  ASSERT_TRUE(g.run().until([&] { return bot->exitCode() >= 0; }, 60 * 600));
  EXPECT_FALSE(card.activeSelf());
  EXPECT_EQ(bot->exitCode(), 0) << out.str();
  ASSERT_EQ(bot->summary().attempts.size(), 1u);
  EXPECT_TRUE(bot->summary().attempts[0].ending);
}

TEST(AutoplayBot, ClosesTheCentrePopupAndGoesOn) {
  game::testing::GameWorld g;
  std::ostringstream out;
  AutoplayOptions options;
  options.stages = {1};
  AutoplayBot* bot = botAtTitle(g, options, out);
  ASSERT_NE(bot, nullptr);
  g.main().trap_center_flag = true;
  g.main().objectTrapCenterBase->setActive(true);
  ASSERT_TRUE(g.run().until([&] { return bot->exitCode() >= 0; }, 60 * 600));
  EXPECT_EQ(bot->exitCode(), 0) << out.str();
  EXPECT_FALSE(g.main().trap_center_flag);
  ASSERT_EQ(bot->summary().attempts.size(), 1u);
  EXPECT_TRUE(bot->summary().attempts[0].ending);
  // Every message of the stage was read once, and nothing else on the timeline counted.
  int32_t rows = 0;
  while (rows < game::DataCode::STORY_MAX) {
    auto mes = g.data().getDataStory_MES(0, rows);
    if (!mes || mes->empty()) break;
    ++rows;
  }
  EXPECT_EQ(bot->summary().attempts[0].entries, rows);
}

// With a tunable of 1 every chance is a showing, though the game's counters then never move:
// the figures count what was shown, not how often a counter came round.
TEST(AutoplayBot, CountsEveryInterstitialAndPlacementShownWhateverTheTunables) {
  for (const int32_t every : {1, 3}) {
    SCOPED_TRACE(every);
    game::testing::GameWorld g;
    g.services().placements.connected = true;
    g.services().placements.content_ready = true;
    std::ostringstream out;
    AutoplayOptions options;
    options.stages = {1};
    AutoplayBot* bot = botAtTitle(g, options, out);
    ASSERT_NE(bot, nullptr);
    g.data().INTERSTITIAL_COUNT = every;
    g.data().INTERSTITIAL_COUNT_FROM_TAPJOY = every;
    g.log().clear();
    ASSERT_TRUE(g.run().until([&] { return bot->exitCode() >= 0; }, 60 * 600));
    ASSERT_EQ(bot->exitCode(), 0) << out.str();
    ASSERT_EQ(bot->summary().attempts.size(), 1u);
    const AttemptStats& a = bot->summary().attempts[0];
    EXPECT_GT(a.interstitials, 0);
    EXPECT_GT(a.placements, 0);
    // Every ordinary popup of the attempt asks for the interstitial when the tunable is 1.
    if (every == 1) {
      EXPECT_EQ(a.interstitials, a.traps - a.centre) << attemptLine(a);
    }
    EXPECT_LE(static_cast<size_t>(a.interstitials), g.log().count("### interstitial show"));
    EXPECT_EQ(static_cast<size_t>(a.placements), g.services().placements.count("show "));
  }
}

}  // namespace
}  // namespace kaiwa::bots
