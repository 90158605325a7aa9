/*
 * Drives the game the way a player would and waits until each move has taken effect. The
 * constructor runs the world to the title, setStory() may then rewrite a stage's rows, and
 * enterStage() must come after it because the rows are built on entry. Steps are taken with next()
 * and questions with answer(), and both return only when the timeline is at rest, since a press
 * during a scroll is dropped. A failed ASSERT leaves only the helper it stands in, so a caller
 * that must stop has to check for a fatal failure itself.
 */
#include "game/scenes/play_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/drawables.h"
#include "game/data/data_tables.h"

namespace kaiwa::game::testing {

std::vector<StoryRow> plainRows(int n) {
  std::vector<StoryRow> rows;
  for (int i = 0; i < n; ++i) {
    std::string message = "m";
    message += std::to_string(i);
    rows.push_back({"0", "0", std::move(message), ""});
  }
  return rows;
}

PlayWorld::PlayWorld() {
  g.start();
  EXPECT_TRUE(g.run().until(
      [&] { return main().main_state == MainProcessCode::STATE_INTRO && main().change_state == 0; },
      600));
  // Set only once the title is reached, when the data file has been loaded, so that loading cannot
  // replace it. The high count keeps the centre popup out of ordinary runs.
  g.data().TRAP_CENTER_COUNT = 1000;
}

PlayCode& PlayWorld::play() {
  auto* p = g.world().findComponent<PlayCode>(PlayCode::kPath);
  EXPECT_NE(p, nullptr);
  return *p;
}

bool PlayWorld::active(const std::string& path) {
  kaiwa::GameObject* o = find(path);
  return o && o->activeInHierarchy();
}

std::string PlayWorld::text(const std::string& path) {
  kaiwa::GameObject* o = find(path);
  auto* label = o ? o->getComponent<kaiwa::TextLabel>() : nullptr;
  return label ? label->text : "<none>";
}

void PlayWorld::setStory(int stage, const std::vector<StoryRow>& rows) {
  StoryTable* table = g.data().storyTable(stage);
  ASSERT_NE(table, nullptr);
  g.data().DATA_HINTS[static_cast<size_t>(stage)].clear();  // the shipped file's hints
  // Goes through the whole table so that no shipped row outlives a shorter story. A row takes five
  // cells: its index, side, face, message and choices, so row 2 has its message in cell 2 * 5 + 3
  // = 13.
  for (size_t r = 0; r < static_cast<size_t>(DataCode::STORY_MAX); ++r) {
    const StoryRow row = r < rows.size() ? rows[r] : StoryRow{};
    table->set(r * 5 + 0, std::to_string(r));
    table->set(r * 5 + 1, row.side);
    table->set(r * 5 + 2, row.face);
    table->set(r * 5 + 3, row.mes);
    table->set(r * 5 + 4, row.sel);
  }
}

void PlayWorld::settle() {
  EXPECT_TRUE(g.settle(600));
}

void PlayWorld::enterStage(int stage) {
  main().selected_stage = stage;
  main().setChangeState(MainProcessCode::STATE_PLAY, 0);
  settle();
  ASSERT_TRUE(main().play_wait_flag);
  // The OK button is pressed only after the wait timer has filled to 1, and after a centre popup
  // that might be open has been closed.
  ASSERT_TRUE(g.run().until([&] { return main().play_wait_timer == 1.0f; }, 600));
  closeCentrePopup();
  tap("prefabPlayWaitBase/anim/base/INPUT_BUTTON_OK");
  ASSERT_FALSE(main().play_wait_flag);
  ASSERT_TRUE(g.run().until([&] { return !play().content_scroll; }, 600));
}

void PlayWorld::tap(const std::string& path) {
  ASSERT_TRUE(g.tap(path)) << path;
}

void PlayWorld::next() {
  tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
  ASSERT_TRUE(g.run().until([&] { return !play().content_scroll; }, 600));
}

void PlayWorld::closeCentrePopup() {
  if (!main().trap_center_flag) return;
  // The flag can be up before the popup is on screen, so its button is tapped only once the popup
  // is active.
  ASSERT_TRUE(g.run().until([&] { return active("prefabTrapCenterBase"); }, 600));
  tap("prefabTrapCenterBase/anim/base/INPUT_BUTTON_AD_CLOSE");
}

void PlayWorld::answer(const std::string& text) {
  tap("prefabPlayBase/anim/base/INPUT_BUTTON_ANSWER");
  ASSERT_TRUE(main().answer_select_flag);
  const auto& strs = main().question().answer_strs();
  auto it = std::find(strs.begin(), strs.end(), text);
  ASSERT_NE(it, strs.end()) << text;
  // Cells are numbered in the order of answer_strs(), so the candidate's position in that list
  // names the button: the third candidate is cell 2.
  tap("prefabAnswerSelectBase/anim/base/cells/INPUT_BUTTON_CELL_" +
      std::to_string(it - strs.begin()));
  ASSERT_TRUE(main().answer_check_flag);
  tap("prefabAnswerCheckBase/anim/base/INPUT_BUTTON_OK");
  // A right and a wrong answer open different panels. Working out which one to expect makes the
  // wait below fail if the game judges the answer otherwise.
  const bool right = text == main().question().success_answer_str();
  const std::string panel = right ? "prefabSuccessBase" : "prefabMissBase";
  ASSERT_TRUE(g.run().until([&] { return active(panel + "/anim/base/INPUT_BUTTON_OK"); }, 600));
  tap(panel + "/anim/base/INPUT_BUTTON_OK");
  ASSERT_TRUE(main().next_flag);
  tap("prefabNextBase/anim/base/INPUT_BUTTON_CLOSE");
  ASSERT_FALSE(main().next_flag);
  ASSERT_TRUE(g.run().until([&] { return !play().content_scroll; }, 600));
}

}  // namespace kaiwa::game::testing
