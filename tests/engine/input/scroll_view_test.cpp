// The scroll view on a headless world: drags move the content and stop at its ends, a tap
// stays a tap, a flick glides and stops, and touches outside the viewport leave it alone.

#include "engine/input/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::TestWorld;

// Camera at the origin, 80 px per world unit on a 450 x 800 screen; the viewport is 4 x 4
// units around the origin (screen x 65..385, y 240..560), the content 10 units high.
class ScrollViewTest : public ::testing::Test {
 protected:
  ScrollViewTest() {
    GameObject& system = world().createRoot("System");
    system.createChild("Main Camera").addComponent<Camera>();
    GameObject& view = world().createRoot("view");
    view.addComponent<ClipViewport>().size = {4.0f, 4.0f};
    content = &view.createChild("Content");
    content->setLocalPosition({0.0f, 2.0f});
    scroll = &view.addComponent<ScrollView>();
    scroll->content_height = 10.0f;
    tw.run().frame();
  }
  World& world() { return tw.world(); }
  // Drags from `from` to `to` (screen pixels) over `steps` frames, holding at the end.
  void drag(Vec2 from, Vec2 to, int steps) {
    tw.run().press(from);
    tw.run().frame();
    for (int i = 1; i <= steps; ++i) {
      float f = static_cast<float>(i) / static_cast<float>(steps);
      tw.run().move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
      tw.run().frame();
    }
  }
  void release(Vec2 at) {
    tw.run().release(at);
    tw.run().frame();
  }

  TestWorld tw;
  GameObject* content = nullptr;
  ScrollView* scroll = nullptr;
};

TEST_F(ScrollViewTest, DraggingUpMovesTheContentUpByTheSameDistance) {
  EXPECT_FLOAT_EQ(scroll->maxScroll(), 6.0f);
  drag({225, 500}, {225, 340}, 8);  // 160 px = 2 units, minus the threshold crossed first
  EXPECT_TRUE(scroll->dragging());
  EXPECT_NEAR(scroll->scrollPosition(), 2.0f - 20.0f / 80.0f, 1e-4);
  EXPECT_NEAR(content->localPosition().y, 2.0f + scroll->scrollPosition(), 1e-5);
}

TEST_F(ScrollViewTest, DragsStopAtBothEnds) {
  drag({225, 300}, {225, 550}, 5);  // downward from the top: nothing above
  EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0.0f);
  release({225, 550});
  drag({225, 555}, {225, -2000}, 5);  // far past the bottom
  EXPECT_FLOAT_EQ(scroll->scrollPosition(), scroll->maxScroll());
}

TEST_F(ScrollViewTest, ASmallMovementIsATapAndScrollsNothing) {
  drag({225, 400}, {225, 395}, 2);
  release({225, 395});
  EXPECT_FALSE(scroll->touchBecameDrag());
  EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0.0f);
}

TEST_F(ScrollViewTest, AFlickGlidesOnAfterTheReleaseAndComesToRest) {
  drag({225, 550}, {225, 350}, 4);  // fast: 50 px a frame
  const float at_release = scroll->scrollPosition();
  release({225, 350});
  EXPECT_TRUE(scroll->touchBecameDrag());
  tw.run().frames(10);
  const float gliding = scroll->scrollPosition();
  EXPECT_GT(gliding, at_release);
  tw.run().frames(600);
  const float rest = scroll->scrollPosition();
  tw.run().frames(10);
  EXPECT_FLOAT_EQ(scroll->scrollPosition(), rest);
  EXPECT_LE(rest, scroll->maxScroll());
}

TEST_F(ScrollViewTest, ATouchOutsideTheViewportLeavesItAlone) {
  drag({225, 700}, {225, 100}, 5);
  EXPECT_FALSE(scroll->dragging());
  EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0.0f);
}

TEST_F(ScrollViewTest, APanelAboveTheViewTakesTheTouchButTheViewsOwnRowsDoNot) {
  GameObject& row = content->createChild("row");
  row.setLocalPosition({0.0f, -1.0f});
  row.addComponent<BoxCollider>().size = {4.0f, 1.0f};
  drag({225, 400}, {225, 300}, 4);  // over the row, which is part of the view
  EXPECT_GT(scroll->scrollPosition(), 0.0f);
  release({225, 300});
  tw.run().frames(600);  // the glide comes to rest
  const float before = scroll->scrollPosition();

  GameObject& panel = world().createRoot("panel");
  panel.setLayer(Layer::Overlay);
  panel.addComponent<BoxCollider>().size = {100.0f, 100.0f};
  drag({225, 450}, {225, 300}, 4);
  EXPECT_FALSE(scroll->dragging());
  EXPECT_FLOAT_EQ(scroll->scrollPosition(), before);
}

TEST_F(ScrollViewTest, APositionSetByCodeIsKeptUntilTheNextDrag) {
  scroll->setScrollPosition(9.0f);  // past the end: code may do that
  tw.run().frames(3);
  EXPECT_FLOAT_EQ(scroll->scrollPosition(), 9.0f);
  drag({225, 400}, {225, 450}, 3);
  EXPECT_LE(scroll->scrollPosition(), scroll->maxScroll());
}

TEST_F(ScrollViewTest, ContentShorterThanTheViewportDoesNotMove) {
  scroll->content_height = 3.0f;
  drag({225, 500}, {225, 300}, 5);
  EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0.0f);
}

TEST_F(ScrollViewTest, TheDemoScrollViewIsFoundByItsTemplateFields) {
  TestWorld demo({.resource_root = std::string(KAIWA_SOURCE_DIR) + "/content/Resources"});
  ASSERT_TRUE(demo.world().loadScene("Scenes/Demo"));
  auto* view = demo.world().findComponent<ScrollView>("Demo/Scroll View");
  ASSERT_NE(view, nullptr);
  EXPECT_GT(view->maxScroll(), 0.0f);
  EXPECT_FLOAT_EQ(view->scrollPosition(), 0.0f);
}

}  // namespace
}  // namespace kaiwa
