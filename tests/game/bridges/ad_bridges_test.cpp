// The advertising bridges' protocol: what each message asks of the advertising service, the
// two log lines of a failed load, and the interstitial's closing reported back exactly once,
// with the recording double and with the house adverts of the desktop.

#include "game/bridges/ad_bridges.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/house_adverts.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

// Sits beside MainProcessCode and counts the interstitial bridge's reports.
class ClosedReports : public kaiwa::Component {
 public:
  bool receive(std::string_view message, const MessageArg& arg) override {
    if (message != "setInterstitialClosed") return false;
    // The conditional picks one of the two fields itself, so the += lands in it. An argument that
    // is not a bool is accepted but counted in neither.
    if (const bool* b = std::get_if<bool>(&arg)) (*b ? trues : falses) += 1;
    return true;
  }
  int trues = 0;
  int falses = 0;
};

// Reports sent before this call are not counted, so the tests call it after start(). It throws
// when the object is absent, as there would be nothing for the reference to refer to.
ClosedReports& countReports(testing::GameWorld& g) {
  kaiwa::GameObject* main = g.world().find("System/MainProcessCode");
  if (!main) throw std::runtime_error("no System/MainProcessCode");
  return main->addComponent<ClosedReports>();
}

TEST(AdBridges, UseTheAdUnitsOfTheSettings) {
  testing::GameWorld g;
  // The units are set before start(), by the end of which the three views are created and the
  // interstitial is asked for.
  g.settings().set("ad_unit_banner", "unit-b");
  g.settings().set("ad_unit_rectangle", "unit-r");
  g.settings().set("ad_unit_interstitial", "unit-i");
  g.start();
  const auto& calls = g.services().ads.calls;
  EXPECT_EQ(calls[0], "create 1 unit-b banner bottom");
  EXPECT_EQ(g.services().ads.count("create 2 unit-r rectangle center"), 1u);
  EXPECT_EQ(g.services().ads.count("create 3 unit-r rectangle bottom"), 1u);
  EXPECT_EQ(g.services().ads.count("loadInterstitial unit-i"), 1u);
}

TEST(AdBridges, InitOnAnExistingInterstitialCreatesNothingAndSendsNothing) {
  testing::GameWorld g;
  g.start();
  ClosedReports& reports = countReports(g);
  // Forgets the calls made during start(), so what is recorded next comes from init. A newly made
  // interstitial reports false, so zero falses shows that none was made.
  g.services().ads.clear();
  EXPECT_TRUE(g.world().send("AdMobInterstitialCode", "init"));
  EXPECT_TRUE(g.services().ads.calls.empty());
  EXPECT_EQ(reports.falses, 0);
}

TEST(AdBridges, DestroyOnEmptySlotsAndAnAbsentInterstitialDoesNothing) {
  testing::GameWorld g;
  g.start();
  kaiwa::World& w = g.world();
  w.send("AdMobSmartBannerCode", "destroy", 0);
  w.send("AdMobSmartBannerCode", "destroy", 1);
  w.send("AdMobInterstitialCode", "destroy");
  w.send("AdMobBannerCode", "destroy");
  // The destroys above empty the slots and remove the interstitial; from here on the same messages
  // find nothing and must not reach the service.
  g.services().ads.clear();
  for (int slot : {0, 1}) {
    w.send("AdMobSmartBannerCode", "destroy", slot);
    w.send("AdMobSmartBannerCode", "show", slot);
    w.send("AdMobSmartBannerCode", "hide", slot);
  }
  w.send("AdMobInterstitialCode", "destroy");
  w.send("AdMobInterstitialCode", "show");
  w.send("AdMobBannerCode", "destroy");
  w.send("AdMobBannerCode", "show");
  EXPECT_TRUE(g.services().ads.calls.empty());
  // A slot out of range is refused with a line of its own.
  w.send("AdMobSmartBannerCode", "show", 2);
  EXPECT_EQ(g.log().count("needs slot 0 or 1"), 1u);
  EXPECT_TRUE(g.services().ads.calls.empty());
}

