// The dispatcher's overlay priority, pinned from outside: every overlay open at once, one code
// per tick, and the record of which overlay each tick served. The expected order is written out
// here, not read from the overlay table, so moving a row there fails this test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_codes.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using M = MainProcessCode;
using O = M::Overlay;
using testing::GameWorld;

struct Served {
  O overlay;
  int32_t code;  // the code that closes it without opening a panel that is not open already
  enum Wait { Now, UntilFull, UntilOkShows } wait = Now;
};

// Spelled out from the dispatcher's priority table, highest first.
const std::vector<Served> kPriority{
    {O::Config, INPUT_BUTTON_CLOSE},
    {O::ReviewCheck, INPUT_BUTTON_CLOSE},
    {O::HintCheck, INPUT_BUTTON_CLOSE},
    {O::PlayWait, INPUT_BUTTON_OK, Served::UntilFull},
    {O::HintWait0, INPUT_BUTTON_OK, Served::UntilFull},
    {O::HintWait1, INPUT_BUTTON_OK},
    {O::HintWait2, INPUT_BUTTON_OK, Served::UntilFull},
    {O::HintWait3, INPUT_BUTTON_OK},
    {O::Hint, INPUT_BUTTON_CLOSE},
    {O::AnswerSelect, INPUT_BUTTON_CLOSE},
    {O::AnswerCheck, INPUT_BUTTON_OK},
    {O::Success, INPUT_BUTTON_OK, Served::UntilOkShows},
    {O::Miss, INPUT_BUTTON_OK, Served::UntilOkShows},
    {O::Next, INPUT_BUTTON_CLOSE},
    {O::Network, INPUT_BUTTON_NETWORK_CLOSE},
};

std::string nameOf(O id) {
  return std::string(M::overlayRow(id).flag_name);
}

TEST(OverlayPriority, WithEveryOverlayOpenEachTickServesTheHighestInTheFixedOrder) {
  GameWorld g;
  g.start();
  M& m = g.main();
  // No centre popup may hold the ticks while the panels close one by one.
  g.data().TRAP_CENTER_COUNT = 1000;
  for (auto show :
       {&M::showConfig, &M::showReviewCheck, &M::showHintCheck, &M::showPlayWait, &M::showHintWait0,
        &M::showHintWait1, &M::showHintWait2, &M::showHintWait3, &M::showHint, &M::showAnswerSelect,
        &M::showAnswerCheck, &M::showSuccess, &M::showMiss, &M::showNext, &M::showNetwork})
    (m.*show)();

  std::vector<std::string> served;
  for (const Served& s : kPriority) {
    M::OverlayState& state = m.overlay(s.overlay);
    ASSERT_TRUE(state.open) << nameOf(s.overlay);
    // A timer that only the served overlay advances: a lower one would never get there.
    if (s.wait == Served::UntilFull) {
      ASSERT_TRUE(g.run().until([&] { return state.timer == 1.0f; }, 400)) << nameOf(s.overlay);
    }
    if (s.wait == Served::UntilOkShows) {
      ASSERT_TRUE(g.run().until([&] { return state.step == 1; }, 120)) << nameOf(s.overlay);
    }
    std::vector<bool> open_before;
    for (const M::OverlayRow& row : M::overlayTable())
      open_before.push_back(m.overlay(row.id).open);
    g.putCode(s.code);
    g.run().frame();
    std::string closed;
    for (const M::OverlayRow& row : M::overlayTable()) {
      if (!open_before[static_cast<size_t>(row.id)] || m.overlay(row.id).open) continue;
      if (!closed.empty()) closed += '+';
      closed += nameOf(row.id);
    }
    if (!g.world().running()) closed = "quit";
    served.push_back(closed.empty() ? "nothing (code " + std::to_string(s.code) + ")" : closed);
  }

  std::vector<std::string> expected;
  for (const Served& s : kPriority) expected.push_back(nameOf(s.overlay));
  expected.back() = "quit";  // the network notice has no way out but quitting
  EXPECT_EQ(served, expected);
}

}  // namespace
}  // namespace kaiwa::game
