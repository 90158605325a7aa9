// The draw list: what is drawn, in which order, where on the screen, clipped by what, and how
// transparent. No SDL involved.

#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "engine/physics/physics.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::TestWorld;

// Portrait, 450 x 800 pixels. The pixel numbers below follow from the height: a camera with
// orthographic_size 5 shows 10 world units over 800 px, so 80 px per unit; with 4 it is 100 px per
// unit. The screen's centre is (225, 400).
constexpr Vec2 kScreen{450.0f, 800.0f};

// A test shapes a tree under world(), calls build() and picks out one kind with of(), since the
// list also holds the camera's Clear commands. GoogleTest makes a new fixture for each test, so
// changes to the camera or the tree do not carry over.
class DrawListTest : public ::testing::Test {
 protected:
  DrawListTest() {
    GameObject& cam = world().createRoot("Main Camera");
    camera = &cam.addComponent<Camera>();
  }
  World& world() { return tw.world(); }
  // A 1 x 1 sprite whose red channel names it.
  Sprite& sprite(GameObject& o, float id) {
    Sprite& s = o.addComponent<Sprite>();
    // Tests read the red value back from a command's colour to learn which sprite it came from, so
    // ids within one test must differ. Alpha is 1 because a fully transparent sprite gives no
    // command.
    s.color = {id, 0.0f, 0.0f, 1.0f};
    return s;
  }
  std::vector<DrawCommand> build() { return buildDrawList(world(), kScreen); }
  // Returns copies in list order, so the result stays valid when the list passed in is a
  // temporary, as in of(build(), kind).
  static std::vector<DrawCommand> of(const std::vector<DrawCommand>& list, DrawKind kind) {
    std::vector<DrawCommand> out;
    std::copy_if(list.begin(), list.end(), std::back_inserter(out),
                 [kind](auto& c) { return c.kind == kind; });
    return out;
  }

  TestWorld tw;
  Camera* camera = nullptr;
};

TEST_F(DrawListTest, DrawsInTheOrderTheCollidersUseLayerThenSortingThenTree) {
  struct Row {
    const char* name;
    int parent;  // index of an earlier row, or -1 for a root
    std::optional<Layer> layer;
    std::optional<int> sorting;
  };
  const Row rows[] = {
      {"screen-root", -1, std::nullopt, std::nullopt},
      {"child-a", 0, std::nullopt, std::nullopt},
      {"child-b", 0, std::nullopt, 2},
      {"grandchild-of-b", 2, std::nullopt, std::nullopt},  // inherits sorting 2
      {"child-c", 0, std::nullopt, -1},
      {"fade-root", -1, Layer::Fade, std::nullopt},
      {"overlay-root", -1, Layer::Overlay, std::nullopt},
      {"popup-under-overlay", 6, Layer::Popup, -5},
      {"overlay-child", 6, std::nullopt, 1},
      {"late-screen-root", -1, std::nullopt, std::nullopt},
  };
  std::vector<GameObject*> objects;
  // Rows are created in table order because a parent is looked up in objects, which holds just the
  // rows before this one.
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    GameObject& o = r.parent < 0 ? world().createRoot(r.name)
                                 : objects[static_cast<size_t>(r.parent)]->createChild(r.name);
    if (r.layer) o.setLayer(*r.layer);
    if (r.sorting) o.setSortingOrder(*r.sorting);
    // Sixteenths are exact in a float, so the index comes back unharmed: row 6 gets red 0.375, and
    // 0.375 * 16 is 6 again.
    sprite(o, static_cast<float>(i) / 16.0f);
    objects.push_back(&o);
  }
  std::vector<GameObject*> expected = objects;
  // The expected order comes from drawnAfter itself, so this checks that the list agrees with that
  // comparison. The arguments are swapped because a sorts first when b is drawn after it.
  std::stable_sort(expected.begin(), expected.end(),
                   [](GameObject* a, GameObject* b) { return drawnAfter(*b, *a); });

  std::vector<DrawCommand> shapes = of(build(), DrawKind::Shape);
  ASSERT_EQ(shapes.size(), objects.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    size_t id = static_cast<size_t>(std::lround(shapes[i].color.r * 16.0f));
    EXPECT_EQ(objects[id]->name(), expected[i]->name()) << "at position " << i;
  }
}

