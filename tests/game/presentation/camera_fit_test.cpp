// Camera aspect fitting: the viewport of the design aspect on screens of every shape, the
// widened orthographic size on narrow screens, and both following a resized window.

#include "game/presentation/camera_fit.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa::game {
namespace {

TEST(CameraFit, TheViewportIsTheLargestCentredRectangleOfTheDesignAspect) {
  struct Case {
    float w, h;
    kaiwa::ViewRect expected;
  };
  // For 1080x2160 the screen's ratio is 0.5 against the design's 0.5625, so the height shrinks to
  // 0.5 / 0.5625 = 0.888889 and half of the rest, 0.055556, goes below. A screen wider than the
  // design keeps the full height and shrinks the width instead.
  const Case cases[] = {
      {1080, 1920, {0, 0, 1, 1}},
      {720, 1280, {0, 0, 1, 1}},
      {1080, 2160, {0, 0.055556f, 1, 0.888889f}},
      {1440, 3040, {0, 0.078947f, 1, 0.842105f}},
      {1536, 2048, {0.125f, 0, 0.75f, 1}},
      {1920, 1080, {0.341797f, 0, 0.316406f, 1}},  // landscape: bars left and right
  };
  for (const Case& c : cases) {
    kaiwa::ViewRect r = calcAspect(9, 16, {c.w, c.h});
    EXPECT_NEAR(r.x, c.expected.x, 1e-5) << c.w << "x" << c.h;
    EXPECT_NEAR(r.y, c.expected.y, 1e-5) << c.w << "x" << c.h;
    EXPECT_NEAR(r.width, c.expected.width, 1e-5) << c.w << "x" << c.h;
    EXPECT_NEAR(r.height, c.expected.height, 1e-5) << c.w << "x" << c.h;
  }
}

TEST(CameraFit, ADegenerateScreenOrAspectGivesTheWholeScreen) {
  EXPECT_EQ(calcAspect(9, 16, {0, 0}), kaiwa::ViewRect{});
  EXPECT_EQ(calcAspect(9, 16, {400, -1}), kaiwa::ViewRect{});
  EXPECT_EQ(calcAspect(0, 16, {400, 800}), kaiwa::ViewRect{});
  // NaN is false in every ordered comparison, so a check written as "zero or less" alone would let
  // it through into the rectangle.
  EXPECT_EQ(calcAspect(9, std::numeric_limits<float>::quiet_NaN(), {400, 800}), kaiwa::ViewRect{});
}

TEST(CameraFit, NarrowScreensWidenTheOrthographicView) {
  struct Case {
    float w, h;
    float expected;
  };
  // The narrow results are 5 * (640/1136) / (w/h), whatever size is passed in: 1080x2160 gives 5 *
  // 0.563380 / 0.5 = 5.633803. The 7.0 comes back only when the screen is at least as wide in
  // shape as the design.
  const Case cases[] = {
      {640, 1136, 7.0f},  // the design itself: the editor's size stands
      {1080, 1920, 5.007825f},
      {1080, 2160, 5.633803f},
      {1536, 2048, 7.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(fitOrthographicSize(7.0f, {c.w, c.h}), c.expected, 1e-5) << c.w << "x" << c.h;
}

class CameraFitWorld : public ::testing::Test {
 protected:
  // Each call makes another root camera, so a test calls it once and keeps the reference.
  kaiwa::Camera& camera() {
    kaiwa::GameObject& o = tw.world().createRoot("Main Camera");
    kaiwa::Camera& c = o.addComponent<kaiwa::Camera>();
    return c;
  }
  void screen(float w, float h) { tw.world().setScreenSize({w, h}); }
  kaiwa::testing::TestWorld tw;
};

TEST_F(CameraFitWorld, The3DFitIsMadeAtCreationAndFollowsAResizedWindow) {
  screen(1080, 2160);
  kaiwa::Camera& c = camera();
  // The fit reads the screen size as it is added, so screen() has to be called before this line.
  auto& fit = c.object().addComponent<FixAspectFor3DCamera>();
  EXPECT_NEAR(c.viewport.height, 0.888889f, 1e-5);  // before any frame
  EXPECT_NEAR(fit.calcAspect(9, 16).y, 0.055556f, 1e-5);
  screen(1536, 2048);
  tw.run().frame();
  EXPECT_NEAR(c.viewport.width, 0.75f, 1e-5);
  EXPECT_NEAR(c.viewport.x, 0.125f, 1e-5);
}

TEST_F(CameraFitWorld, The2DFitKeepsTheEditorSizeToComeBackTo) {
  screen(1080, 2160);
  kaiwa::Camera& c = camera();
  // Set before the first frame, because the start hook is what takes note of the size to return
  // to.
  c.orthographic_size = 5.0f;
  c.object().addComponent<FixAspectFor2DCamera>();
  EXPECT_EQ(c.orthographic_size, 5.0f);  // its start hook has not run yet
  tw.run().frame();
  EXPECT_NEAR(c.orthographic_size, 5.633803f, 1e-5);
  // This screen is wider in shape than the design, so the noted size returns untouched, and the
  // test can ask for exact equality.
  screen(1536, 2048);
  tw.run().frame();
  EXPECT_EQ(c.orthographic_size, 5.0f);
}

TEST_F(CameraFitWorld, AFittedCameraMapsTheDesignWidthIntoANarrowScreen) {
  // A 9:19.5 phone: the whole 640-unit design width of a 10-unit-high canvas is on screen.
  screen(400, 866);
  kaiwa::Camera& c = camera();
  auto& fit = c.object().addComponent<FixAspectFor3DCamera>();
  // Changed after the component made its first fit; the frame below fits again with the new
  // aspect.
  fit.x_aspect = 640;
  fit.y_aspect = 1136;
  tw.run().frame();
  // Half of the 10-unit height times the design's ratio, about 2.82 units, must land on the
  // screen's edges at 0 and 400 pixels.
  const float half_width = 5.0f * 640.0f / 1136.0f;
  const kaiwa::Vec2 left = c.worldToScreen({-half_width, 0}, {400, 866});
  const kaiwa::Vec2 right = c.worldToScreen({half_width, 0}, {400, 866});
  EXPECT_NEAR(left.x, 0.0f, 0.5f);
  EXPECT_NEAR(right.x, 400.0f, 0.5f);
}

}  // namespace
}  // namespace kaiwa::game
