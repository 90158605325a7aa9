// The house adverts: the SDK's sizes at their anchored places on the service layer, loading
// after the latency, failing at the rate, and the interstitial taking every tap until its
// close button, which raises exactly one closed event.

#include "engine/services/house_adverts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

// Steps a test world through the life of banners, rectangles and the interstitial, and checks them
// by their objects, by what a screen point hits and by the events this listener records as text. A
// view is created, loaded and shown, and appears once its latency has passed. The interstitial
// must be loaded before it is shown, and its close button comes only after a further wait. The
// fixtures differ only in the settings they hand to HouseAdverts: the defaults, or a load that
// must fail.
struct Events : AdListener {
  std::vector<std::string> seen;
  void onAdLoadFailed(int view, const std::string& message) override {
    seen.push_back("failed " + std::to_string(view) + " " + message);
  }
  void onInterstitialClosed() override { seen.push_back("closed"); }
};

class HouseAdvertsTest : public ::testing::Test {
 protected:
  explicit HouseAdvertsTest(HouseAdvertSettings settings = {}) : ads(tw.log(), settings) {
    GameObject& system = tw.world().createRoot("System");
    GameObject& camera = system.createChild("Main Camera");
    // The orthographic size is half the visible height, so 5 gives the range from -5 to 5 that the
    // expected positions are worked out from.
    camera.addComponent<Camera>().orthographic_size = 5.0f;
    ads.attach(tw.world());
  }
  // A missing object or sprite fails the test here but returns a zero size, so the caller goes on
  // to its own comparison instead of dereferencing null.
  Vec2 sizeOf(int view) {
    GameObject* o = ads.viewObject(view);
    GameObject* picture = o ? o->find("picture") : nullptr;
    Sprite* sprite = picture ? picture->getComponent<Sprite>() : nullptr;
    EXPECT_NE(sprite, nullptr);
    return sprite ? sprite->size : Vec2{};
  }
  Vec2 at(int view) {
    GameObject* o = ads.viewObject(view);
    EXPECT_NE(o, nullptr);
    return o ? o->worldPosition() : Vec2{};
  }
  // The layer's object under a screen point, if the topmost collider there is one of its own.
  std::string topmostAt(Vec2 screen) {
    const auto* camera = tw.world().findComponent<Camera>("System/Main Camera");
    BoxCollider* hit =
        tw.world().physics().overlapPoint(camera->screenToWorld(screen, tw.world().screenSize()));
    return hit ? hit->object().path() : "";
  }

  // Members are built in the order they are declared, and ads takes the log of tw in its
  // constructor, so tw has to stay above it.
  testing::TestWorld tw;
  HouseAdverts ads;
  Events events;
};

TEST_F(HouseAdvertsTest, EachAdvertHasTheSdkSizeAtItsAnchoredPlace) {
  const int banner = ads.createView("b", AdSize::Banner, AdPosition::Bottom, &events);
  const int centre = ads.createView("r", AdSize::MediumRectangle, AdPosition::Center, &events);
  const int bottom = ads.createView("r", AdSize::MediumRectangle, AdPosition::Bottom, &events);
  for (int v : {banner, centre, bottom}) {
    ads.loadView(v);
    ads.showView(v);
  }
  // One frame is much shorter than the load latency: size and place are already right while the
  // adverts are still loading.
  tw.run().frame();
  // 80 SDK units to a world unit; the camera shows y from -5 to 5.
  EXPECT_EQ(sizeOf(banner), (Vec2{4.0f, 0.625f}));
  EXPECT_EQ(sizeOf(centre), (Vec2{3.75f, 3.125f}));
  // The position is the middle of the advert, so a banner 0.625 high rests on the lower edge when
  // its y is half its height above it: -5 + 0.3125 = -4.6875.
  EXPECT_FLOAT_EQ(at(banner).y, -5.0f + 0.3125f);
  EXPECT_FLOAT_EQ(at(banner).x, 0.0f);
  EXPECT_FLOAT_EQ(at(centre).y, 0.0f);
  EXPECT_FLOAT_EQ(at(bottom).y, -5.0f + 1.5625f);
}

TEST_F(HouseAdvertsTest, AnAdvertShowsOnlyOnceLoadedAndWhileShown) {
  const int banner = ads.createView("b", AdSize::Banner, AdPosition::Bottom, &events);
  ads.loadView(banner);
  ads.showView(banner);
  tw.run().seconds(0.5);
  EXPECT_FALSE(ads.viewVisible(banner)) << "still loading";
  // The two waits bracket the default latency: nothing shows after 0.5 seconds, and the banner is
  // there after 1.1.
  tw.run().seconds(0.6);
  EXPECT_TRUE(ads.viewVisible(banner));
  EXPECT_EQ(topmostAt({225.0f, 775.0f}), ads.viewObject(banner)->path())
      << "the banner swallows taps";
  ads.hideView(banner);
  tw.run().frame();
  EXPECT_FALSE(ads.viewVisible(banner));
  // Hiding must take the collider away along with the picture, or an invisible banner would go on
  // swallowing taps.
  EXPECT_EQ(topmostAt({225.0f, 775.0f}), "");
  ads.destroyView(banner);
  ads.destroyView(banner);  // nothing left: nothing happens
  tw.run().frame();
  EXPECT_EQ(ads.viewObject(banner), nullptr);
  EXPECT_TRUE(events.seen.empty());
}