TEST(AdBridges, AFailedLoadWritesItsTwoLinesForBannerAndRectangles) {
  testing::GameWorld g;
  g.start();
  g.log().clear();
  // View 1 is the banner, 2 and 3 the rectangles, so one failure each makes three of either line.
  for (int view : {1, 2, 3}) g.services().ads.failLoad(view, "No fill");
  EXPECT_EQ(g.log().count("###:admob:error:mes:No fill"), 3u);
  EXPECT_EQ(g.log().count("HandleFailedToReceiveAd event received with message: No fill"), 3u);
}

TEST(AdBridges, EachCloseOfTheInterstitialIsReportedOnceAndReplacedOnce) {
  testing::GameWorld g;
  g.start();
  ClosedReports& reports = countReports(g);
  g.services().ads.interstitial_loaded = true;
  g.world().send("AdMobInterstitialCode", "show");
  EXPECT_EQ(g.services().ads.count("showInterstitial"), 1u);
  // No frame runs before the next checks, so the true report must come within the close itself.
  // The replacement waits for the frames below, and three of them must still give one destroy and
  // one load.
  g.services().ads.closeInterstitial();
  EXPECT_EQ(reports.trues, 1);
  EXPECT_TRUE(g.main().interstitial_closed);
  g.services().ads.clear();
  g.run().frames(3);
  EXPECT_EQ(g.services().ads.calls,
            (std::vector<std::string>{"destroyInterstitial", "loadInterstitial "}));
  EXPECT_EQ(reports.falses, 1) << "the new interstitial's init answered false";
  EXPECT_FALSE(g.main().interstitial_closed);
}

TEST(AdBridges, WithoutAnAdvertisingServiceEachBridgeSaysSoOnce) {
  testing::GameWorld g({.edit_services = [](kaiwa::Services& s) { s.ads = nullptr; }});
  g.start();
  g.world().send("AdMobBannerCode", "hide");
  g.world().send("AdMobInterstitialCode", "show");
  // Three bridges log one line each. The hide and show above would raise the count if a bridge
  // repeated itself.
  EXPECT_EQ(g.log().count("no advertising service"), 3u);
  EXPECT_FALSE(g.main().interstitial_closed);
}

// The same protocol over the desktop's house adverts, tapped through the pointer.
class HouseAdvertBridges : public ::testing::Test {
 protected:
  // A load takes 0.1 s and the close button waits 0.5 s, so the tests run 0.3 s and 0.6 s to be
  // past them. A fail_rate of 0 lets loads succeed and 1 makes them fail.
  static kaiwa::HouseAdvertSettings fast(float fail_rate) {
    kaiwa::HouseAdvertSettings s;
    s.latency_seconds = 0.1f;
    s.close_delay_seconds = 0.5f;
    s.fail_rate = fail_rate;
    return s;
  }
  explicit HouseAdvertBridges(float fail_rate = 0.0f)
      : ads(ads_log, fast(fail_rate)),
        g({.load_scene = false, .edit_services = [this](kaiwa::Services& s) { s.ads = &ads; }}) {
    ads_log.setEcho(false);
    // The scene is held back by load_scene = false, so that the adverts are attached to the world
    // before the bridges in it are loaded.
    ads.attach(g.world());
    EXPECT_TRUE(g.world().loadScene("Scenes/Main"));
  }
  int bannerView() {
    auto* b = g.world().findComponent<AdMobBannerCode>("AdMobBannerCode");
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded and
    // -1 stands for no view.
    EXPECT_NE(b, nullptr);
    return b ? b->view : -1;
  }
  int slotView(int slot) {
    auto* r = g.world().findComponent<AdMobSmartBannerCode>("AdMobSmartBannerCode");
    EXPECT_NE(r, nullptr);
    return r ? r->bannerView[static_cast<size_t>(slot)] : -1;
  }

  // The order of these three matters: ads takes the log, and g is handed the address of ads.
  // Destruction runs the other way, so the world goes before the service it uses.
  kaiwa::Log ads_log;
  kaiwa::HouseAdverts ads;
  testing::GameWorld g;
};

