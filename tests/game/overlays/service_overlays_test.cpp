// The settings panel's sound faces, the review and share calls, the progress event and the
// reachability check, and the loading scene's early network notice.

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

// Beside the share bridge: records the named messages it gets, in order.
class MessageLog : public kaiwa::Component {
 public:
  // The line kept is the message name, with a space and the argument added only when the argument
  // is a string. So "setText" with a text becomes "setText <text>", while "share" without one
  // stays a bare "share".
  bool receive(std::string_view message, const MessageArg& arg) override {
    std::string line(message);
    if (const auto* s = std::get_if<std::string>(&arg)) line += " " + *s;
    seen.push_back(line);
    return false;  // the bridge still handles it
  }
  std::vector<std::string> seen;
};

// A path that finds no object counts as inactive, so a false here can mean either hidden or
// absent.
bool activeAt(testing::GameWorld& g, const std::string& path) {
  kaiwa::GameObject* o = g.world().find(path);
  return o && o->activeInHierarchy();
}

TEST(SettingsPanel, ShowsExactlyOneFaceOfTheSoundSwitch) {
  // The 0.5 case pins the rule between the two ends: a volume that is neither 0 nor 1 shows the
  // OFF face.
  const std::pair<float, bool> cases[] = {{1.0f, true}, {0.0f, false}, {0.5f, false}};
  for (const auto& [volume, on] : cases) {
    // Each volume gets its own world, so a panel opened for the last case cannot colour the next
    // one.
    testing::GameWorld g;
    g.start();
    g.main().data_volume = volume;
    g.main().showConfig();
    EXPECT_EQ(activeAt(g, "prefabConfigBase/anim/base/INPUT_BUTTON_SOUND_ON"), on) << volume;
    EXPECT_EQ(activeAt(g, "prefabConfigBase/anim/base/INPUT_BUTTON_SOUND_OFF"), !on) << volume;
  }
}

class ServiceCalls : public ::testing::Test {
 protected:
  // The world is started before the share object is looked up. If the object is not found,
  // messages stays null, and a test that reads it has to assert that first.
  ServiceCalls() {
    g.start();
    g.data().ANDROID_STORE_URL = "https://store.example/kaiwa";
    kaiwa::GameObject* share = g.world().find("AndroidImageShare");
    if (share) messages = &share->addComponent<MessageLog>();
  }
  testing::GameWorld g;
  MessageLog* messages = nullptr;
};

TEST_F(ServiceCalls, ShareReplacesEveryUrlPlaceholder) {
  // Both placeholders in one message are replaced, a text without one passes unchanged, and an
  // unclosed "<url" is not taken for one. The empty message still makes a call, recorded as
  // "share", two spaces and "|" with a space after it.
  const std::pair<const char*, const char*> cases[] = {
      {"<url> と <url>", "https://store.example/kaiwa と https://store.example/kaiwa"},
      {"リンクなし", "リンクなし"},
      {"<url", "<url"},
      {"", ""},
  };
  for (const auto& [message, shared] : cases) {
    // The record is emptied so that the comparison below sees exactly the one call of this case.
    g.services().share.clear();
    g.main().shareCall(message, "");
    EXPECT_EQ(g.services().share.calls,
              (std::vector<std::string>{std::string("share ") + shared + " | "}))
        << message;
  }
}

TEST_F(ServiceCalls, ShareWithoutAPictureSendsNoMessageAndWithOneSendsTheThreeInOrder) {
  ASSERT_NE(messages, nullptr);
  // With an empty picture name the call goes to the share service directly, and the bridge object
  // hears nothing.
  g.main().shareCall("見て <url>", "");
  EXPECT_TRUE(messages->seen.empty());
  EXPECT_EQ(g.services().share.calls.size(), 1u);
  // Without this the text share from above would still be in the record, and the last check could
  // not tell which path the picture share took.
  g.services().share.clear();
  g.main().shareCall("見て <url>", "share_image.png");
  EXPECT_EQ(messages->seen, (std::vector<std::string>{"setText 見て https://store.example/kaiwa",
                                                      "setImage share_image.png", "share"}));
  EXPECT_TRUE(g.services().share.calls.empty()) << "the picture share finishes later";
}

TEST_F(ServiceCalls, ReviewRecordsTheVisitSavesAndOpensTheStorePageEachTime) {
  // The second round shows that the flag stays at 1 instead of counting up, and that an earlier
  // visit does not stop the page from opening again.
  for (int i = 0; i < 2; ++i) {
    g.main().reviewCall();
    EXPECT_EQ(g.main().data_is_review, 1);
    EXPECT_EQ(g.store().getInt("data_is_review"), 1);
    EXPECT_EQ(g.store().pendingWrites(), 0u) << "saved";
  }
  EXPECT_EQ(g.services().links.calls,
            (std::vector<std::string>{"open https://store.example/kaiwa",
                                      "open https://store.example/kaiwa"}));
}