class FailingHouseAdverts : public HouseAdvertsTest {
 protected:
  static HouseAdvertSettings failing() {
    HouseAdvertSettings s;
    s.fail_rate = 1.0f;
    s.latency_seconds = 0.2f;
    return s;
  }
  // The argument is evaluated before the base class exists, which is why failing() is static.
  FailingHouseAdverts() : HouseAdvertsTest(failing()) {}
};

TEST_F(FailingHouseAdverts, AFailedLoadIsReportedOnceLaterAndNeverShows) {
  const int banner = ads.createView("b", AdSize::Banner, AdPosition::Bottom, &events);
  ads.loadView(banner);
  ads.showView(banner);
  // The caller may still be storing the view's number when loadView returns, so a failure has to
  // wait for a later frame.
  EXPECT_TRUE(events.seen.empty()) << "no event inside the call";
  tw.run().seconds(1.0);
  ASSERT_EQ(events.seen.size(), 1u);
  // Searching backwards from position 0 matches only at the start, so this tests a prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(events.seen[0].rfind("failed " + std::to_string(banner) + " No fill", 0), 0u);
  EXPECT_FALSE(ads.viewVisible(banner));

  ads.loadInterstitial("i", &events);
  tw.run().seconds(1.0);
  EXPECT_FALSE(ads.isInterstitialLoaded());
  EXPECT_EQ(tw.log().count("the interstitial did not load"), 1u);
}

TEST_F(HouseAdvertsTest, TheInterstitialTakesEveryTapUntilItsCloseButtonAndReportsOneClose) {
  // Showing with nothing requested, and again while the load is pending, must do nothing. The
  // interstitial appears only after a third call, made once it has loaded.
  ads.showInterstitial();
  ads.loadInterstitial("i", &events);
  ads.showInterstitial();
  tw.run().frame();
  EXPECT_FALSE(ads.interstitialShowing()) << "not loaded yet";
  tw.run().seconds(1.1);
  ASSERT_TRUE(ads.isInterstitialLoaded());
  ads.showInterstitial();
  tw.run().frame();
  ASSERT_TRUE(ads.interstitialShowing());
  // Points near two opposite corners and in the middle stand for the whole screen.
  for (Vec2 p : {Vec2{5, 5}, Vec2{225, 400}, Vec2{445, 795}})
    EXPECT_EQ(topmostAt(p), "ServiceLayer/Interstitial/blocker");
  EXPECT_EQ(ads.interstitialCloseButton(), nullptr) << "the close button waits";
  tw.run().seconds(2.1);
  ASSERT_NE(ads.interstitialCloseButton(), nullptr);
  tw.run().tap({225.0f, 400.0f});
  tw.run().frame();
  EXPECT_TRUE(ads.interstitialShowing()) << "a tap beside the close button does nothing";
  ASSERT_TRUE(tw.run().tapObject("ServiceLayer/Interstitial/close"));
  // The tap is handled and the panel taken down over the following frames, so the state is read
  // only after a few of them.
  tw.run().frames(3);
  EXPECT_FALSE(ads.interstitialShowing());
  EXPECT_EQ(events.seen, (std::vector<std::string>{"closed"}));
  EXPECT_FALSE(ads.isInterstitialLoaded()) << "a shown interstitial is used up";
  // A second show without a new load must neither reopen it nor add another closed event.
  ads.showInterstitial();
  tw.run().frames(2);
  EXPECT_FALSE(ads.interstitialShowing());
  EXPECT_EQ(events.seen.size(), 1u);
}

TEST_F(HouseAdvertsTest, AListenerThatWentAwayHearsNothing) {
  const int banner = ads.createView("b", AdSize::Banner, AdPosition::Bottom, &events);
  ads.loadView(banner);
  ads.loadInterstitial("i", &events);
  // The listener leaves while both loads are pending. The interstitial still loads, shows and
  // closes as usual, but its close, which would otherwise be recorded, must no longer reach the
  // removed pointer.
  ads.removeListener(&events);
  tw.run().seconds(1.2);
  ads.showInterstitial();
  tw.run().seconds(2.5);
  ASSERT_TRUE(tw.run().tapObject("ServiceLayer/Interstitial/close"));
  tw.run().frames(2);
  EXPECT_TRUE(events.seen.empty());
}

}  // namespace
}  // namespace kaiwa