TEST_F(DrawListTest, OnlyLiveObjectsActiveInTheHierarchyAreDrawn) {
  GameObject& shown = world().createRoot("shown");
  sprite(shown, 0.1f);
  GameObject& hidden = world().createRoot("hidden");
  sprite(hidden, 0.2f);
  // This child's own active flag is left alone; it must vanish because its parent is hidden.
  sprite(hidden.createChild("under-hidden"), 0.3f);
  hidden.setActive(false);
  GameObject& doomed = world().createRoot("doomed");
  sprite(doomed, 0.4f);
  sprite(doomed.createChild("under-doomed"), 0.5f);
  world().destroy(doomed);  // dead at once, freed at the frame's end

  std::vector<DrawCommand> shapes = of(build(), DrawKind::Shape);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_FLOAT_EQ(shapes[0].color.r, 0.1f);
}

// Children marked behind their parent go right before its own drawables, the others after it,
// each in tree order, frame after frame as marks and activity change; past the 64 children
// whose marks the walk keeps in a word too.
TEST_F(DrawListTest, ChildrenBehindTheirParentGoFirstHoweverManyChildrenItHas) {
  GameObject& parent = world().createRoot("parent");
  // The parent's red is 0 and the children's start at 0.001, so its place among them can be told.
  sprite(parent, 0.0f);
  constexpr int kChildren = 150;
  std::vector<GameObject*> children;
  std::vector<Sprite*> sprites;
  for (int i = 0; i < kChildren; ++i) {
    GameObject& child = parent.createChild("child" + std::to_string(i));
    children.push_back(&child);
    sprites.push_back(&sprite(child, static_cast<float>(i + 1) / 1000.0f));
  }
  // A fixed seed and plain remainders instead of a distribution give the same marks on each run
  // and with each standard library.
  std::mt19937 random(3);
  for (int frame = 0; frame < 50; ++frame) {
    for (size_t i = 0; i < children.size(); ++i) {
      // Marks and activity carry over from frame to frame and only some change, so a walk that
      // kept stale state from the last build would show here.
      if (random() % 4 == 0) sprites[i]->behind_parent = random() % 2 == 0;
      if (random() % 6 == 0) children[i]->setActive(random() % 3 != 0);
    }
    std::vector<float> expected;
    // The first pass takes the active children marked behind, then comes the parent, then the
    // rest. With three active children and only the second marked, the reds are 0.002, 0, 0.001,
    // 0.003.
    for (bool behind : {true, false}) {
      for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeSelf() && sprites[i]->behind_parent == behind)
          expected.push_back(sprites[i]->color.r);
      if (behind) expected.push_back(0.0f);
    }
    std::vector<float> drawn;
    for (const DrawCommand& c : of(build(), DrawKind::Shape)) drawn.push_back(c.color.r);
    ASSERT_EQ(drawn, expected) << "frame " << frame;
  }
}

TEST_F(DrawListTest, AlphaIsMultipliedDownTheTree) {
  GameObject& fade = world().createRoot("fade");
  fade.setAlpha(0.5f);
  GameObject& panel = fade.createChild("panel");
  panel.setAlpha(0.5f);
  Sprite& s = sprite(panel.createChild("button"), 0.1f);
  s.color.a = 0.8f;
  std::vector<DrawCommand> shapes = of(build(), DrawKind::Shape);
  ASSERT_EQ(shapes.size(), 1u);
  // 0.5 from the root, 0.5 from the panel and the sprite's own 0.8 multiply to 0.2.
  EXPECT_FLOAT_EQ(shapes[0].color.a, 0.2f);

  fade.setAlpha(0.0f);  // fully faded out: nothing left to draw
  EXPECT_TRUE(of(build(), DrawKind::Shape).empty());
}

