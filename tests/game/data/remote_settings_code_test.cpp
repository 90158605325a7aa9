// Remote tuning values: read on every delivery, defaults for missing keys, and separate from
// the data file's tunables.

#include "game/data/remote_settings_code.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/log/log.h"
#include "engine/services/fetched_remote_settings.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

// EXPECT_NE rather than ASSERT_NE, because gtest's fatal assertions only compile in functions
// returning void.
RemoteSettingsCode& remote(testing::GameWorld& g) {
  auto* r = g.world().findComponent<RemoteSettingsCode>("System/RemoteSettingsCode");
  EXPECT_NE(r, nullptr);
  return *r;
}

// Zero tells an unread field from a defaulted one: the trap centre count becomes 7 as soon as any
// delivery is read, even an empty one.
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
  // Each iOS value must equal its Android twin, so the integer checks below need to name only the
  // Android side of these five pairs. The trap times are floats and are checked one by one.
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
  // An empty delivery still counts as a finished update.
  EXPECT_EQ(r.updateFinish, RemoteSettingsCode::kUpdateFinished);
}

TEST(RemoteSettings, EachDeliveryOverwritesTheValuesButNeverTheDataFilesTunables) {
  testing::GameWorld g;
  g.start();
  // The data file's tunable is noted once the game has reached its intro, then compared again
  // after both deliveries.
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 120));
  const int trap_center_count = g.data().TRAP_CENTER_COUNT;
  g.services().remote_settings.deliver({{"AndroidTrapCenterCount", "11"}, {"iOSTrapTime", "1.25"}});
  EXPECT_EQ(remote(g)._AndroidTrapCenterCount, 11);
  EXPECT_FLOAT_EQ(remote(g)._iOSTrapTime, 1.25f);
  // This delivery lacks iOSTrapTime, so the value must fall from 1.25 back to the default 0.5.
  // Nothing carries over from the delivery before.
  g.services().remote_settings.deliver({{"AndroidTrapCenterCount", "3"}});
  EXPECT_EQ(remote(g)._AndroidTrapCenterCount, 3);
  EXPECT_FLOAT_EQ(remote(g)._iOSTrapTime, 0.5f);
  EXPECT_EQ(g.data().TRAP_CENTER_COUNT, trap_center_count);
}

}  // namespace
}  // namespace kaiwa::game

// The desktop's remote settings service: a file beside the data file, fetched once per run.
namespace kaiwa::game {
namespace {

// Puts a FetchedRemoteSettings in place of the game world's own remote settings service and feeds
// it scripted files, so the path from fetch to component is tested as a whole.
class RemoteSettingsFile : public ::testing::Test {
 protected:
  // The scene is held back so that run() can script the file and attach the service before any
  // component starts. The lambda hands the world the address of the member remote, which therefore
  // has to outlive the world's use of it.
  RemoteSettingsFile()
      : remote(remote_log, kaiwa::remoteSettingsUrlBeside(testing::kDataUrl)),
        g({.load_scene = false,
           .edit_services = [this](kaiwa::Services& s) { s.remote_settings = &remote; }}) {
    remote_log.setEcho(false);
    remote_log.setCapture(true);
  }
  // The order matters: the answer is scripted before anything can ask for it, and the service is
  // attached before the scene loads and starts. Then frames run until the service reports a
  // delivery, which also happens when the fetch fails, as the 404 case relies on.
  void run(kaiwa::ScriptedFetcher::Result file) {
    g.fetch().script("/Velmar/php/remote_settings.json", std::move(file));
    remote.attach(g.world());
    ASSERT_TRUE(g.world().loadScene("Scenes/Main"));
    g.start();
    ASSERT_TRUE(g.run().until([&] { return remote.delivered(); }, 30));
  }

  // Throws when the component is missing, since a reference has to refer to something; gtest
  // reports the exception as a failure of the test.
  RemoteSettingsCode& code() {
    auto* r = g.world().findComponent<RemoteSettingsCode>("System/RemoteSettingsCode");
    if (!r) throw std::runtime_error("no System/RemoteSettingsCode");
    return *r;
  }

  // Declaration order is construction order: remote takes the log, and g's services point at
  // remote. Destruction runs in reverse, so the world goes first.
  kaiwa::Log remote_log;
  kaiwa::FetchedRemoteSettings remote;
  testing::GameWorld g;
};

// The last path segment is replaced and the query and fragment are dropped; a URL without a path
// gets the file at its root.
TEST_F(RemoteSettingsFile, SitsBesideTheDataFile) {
  EXPECT_EQ(kaiwa::remoteSettingsUrlBeside("http://h.example/Velmar/php/dataJson.txt?x=1#y"),
            "http://h.example/Velmar/php/remote_settings.json");
  EXPECT_EQ(kaiwa::remoteSettingsUrlBeside("http://h.example"),
            "http://h.example/remote_settings.json");
}

TEST_F(RemoteSettingsFile, DeliversItsValuesAndDefaultsForWhatItLacksOrGetsWrong) {
  // Each value is judged alone: the string "1" is accepted as 1, while "x", 2.5 and true fall back
  // to the defaults 0, 0 and 999 without spoiling the good values beside them.
  run(kaiwa::ScriptedFetcher::Result::ok(
      R"({"AndroidTrapCenterCount": 11, "iOSTrapTime": 1.25, "AndroidRetention": "x",
          "AndroidOsusume": "1", "iOSRetention": 2.5, "AndroidReviewMoveCount": true})"));
  RemoteSettingsCode& r = code();
  EXPECT_EQ(r.updateFinish, RemoteSettingsCode::kUpdateFinished);
  EXPECT_EQ(r._AndroidTrapCenterCount, 11);
  EXPECT_FLOAT_EQ(r._iOSTrapTime, 1.25f);
  EXPECT_EQ(r._AndroidOsusume, 1);
  EXPECT_EQ(r._AndroidRetention, 0) << "not a number: the default";
  EXPECT_EQ(r._iOSRetention, 0) << "not a whole number: the default";
  EXPECT_EQ(r._AndroidReviewMoveCount, 999);
  EXPECT_EQ(r._iOSTrapCenterCount, 7);
  // Unusable single values are replaced silently; only a file that fails as a whole is logged.
  EXPECT_TRUE(remote_log.lines().empty());
}

TEST_F(RemoteSettingsFile, AnAbsentOrBrokenFileLeavesTheDefaultsWithOneLine) {
  const kaiwa::ScriptedFetcher::Result files[] = {
      kaiwa::ScriptedFetcher::Result::httpError(404),
      kaiwa::ScriptedFetcher::Result::ok("{not json"),
      kaiwa::ScriptedFetcher::Result::ok("[1, 2]"),
  };
  // Only the 404 goes through the fetcher. The two broken bodies are then handed straight to the
  // service, in the same world.
  run(files[0]);
  EXPECT_EQ(code()._AndroidTrapCenterCount, 7);
  EXPECT_EQ(code().updateFinish, RemoteSettingsCode::kUpdateFinished);
  EXPECT_EQ(remote_log.count("the defaults stand"), 1u);
  // The first body is not JSON at all; the second is valid JSON but an array instead of an object.
  // Clearing the log first ties the one expected line to the body at hand.
  for (const auto& broken : {files[1], files[2]}) {
    remote_log.clear();
    remote.deliverText(broken.body);
    EXPECT_EQ(code()._AndroidTrapCenterCount, 7);
    EXPECT_EQ(remote_log.count("is broken"), 1u) << broken.body;
  }
}

}  // namespace
}  // namespace kaiwa::game
