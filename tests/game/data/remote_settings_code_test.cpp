// Remote tuning values: read on every delivery, defaults for missing keys, and separate from
// the data file's tunables.

#include "game/data/remote_settings_code.h"

#include <gtest/gtest.h>

#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

RemoteSettingsCode& remote(testing::GameWorld& g) {
  auto* r = g.world().findComponent<RemoteSettingsCode>("System/RemoteSettingsCode");
  EXPECT_NE(r, nullptr);
  return *r;
}

TEST(RemoteSettings, NothingIsReadBeforeTheFirstDelivery) {
  testing::GameWorld g;
  g.start();
  EXPECT_EQ(remote(g).updateFinish, 0);
  EXPECT_EQ(remote(g)._AndroidTrapCenterCount, 0);
}

TEST(RemoteSettings, ADeliveryLackingEveryKeyLeavesTheDefaults) {
  testing::GameWorld g;
  g.start();
  g.services().remote_settings.deliver({});
  RemoteSettingsCode& r = remote(g);
  for (const auto& [ios, android] : {std::pair{r._iOSTrapCenterCount, r._AndroidTrapCenterCount},
                                     {r._iOSTrapCenterCountRand, r._AndroidTrapCenterCountRand},
                                     {r._iOSTrapRefleshCount, r._AndroidTrapRefleshCount},
                                     {r._iOSInterstitialCount, r._AndroidInterstitialCount},
                                     {r._iOSReviewMoveCount, r._AndroidReviewMoveCount}})
    EXPECT_EQ(ios, android);
  EXPECT_EQ(r._AndroidTrapCenterCount, 7);
  EXPECT_EQ(r._AndroidTrapCenterCountRand, 2);
  EXPECT_EQ(r._AndroidTrapRefleshCount, 3);
  EXPECT_FLOAT_EQ(r._iOSTrapTime, 0.5f);
  EXPECT_FLOAT_EQ(r._AndroidTrapTime, 0.5f);
  EXPECT_EQ(r._AndroidInterstitialCount, 30);
  EXPECT_EQ(r._AndroidReviewToHint, 0);
  EXPECT_EQ(r._AndroidReviewToHintCount, 0);
  EXPECT_EQ(r._AndroidReviewMoveCount, 999);
  EXPECT_EQ(r._AndroidOsusume, 0);
  EXPECT_EQ(r._AndroidRetention, 0);
  EXPECT_EQ(r.updateFinish, RemoteSettingsCode::kUpdateFinished);
}

TEST(RemoteSettings, EachDeliveryOverwritesTheValuesButNeverTheDataFilesTunables) {
  testing::GameWorld g;
  g.start();
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 120));
  const int trap_center_count = g.data().TRAP_CENTER_COUNT;
  g.services().remote_settings.deliver({{"AndroidTrapCenterCount", "11"}, {"iOSTrapTime", "1.25"}});
  EXPECT_EQ(remote(g)._AndroidTrapCenterCount, 11);
  EXPECT_FLOAT_EQ(remote(g)._iOSTrapTime, 1.25f);
  g.services().remote_settings.deliver({{"AndroidTrapCenterCount", "3"}});
  EXPECT_EQ(remote(g)._AndroidTrapCenterCount, 3);
  EXPECT_FLOAT_EQ(remote(g)._iOSTrapTime, 0.5f);
  EXPECT_EQ(g.data().TRAP_CENTER_COUNT, trap_center_count);
}

}  // namespace
}  // namespace kaiwa::game