TEST_F(DrawListTest, ShapesLandWhereTheCameraMapsTheirCorners) {
  camera->object().setLocalPosition({1.0f, -2.0f});
  camera->orthographic_size = 4.0f;
  GameObject& parent = world().createRoot("parent");
  parent.setLocalScale({2.0f, 2.0f});
  GameObject& o = parent.createChild("o");
  o.setLocalPosition({0.5f, 0.25f});
  Sprite& s = sprite(o, 0.1f);
  s.size = {1.5f, 0.5f};
  s.corner_radius = 0.25f;

  std::vector<DrawCommand> shapes = of(build(), DrawKind::Shape);
  ASSERT_EQ(shapes.size(), 1u);
  // The parent's scale of 2 applies to the child's position and size alike: the centre is (1,
  // 0.5), and a 1.5 x 0.5 sprite reaches 1.5 and 0.5 units from it.
  Vec2 centre = o.worldPosition();
  // World y grows upwards and screen y downwards, so the top left corner adds to y. Here it lands
  // at (75, 100), and the shape is 300 x 100 px.
  Vec2 tl = camera->worldToScreen({centre.x - 1.5f, centre.y + 0.5f}, kScreen);
  Vec2 br = camera->worldToScreen({centre.x + 1.5f, centre.y - 0.5f}, kScreen);
  EXPECT_NEAR(shapes[0].x, tl.x, 1e-3);
  EXPECT_NEAR(shapes[0].y, tl.y, 1e-3);
  EXPECT_NEAR(shapes[0].w, br.x - tl.x, 1e-3);
  EXPECT_NEAR(shapes[0].h, br.y - tl.y, 1e-3);
  EXPECT_NEAR(shapes[0].radius, 0.25f * 2.0f * 100.0f, 1e-3);  // 800 px / 8 units
}

TEST_F(DrawListTest, TheCamerasViewportLetterboxesTheScreen) {
  camera->viewport = {0.0f, 0.25f, 1.0f, 0.5f};  // a band across the middle
  camera->background = {0.2f, 0.3f, 0.4f, 1.0f};
  Sprite& big = sprite(world().createRoot("big"), 0.1f);
  // Far larger than the view, so the band's edges come from the clip and not from the sprite.
  big.size = {100.0f, 100.0f};
  std::vector<DrawCommand> list = build();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, DrawKind::Clear);
  EXPECT_EQ(list[0].clip, (PixelRect{0, 200, 450, 400}));
  EXPECT_EQ(list[0].color, camera->background);
  EXPECT_EQ(list[1].clip, (PixelRect{0, 200, 450, 400}));

  // A letterbox colour paints the whole screen first, so the bars take it.
  camera->letterbox = {0.15f, 0.16f, 0.19f, 1.0f};
  list = build();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].kind, DrawKind::Clear);
  EXPECT_EQ(list[0].clip, (PixelRect{0, 0, 450, 800}));
  EXPECT_EQ(list[0].color, camera->letterbox);
  EXPECT_EQ(list[1].color, camera->background);

  // A viewport that fills the screen leaves no bars to paint.
  camera->viewport = {0.0f, 0.0f, 1.0f, 1.0f};
  // The letterbox colour is still set here; the viewport alone makes its Clear go away.
  list = build();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].color, camera->background);
}

TEST_F(DrawListTest, ClipViewportsClipTheirSubtreeAndNestedOnesIntersect) {
  camera->orthographic_size = 4.0f;  // 100 px per unit, centre (225, 400)
  GameObject& outer = world().createRoot("outer");
  outer.addComponent<ClipViewport>().size = {2.0f, 2.0f};
  GameObject& inner = outer.createChild("inner");
  inner.setLocalPosition({1.0f, 0.0f});
  inner.addComponent<ClipViewport>().size = {2.0f, 1.0f};
  sprite(inner.createChild("row"), 0.1f);
  sprite(outer.createChild("beside"), 0.2f);
  sprite(world().createRoot("free"), 0.3f);

  // The shapes come in tree order: row, beside, free.
  std::vector<DrawCommand> shapes = of(build(), DrawKind::Shape);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0].clip, (PixelRect{225, 350, 100, 100}));  // x 0..1 of both, y -0.5..0.5
  // The outer viewport spans -1 to 1 both ways, which is 125 to 325 px across and 300 to 500 down.
  // The inner one must not narrow its parent's other children.
  EXPECT_EQ(shapes[1].clip, (PixelRect{125, 300, 200, 200}));
  EXPECT_EQ(shapes[2].clip, (PixelRect{0, 0, 450, 800}));
}

TEST_F(DrawListTest, ShapesEntirelyOutsideTheirClipAreLeftOut) {
  GameObject& view = world().createRoot("view");
  view.addComponent<ClipViewport>().size = {2.0f, 2.0f};
  sprite(view.createChild("visible"), 0.1f);
  GameObject& below = view.createChild("scrolled-away");
  // The sprite then spans y -3.5 to -2.5, wholly below the viewport's lower edge at -1.
  below.setLocalPosition({0.0f, -3.0f});
  sprite(below, 0.2f);
  std::vector<DrawCommand> shapes = of(build(), DrawKind::Shape);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_FLOAT_EQ(shapes[0].color.r, 0.1f);
}