TEST_F(ServiceCalls, TheProgressEventHasOneValueNamedForItsNumber) {
  // The number goes into the parameter's name and the value is a constant true, so 12 gives
  // progress_12=true.
  g.main().sendAnalytics(12);
  g.main().sendAnalytics(3);
  EXPECT_EQ(g.services().analytics.calls,
            (std::vector<std::string>{"event GameProgress progress_12=true",
                                      "event GameProgress progress_3=true"}));
}

TEST_F(ServiceCalls, TheNetworkIsThereThroughCarrierDataOrALocalNetwork) {
  using R = kaiwa::Reachability;
  // Only the first entry spells out std::pair; the braced entries after it take their type from
  // it.
  for (const auto& [state, up] :
       {std::pair{R::NotReachable, false}, {R::ViaCarrier, true}, {R::ViaLocalArea, true}}) {
    g.services().network.state = state;
    EXPECT_EQ(g.main().checkNetwork(), up);
  }
}

TEST(LoadingScene, WithoutANetworkShowsTheNoticeAtOnceInsteadOfWaitingForTheDownload) {
  testing::GameWorld g;
  // Set before start(), so the loading scene already finds no network in its first frames.
  g.services().network.state = kaiwa::Reachability::NotReachable;
  g.start();
  // Three frames are far too short for a download to time out, so a notice seen by then comes from
  // the reachability check.
  g.run().frames(3);
  EXPECT_TRUE(g.main().network_flag);
  EXPECT_TRUE(activeAt(g, "prefabNetworkBase"));
  EXPECT_TRUE(g.fetch().requests().empty()) << "no download was started";
  ASSERT_TRUE(g.tap("prefabNetworkBase/anim/base/INPUT_BUTTON_NETWORK_CLOSE"));
  // The tap is only acted on when a frame runs, so the world is still asked one frame later.
  g.run().frame();
  EXPECT_FALSE(g.world().running()) << "its only button quits";
}

TEST(LoadingScene, ADataFileOnThisMachineLoadsWithoutANetwork) {
  testing::GameWorld g;
  // The data address names the loopback host. The network is reported as not reachable, yet the
  // load must go through, so such an address has to be exempt from the early notice.
  g.settings().set("data_url", "http://127.0.0.1:8080/Velmar/php/dataJson.txt");
  g.services().network.state = kaiwa::Reachability::NotReachable;
  g.start();
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 200));
  EXPECT_FALSE(g.main().network_flag);
}

}  // namespace
}  // namespace kaiwa::game

namespace kaiwa::game {
namespace {

TEST(CompletionReport, CarriesTheActionIdOfTheSettingsAndReportsAFailedHandOver) {
  testing::GameWorld g;
  g.settings().set("placement_action_id", "5b0d7c1e-3f4a-4c2b-9e6d-8a1f2c3b4d5e");
  g.start();
  EXPECT_TRUE(g.main().sendTapjoyEngagement());
  EXPECT_EQ(g.services().placements.calls,
            (std::vector<std::string>{"actionComplete 5b0d7c1e-3f4a-4c2b-9e6d-8a1f2c3b4d5e"}));
  EXPECT_EQ(g.log().count("###TapJoy CPE send finish!"), 1u);
  // From here the hand-over fails. The log is not cleared between the calls, so the counts below
  // cover both: two starts, one caught exception, and still the single finish of the first call.
  g.services().placements.report_fails = true;
  EXPECT_FALSE(g.main().sendTapjoyEngagement());
  EXPECT_EQ(g.log().count("###TapJoy CPE send start!"), 2u);
  EXPECT_EQ(g.log().count("###TapJoy catch Exception..."), 1u);
  EXPECT_EQ(g.log().count("###TapJoy CPE send finish!"), 1u);
}

}  // namespace
}  // namespace kaiwa::game

namespace kaiwa::game {
namespace {

TEST(ProgressEvent, IsSentWithTheStageNumberWhenAStageReachesItsEnding) {
  testing::GameWorld g;
  g.start();
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 200));
  // The selected stage counts from 0 and the event from 1, so stage 2 is reported as progress_3.
  g.main().selected_stage = 2;
  g.main().setChangeState(MainProcessCode::STATE_ENDING, 0);
  ASSERT_TRUE(g.settle(200));
  EXPECT_EQ(g.main().main_state, MainProcessCode::STATE_ENDING);
  EXPECT_EQ(g.services().analytics.calls,
            (std::vector<std::string>{"event GameProgress progress_3=true"}));
}

}  // namespace
}  // namespace kaiwa::game
