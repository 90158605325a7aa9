// The placement stand-in: the three settings steer connection, content and reports; shown
// content is a panel that closes like the interstitial; reports go to the event file.

#include "engine/services/house_placements.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/file_io.h"
#include "engine/core/object.h"
#include "engine/render/drawables.h"
#include "engine/services/event_file.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

// Builds HousePlacements with chosen settings on a test world with a camera, and checks its
// answers, its panel and the file its reports go to. Content passes through create, request and
// show; showing uses it up, and the panel then waits before it offers a close button. Reports take
// a separate path through the shared EventFile, which is read back from disk.
class HousePlacementsTest : public ::testing::Test {
 protected:
  HousePlacementsTest()
      : file_path(
            (std::filesystem::path(::testing::TempDir()) / "placements_events.jsonl").string()),
        events(tw.log(), file_path) {
    // Reports left by an earlier run could satisfy the text searches below, so each test starts
    // without the file.
    std::filesystem::remove(file_path);
    GameObject& system = tw.world().createRoot("System");
    system.createChild("Main Camera").addComponent<Camera>();
  }
  ~HousePlacementsTest() override { std::filesystem::remove(file_path); }
  std::unique_ptr<HousePlacements> make(HousePlacementSettings s) {
    // Replaces the delay in whatever settings a test passes, so a wait of 0.6 seconds is enough
    // for the close button.
    s.close_delay_seconds = 0.5f;
    auto p = std::make_unique<HousePlacements>(tw.log(), events, s);
    p->attach(tw.world());
    return p;
  }

  testing::TestWorld tw;
  // Has to be declared before events, which is constructed from it.
  std::string file_path;
  EventFile events;
};

TEST_F(HousePlacementsTest, ContentIsReadyOnlyWhenConnectedRequestedAndAllowed) {
  struct Case {
    bool connected, ready_setting, created, requested, ready;
  };
  // The first row meets every condition; each other row drops exactly one, so each is shown to be
  // needed by itself.
  const Case cases[] = {
      {true, true, true, true, true},   {true, true, true, false, false},
      {true, true, false, true, false}, {true, false, true, true, false},
      {false, true, true, true, false},
  };
  for (const Case& c : cases) {
    auto p = make({c.connected, c.ready_setting, false});
    EXPECT_EQ(p->isConnected(), c.connected);
    if (c.created) p->createPlacement("LevelFinish");
    if (c.requested) p->requestContent("LevelFinish");
    EXPECT_EQ(p->isContentReady("LevelFinish"), c.ready);
  }
}

TEST_F(HousePlacementsTest, ShownContentIsAPanelThatClosesByItsButtonAndIsUsedUp) {
  auto p = make({});
  p->createPlacement("LevelFinish");
  p->requestContent("LevelFinish");
  p->showContent("LevelFinish");
  tw.run().frame();
  ASSERT_TRUE(p->panelShowing());
  // The content is spent as soon as it is shown, not when the panel closes.
  EXPECT_FALSE(p->isContentReady("LevelFinish"));
  EXPECT_EQ(p->panelCloseButton(), nullptr);
  tw.run().seconds(0.6);
  ASSERT_TRUE(tw.run().tapObject("ServiceLayer/Placement/close"));
  tw.run().frames(2);
  EXPECT_FALSE(p->panelShowing());
}

TEST_F(HousePlacementsTest, ACompletionReportIsWrittenToTheEventFileUnlessReportsFail) {
  auto ok = make({});
  EXPECT_TRUE(ok->actionComplete("5b0d7c1e-3f4a-4c2b-9e6d-8a1f2c3b4d5e"));
  const std::string text = readFile(file_path).value_or("");
  // The search text fixes the order of the keys and the absence of spaces, not just the values.
  EXPECT_NE(text.find("\"service\":\"placements\",\"event\":\"actionComplete\""),
            std::string::npos);
  EXPECT_NE(text.find("5b0d7c1e-3f4a-4c2b-9e6d-8a1f2c3b4d5e"), std::string::npos);

  // Connected but with reports set to fail, then offline with reports allowed: either one alone
  // makes the call return false.
  auto failing = make({true, true, true});
  EXPECT_FALSE(failing->actionComplete("x"));
  auto offline = make({false, true, false});
  EXPECT_FALSE(offline->actionComplete("x"));
}

}  // namespace
}  // namespace kaiwa