TEST_F(DrawListTest, TextSizesFollowTheScaleAndTheCamera) {
  GameObject& canvas = world().createRoot("canvas");
  canvas.setLocalScale({0.01f, 0.01f});
  TextLabel& t = canvas.createChild("label").addComponent<TextLabel>();
  t.text = "こんにちは";
  t.font_size = 30.0f;    // 0.3 world units
  t.wrap_width = 300.0f;  // 3 world units
  t.align = HAlign::Center;
  std::vector<DrawCommand> texts = of(build(), DrawKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  // 30 * 0.01 * 80 = 24, and the wrap width goes the same way: 300 * 0.01 * 80 = 240.
  EXPECT_EQ(texts[0].text.font_px, 24);  // 80 px per unit
  EXPECT_FLOAT_EQ(texts[0].text.wrap_px, 240.0f);
  EXPECT_EQ(texts[0].text.align, HAlign::Center);
  EXPECT_FLOAT_EQ(texts[0].x, 225.0f);
  EXPECT_FLOAT_EQ(texts[0].y, 400.0f);

  t.text.clear();  // an empty text draws nothing
  EXPECT_TRUE(of(build(), DrawKind::Text).empty());
}

TEST_F(DrawListTest, FillAmountsAreClampedAndAnEmptyBarDrawsNothing) {
  UIImage& bar = world().createRoot("bar").addComponent<UIImage>();
  // Each amount is paired with the fill expected in the command; nullopt means that no shape may
  // be listed at all.
  const std::pair<float, std::optional<float>> cases[] = {
      {0.5f, 0.5f}, {1.7f, 1.0f}, {0.0f, std::nullopt}, {-1.0f, std::nullopt}};
  for (auto [amount, expected] : cases) {
    bar.fill_amount = amount;
    std::vector<DrawCommand> shapes = of(build(), DrawKind::Shape);
    if (!expected) {
      EXPECT_TRUE(shapes.empty()) << amount;
      continue;
    }
    ASSERT_EQ(shapes.size(), 1u) << amount;
    EXPECT_FLOAT_EQ(shapes[0].fill, *expected);
  }
}

TEST_F(DrawListTest, NoValueInContentOrCodeBreaksTheList) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[] = {inf, -inf, nan, 1e30f, -1e30f, 0.0f};
  GameObject& o = world().createRoot("o");
  Sprite& s = sprite(o, 0.1f);
  TextLabel& t = o.addComponent<TextLabel>();
  t.text = "a";
  // Each bad value goes into size, radius, position and text settings together, so they also meet
  // in the same sums.
  for (float v : bad) {
    s.size = {v, 1.0f};
    s.corner_radius = v;
    o.setLocalPosition({v, 0.0f});
    t.font_size = v;
    t.wrap_width = v;
    t.line_spacing = v;
    // A shape or text may be left out for a bad value; the checks hold for whatever is listed.
    for (const DrawCommand& c : build()) {
      EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.w) &&
                  std::isfinite(c.h))
          << v;
      EXPECT_FALSE(c.clip.empty()) << v;
      if (c.kind == DrawKind::Text) {
        EXPECT_GT(c.text.font_px, 0);
        EXPECT_LE(c.text.font_px, kMaxFontPixels);
        EXPECT_TRUE(std::isfinite(c.text.wrap_px) && std::isfinite(c.text.line_spacing));
      }
    }
  }
  camera->orthographic_size = nan;
  // Unlike a bad sprite, a camera without a usable size empties the whole list, Clear included.
  EXPECT_TRUE(build().empty());
}

TEST_F(DrawListTest, AnUnchangedWorldGivesAnEqualListAndAMoveDoesNot) {
  GameObject& o = world().createRoot("o");
  sprite(o, 0.1f);
  o.addComponent<TextLabel>().text = "テキスト";
  const std::vector<DrawCommand> first = build();
  EXPECT_EQ(first, build());
  // 0.01 units is 0.8 px at 80 px per unit: even a move of less than a pixel must make the lists
  // differ.
  o.setLocalPosition({0.01f, 0.0f});
  EXPECT_NE(first, build());
}

TEST_F(DrawListTest, WithoutACameraNothingIsDrawn) {
  sprite(world().createRoot("o"), 0.1f);
  camera->object().setActive(false);
  // The list is not filtered by kind here, so this also rules out a Clear.
  EXPECT_TRUE(build().empty());
}

}  // namespace
}  // namespace kaiwa
