// The state trace a headless run writes for whoever follows it from outside.

#include "game/core/state_trace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using testing::GameWorld;

// getline drops the line feeds, and a final line feed adds no empty entry, so the result has one
// entry for each line written.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(StateTrace, WritesEachStateChangeAndEachOverlayFlagChangeWithItsFrame) {
  GameWorld g;
  std::ostringstream out;
  // The trace is attached before the first frame runs, otherwise the loading states of frames 1 to
  // 4 would be lost.
  ASSERT_TRUE(attachStateTrace(g.world(), out));
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 200));
  // The intro frame is read from the clock instead of being written as a number. The flags set
  // after it are reported by the next frame, hence + 1, and the closing by the one after, hence +
  // 2. trap_center_flag is never cleared, so it has no close line.
  const long long intro_frame = g.world().clock().frame;
  g.main().showConfig();
  g.main().trap_center_flag = true;
  g.run().frame();
  g.main().hideConfig();
  g.run().frame();
  std::vector<std::string> expected{
      "trace frame=1 main_state=1000 sub_state=0",
      "trace frame=2 main_state=1000 sub_state=1",
      "trace frame=4 main_state=1000 sub_state=2",  // the data file arrives a frame after the
                                                    // request
      "trace frame=" + std::to_string(intro_frame) + " main_state=2000 sub_state=0",
      "trace frame=" + std::to_string(intro_frame + 1) + " open=config_flag",
      "trace frame=" + std::to_string(intro_frame + 1) + " open=trap_center_flag",
      "trace frame=" + std::to_string(intro_frame + 2) + " close=config_flag",
  };
  EXPECT_EQ(lines(out.str()), expected);
}

TEST(StateTrace, RefusesAWorldWithoutTheMainScene) {
  GameWorld g({.load_scene = false});
  std::ostringstream out;
  EXPECT_FALSE(attachStateTrace(g.world(), out));
  EXPECT_TRUE(g.log().contains("trace:"));
}

}  // namespace
}  // namespace kaiwa::game
