// The keyboard presses buttons through the pointer where they are on screen, in the real
// game: Return on the title starts, a number picks a stage, Escape opens and closes the
// settings, and a covered button is never reached.

#include "bots/key_presses.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::bots {
namespace {

using game::MainProcessCode;

class KeyPresses : public ::testing::Test {
 protected:
  bool until(const std::function<bool()>& done, int frames = 600) {
    return g.run().until(done, frames);
  }
  // Presses when the key can, then lets the tap's two frames and any scene change run.
  bool press(KeyCommand command) {
    if (!until([&] { return keySpot(g.world(), command).has_value(); })) return false;
    if (!pressKey(g.world(), command)) return false;
    g.run().frames(2);
    return g.settle();
  }
  MainProcessCode& m() { return g.main(); }
  game::testing::GameWorld g;
};

TEST_F(KeyPresses, WalkTheGameAsTapsWould) {
  ASSERT_TRUE(until([&] { return m().main_state == MainProcessCode::STATE_INTRO; }));
  ASSERT_TRUE(press(KeyCommand::Confirm));
  EXPECT_EQ(m().main_state, MainProcessCode::STATE_STAGE) << "Return on the title starts";

  ASSERT_TRUE(press(KeyCommand::Back));
  EXPECT_EQ(m().main_state, MainProcessCode::STATE_INTRO) << "Escape on the stage select goes back";
  ASSERT_TRUE(press(KeyCommand::Confirm));
  ASSERT_TRUE(press(KeyCommand::Reply1));
  EXPECT_EQ(m().main_state, MainProcessCode::STATE_PLAY) << "1 picks the first stage";

  // The waiting panel's OK appears once its bar is full; Return takes it.
  ASSERT_TRUE(until([&] { return m().play_wait_flag; }));
  ASSERT_TRUE(press(KeyCommand::Confirm));
  EXPECT_FALSE(m().play_wait_flag);

  ASSERT_TRUE(press(KeyCommand::Back));
  EXPECT_TRUE(m().config_flag) << "Escape in play opens the settings";
  ASSERT_TRUE(press(KeyCommand::Back));
  EXPECT_FALSE(m().config_flag) << "and closes them";
}

TEST_F(KeyPresses, NeverReachACoveredButtonNorEndATouchInProgress) {
  ASSERT_TRUE(until([&] { return m().main_state == MainProcessCode::STATE_INTRO; }));
  ASSERT_TRUE(keySpot(g.world(), KeyCommand::Confirm));
  // The centre popup covers the whole title: Return reaches its close button, never start.
  m().objectTrapCenterBase->setActive(true);
  EXPECT_TRUE(pressKey(g.world(), KeyCommand::Confirm));
  g.run().frames(3);
  EXPECT_EQ(m().main_state, MainProcessCode::STATE_INTRO);
  EXPECT_EQ(m().change_state, 0) << "start is covered";
  EXPECT_FALSE(keySpot(g.world(), KeyCommand::Reply1)) << "no reply panel on the title";
  m().objectTrapCenterBase->setActive(false);

  g.world().pointer().press({5.0f, 5.0f});
  g.run().frame();
  EXPECT_FALSE(pressKey(g.world(), KeyCommand::Confirm)) << "the finger owns the pointer";
  g.world().pointer().release({5.0f, 5.0f});
  g.run().frames(2);
  EXPECT_EQ(m().main_state, MainProcessCode::STATE_INTRO);
}

}  // namespace
}  // namespace kaiwa::bots