TEST_F(HouseAdvertBridges, TheBannerShowsAtTheBottomOnceLoadedAndTheRectanglesWaitHidden) {
  g.start();
  g.run().seconds(0.3);
  EXPECT_TRUE(ads.viewVisible(bannerView()));
  EXPECT_FALSE(ads.viewVisible(slotView(0)));
  EXPECT_FALSE(ads.viewVisible(slotView(1)));
  g.world().send("AdMobSmartBannerCode", "show", 1);
  g.world().send("AdMobBannerCode", "hide");
  g.run().frame();
  EXPECT_TRUE(ads.viewVisible(slotView(1)));
  EXPECT_FALSE(ads.viewVisible(bannerView()));
  // A reload leaves a fresh advert, loading and hidden.
  const int old = slotView(1);
  // Replacing the view loses its shown state: the new one is still hidden after its load time, as
  // no show was sent for it.
  for (const char* m : {"hide", "destroy", "init"}) g.world().send("AdMobSmartBannerCode", m, 1);
  EXPECT_NE(slotView(1), old);
  EXPECT_EQ(ads.viewObject(old), nullptr);
  g.run().seconds(0.3);
  EXPECT_FALSE(ads.viewVisible(slotView(1)));
}

TEST_F(HouseAdvertBridges, ClosingTheShownInterstitialByItsButtonReportsTrueOnce) {
  g.start();
  ClosedReports& reports = countReports(g);
  g.run().seconds(0.3);
  g.world().send("AdMobInterstitialCode", "show");
  g.run().frame();
  ASSERT_TRUE(ads.interstitialShowing());
  // Runs past the 0.5 s for which the close button is held back.
  g.run().seconds(0.6);
  ASSERT_TRUE(g.tap("ServiceLayer/Interstitial/close"));
  g.run().frames(2);
  EXPECT_FALSE(ads.interstitialShowing());
  EXPECT_EQ(reports.trues, 1);
  EXPECT_EQ(reports.falses, 1) << "replaced in the next free tick";
  EXPECT_FALSE(g.main().interstitial_closed);
}

TEST_F(HouseAdvertBridges, WhileTheInterstitialIsUpNoTapReachesTheGame) {
  g.start();
  g.run().seconds(0.3);
  g.main().showConfig();
  g.world().send("AdMobInterstitialCode", "show");
  g.run().frame();
  ASSERT_TRUE(ads.interstitialShowing());
  // The tap itself succeeds, but the interstitial covers the button and config_flag stays set. The
  // same tap goes through once the interstitial is closed.
  ASSERT_TRUE(g.tap("prefabConfigBase/anim/base/INPUT_BUTTON_CLOSE"));
  g.run().frames(2);
  EXPECT_TRUE(g.main().config_flag) << "the settings panel's close button is covered";
  g.run().seconds(0.6);
  ASSERT_TRUE(g.tap("ServiceLayer/Interstitial/close"));
  ASSERT_TRUE(g.tap("prefabConfigBase/anim/base/INPUT_BUTTON_CLOSE"));
  g.run().frames(2);
  EXPECT_FALSE(g.main().config_flag) << "once closed, the game has the pointer back";
}

class FailingHouseAdvertBridges : public HouseAdvertBridges {
 protected:
  // TEST_F builds its fixture without arguments, so the fail rate comes in through a subclass.
  FailingHouseAdvertBridges() : HouseAdvertBridges(1.0f) {}
};

TEST_F(FailingHouseAdvertBridges, WithNoFillEveryBannerAndRectangleLogsItsTwoLines) {
  g.start();
  g.run().seconds(0.3);
  // Counted in the game's log, which is separate from ads_log. Exactly three means that the
  // interstitial's load adds none of these lines.
  EXPECT_EQ(g.log().count("###:admob:error:mes:"), 3u);
  EXPECT_EQ(g.log().count("HandleFailedToReceiveAd event received with message: "), 3u);
  EXPECT_FALSE(ads.viewVisible(bannerView()));
}

}  // namespace
}  // namespace kaiwa::game
