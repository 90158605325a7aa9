// Point and ray queries: the collider drawn on top wins, and both queries agree.

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

class Colliders : public ::testing::Test {
 protected:
  BoxCollider& box(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject& o = parent.createChild(name);
    o.setLocalPosition(pos);
    auto& c = o.addComponent<BoxCollider>();
    c.size = size;
    return c;
  }
  std::string pointHit(Vec2 p) {
    BoxCollider* c = tw.world().physics().overlapPoint(p);
    return c ? c->object().name() : "";
  }
  std::string rayHit(Vec2 p) {
    RayHit h = tw.world().physics().raycastDown(p);
    return h ? h.collider->object().name() : "";
  }
  testing::TestWorld tw;
};

TEST_F(Colliders, TheLaterSiblingWinsWhereTheyOverlapAndBothQueriesAgree) {
  GameObject& root = tw.world().createRoot("screen");
  box(root, "below", {0, 0}, {2, 2});
  box(root, "above", {0.5f, 0}, {2, 2});
  EXPECT_EQ(pointHit({0.2f, 0}), "above");
  EXPECT_EQ(rayHit({0.2f, 0}), "above");
  EXPECT_EQ(pointHit({-0.8f, 0}), "below");
  EXPECT_EQ(rayHit({-0.8f, 0}), "below");
}

TEST_F(Colliders, AHigherLayerOrSortingOrderWinsOverTreeOrder) {
  GameObject& overlay = tw.world().createRoot("overlay");
  overlay.setLayer(Layer::Overlay);
  GameObject& screen = tw.world().createRoot("screen");
  box(overlay, "panel", {0, 0}, {4, 4});
  box(screen, "button", {0, 0}, {1, 1});
  EXPECT_EQ(pointHit({0, 0}), "panel");
  EXPECT_EQ(rayHit({0, 0}), "panel");

  GameObject& sorted = tw.world().createRoot("sorted");
  sorted.setLayer(Layer::Overlay);
  sorted.setSortingOrder(5);
  box(sorted, "front", {0, 0}, {1, 1});
  EXPECT_EQ(pointHit({0, 0}), "front");
}

TEST_F(Colliders, EdgesCountAndTheRayFindsTheNearestBoxBelow) {
  GameObject& root = tw.world().createRoot("r");
  box(root, "low", {0, -3}, {1, 1});
  box(root, "lower", {0, -5}, {1, 1});
  EXPECT_EQ(pointHit({0.5f, -2.5f}), "low");  // corner
  EXPECT_EQ(pointHit({0, 0}), "");
  RayHit h = tw.world().physics().raycastDown({0, 0});
  ASSERT_TRUE(h);
  EXPECT_EQ(h.collider->object().name(), "low");
  EXPECT_FLOAT_EQ(h.distance, 2.5f);
}

TEST_F(Colliders, InactiveDestroyedAndDisabledCollidersAreNotFound) {
  GameObject& root = tw.world().createRoot("r");
  BoxCollider& a = box(root, "a", {0, 0}, {1, 1});
  EXPECT_EQ(pointHit({0, 0}), "a");
  root.setActive(false);
  EXPECT_EQ(pointHit({0, 0}), "");
  root.setActive(true);
  a.enabled = false;
  EXPECT_EQ(pointHit({0, 0}), "");
  a.enabled = true;
  tw.world().destroy(a.object());
  EXPECT_EQ(pointHit({0, 0}), "");
  EXPECT_EQ(rayHit({0, 1}), "");
  tw.run().frame();
  EXPECT_EQ(tw.world().physics().size(), 0u);
}

TEST_F(Colliders, BoxesFollowTheWorldPositionAndScaleOfTheirObject) {
  GameObject& root = tw.world().createRoot("r");
  root.setLocalPosition({10, 0});
  root.setLocalScale({2, 2});
  box(root, "b", {1, 0}, {1, 1});  // world centre (12, 0), size 2 x 2
  EXPECT_EQ(pointHit({12.9f, 0.9f}), "b");
  EXPECT_EQ(pointHit({11.0f, 0}), "b");
  EXPECT_EQ(pointHit({10.9f, 0}), "");
}

}  // namespace
}  // namespace kaiwa
