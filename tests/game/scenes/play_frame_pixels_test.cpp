// The play scene as the window draws it while its timeline scrolls: the list the window
// draws (rows hidden by the timeline's clip left out, the still bottom taken from the layer
// cache) gives, frame after frame, the pixels of drawing every command of every row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "game/data/data_tables.h"
#include "game/scenes/play_world.h"
#include "support/software_canvas.h"

namespace kaiwa::game {
namespace {

using kaiwa::testing::SoftwareCanvas;
using testing::PlayWorld;
using testing::StoryRow;

// The shipped first stage's messages on alternating sides and faces, without its questions:
// long and short bubbles, one and two lines, scrolled well past the top of the window.
std::vector<StoryRow> shippedMessages(DataCode& data, int rows) {
  std::vector<std::string> mes;
  for (int r = 0; r < DataCode::STORY_MAX; ++r)
    if (auto m = data.getDataStory_MES(0, r); m && !m->empty()) mes.emplace_back(*m);
  std::vector<StoryRow> out;
  for (int r = 0; r < rows && !mes.empty(); ++r)
    out.push_back({std::to_string(r % 2), std::to_string(r % 4),
                   mes[static_cast<size_t>(r) % mes.size()], ""});
  return out;
}

TEST(PlayFramePixels, TheScrollingTimelineDrawsWhatDrawingEveryRowGives) {
  if (!kaiwa::testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  PlayWorld p;
  p.g.settings().set("reduced_motion", "false");  // the typing bubble and the pop-in too
  constexpr int kRows = 24;
  p.setStory(0, shippedMessages(p.g.data(), kRows));
  p.enterStage(0);
  const std::string resources = testing::contentResources();
  SoftwareCanvas shown(450, 800, resources);
  SoftwareCanvas full(450, 800, resources);
  full.scene().setShortcuts(false);
  const Vec2 size{450.0f, 800.0f};
  int frames = 0;
  size_t left_out = 0;
  for (int step = 0; step < kRows + 4 && p.play().content_step < kRows - 1; ++step) {
    p.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
    for (int f = 0; f < 90; ++f) {
      const std::vector<DrawCommand> culled = buildDrawList(p.g.world(), size);
      const std::vector<DrawCommand> every =
          buildDrawList(p.g.world(), size, {.cull_hidden_labels = false});
      shown.drawList(culled);
      full.drawList(every);
      left_out = every.size() - culled.size();
      ASSERT_EQ(shown.pixels(), full.pixels()) << "step " << step << ", frame " << f;
      ++frames;
      if (!p.play().content_scroll && !p.play().typing() && f > 30) break;
      p.g.run().frames(1);
    }
  }
  EXPECT_GE(p.play().content_step, kRows - 2) << "the timeline was read to its end";
  EXPECT_GT(frames, 200);
  EXPECT_GE(left_out, 8u) << "the rows scrolled away are not in the list";
}

}  // namespace
}  // namespace kaiwa::game
