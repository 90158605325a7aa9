// Outlined text: four copies behind the label in the outline colour, following the label's
// text a frame later; ready-made copies are used; the sorting order pin holds.

#include "game/presentation/outline_text.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/draw_list.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa::game {
namespace {

class OutlineTextTest : public ::testing::Test {
 protected:
  OutlineTextTest() {
    tw.world().createRoot("Main Camera").addComponent<kaiwa::Camera>();
    label_object = &tw.world().createRoot("caption");
    label = &label_object->addComponent<kaiwa::TextLabel>();
    label->text = "ステージクリア";
    label->font_size = 0.5f;
    label->color = {1, 1, 1, 1};
  }
  // Added on request and not in the constructor, so that a test can first give the label children.
  // Fields set on the result before the first frame are used when the copies are laid out.
  OutlineText& outline() { return label_object->addComponent<OutlineText>(); }
  // The label of child i; a blank one (and a failure) when there is none.
  kaiwa::TextLabel& copy(size_t i) {
    kaiwa::TextLabel* found = i < label_object->children().size()
                                  ? label_object->children()[i]->getComponent<kaiwa::TextLabel>()
                                  : nullptr;
    if (found) return *found;
    ADD_FAILURE() << "child " << i << " has no text label";
    return missing;
  }

  kaiwa::testing::TestWorld tw;
  kaiwa::GameObject* label_object = nullptr;
  kaiwa::TextLabel* label = nullptr;
  kaiwa::TextLabel missing;
};

TEST_F(OutlineTextTest, ALabelWithoutChildrenGetsFourBlackCopiesAroundIt) {
  outline();
  tw.run().frame();
  ASSERT_EQ(label_object->children().size(), 4u);
  // Left, right, up and down, 0.1 away with the size left as it is. The order matters, since each
  // offset is matched to the child with the same index.
  const kaiwa::Vec2 expected[] = {{-0.1f, 0}, {0.1f, 0}, {0, 0.1f}, {0, -0.1f}};
  for (size_t i = 0; i < 4; ++i) {
    const kaiwa::GameObject& o = *label_object->children()[i];
    EXPECT_EQ(o.name(), "caption copy font");
    EXPECT_EQ(o.localScale(), (kaiwa::Vec2{1, 1}));
    EXPECT_NEAR(o.localPosition().x, expected[i].x, 1e-6);
    EXPECT_NEAR(o.localPosition().y, expected[i].y, 1e-6);
    EXPECT_EQ(copy(i).text, "ステージクリア");
    EXPECT_EQ(copy(i).color, (kaiwa::Color{0, 0, 0, 1}));
    EXPECT_EQ(copy(i).font_size, 0.5f);
  }
}

TEST_F(OutlineTextTest, TheCopiesAreDrawnBehindTheLabel) {
  outline();
  tw.run().frame();
  auto list = kaiwa::buildDrawList(tw.world(), {450, 800});
  std::vector<kaiwa::Color> colours;
  for (const auto& c : list)
    if (c.kind == kaiwa::DrawKind::Text) colours.push_back(c.text.color);
  // The list is in drawing order: four black copies first and the white label last, so the label
  // ends up on top of them.
  ASSERT_EQ(colours.size(), 5u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(colours[i], (kaiwa::Color{0, 0, 0, 1}));
  EXPECT_EQ(colours[4], (kaiwa::Color{1, 1, 1, 1}));
}

TEST_F(OutlineTextTest, ANewTextReachesTheCopiesByTheNextFrame) {
  outline();
  tw.run().frame();
  label->text = "ゲームオーバー";
  label->align = kaiwa::HAlign::Center;
  // The text and the alignment are passed on to the copies but the bubble is not; their bubble
  // colour must keep an alpha of 0, or each copy would draw its own.
  label->bubble_color = {1, 1, 1, 1};
  tw.run().frame();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(copy(i).text, "ゲームオーバー");
    EXPECT_EQ(copy(i).align, kaiwa::HAlign::Center);
    EXPECT_EQ(copy(i).bubble_color.a, 0.0f) << "one bubble, not five";
  }
}

TEST_F(OutlineTextTest, SizeAndColourComeFromTheEditorAndSizeZeroStacksTheCopies) {
  OutlineText& o = outline();
  // Every offset is scaled by the size, so 0 puts all four copies exactly behind the label. They
  // are still made and coloured.
  o.size = 0.0f;
  o.outlineColor = {0.2f, 0.4f, 0.6f, 1.0f};
  tw.run().frame();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(label_object->children()[i]->localPosition(), (kaiwa::Vec2{0, 0}));
    EXPECT_EQ(copy(i).color, o.outlineColor);
  }
}

TEST_F(OutlineTextTest, ReadyMadeCopiesAreUsedAndTopUpToFour) {
  // Two children with labels are there before the component is added. They take the first two
  // places and only two more are made, which gives four children and not six.
  for (int i = 0; i < 2; ++i)
    label_object->createChild("made " + std::to_string(i)).addComponent<kaiwa::TextLabel>();
  OutlineText& o = outline();
  tw.run().frame();
  ASSERT_EQ(o.textMeshes.size(), 4u);
  EXPECT_EQ(label_object->children().size(), 4u);
  EXPECT_EQ(o.textMeshes[0].get(), &copy(0));
  EXPECT_EQ(copy(0).text, "ステージクリア");
  // A ready-made copy is moved as well: the first child takes the left-hand offset.
  EXPECT_EQ(label_object->children()[0]->localPosition().x, -0.1f);
}

TEST_F(OutlineTextTest, OndestroyRemovesTheCopiesAtOnce) {
  OutlineText& o = outline();
  tw.run().frame();
  // Called directly, while the label itself lives on. The list of copies must be emptied along
  // with the objects, because the component still ticks in the next frame.
  o.Ondestroy();
  EXPECT_TRUE(o.textMeshes.empty());
  tw.run().frame();  // the late tick walks no copies
  auto list = kaiwa::buildDrawList(tw.world(), {450, 800});
  int texts = 0;
  // The comparison adds 1 for each text command; only the label's own should be left.
  for (const auto& c : list) texts += c.kind == kaiwa::DrawKind::Text;
  EXPECT_EQ(texts, 1);
}

TEST(TextSortingOrder, ThePinnedOrderComesBackTheFrameAfterOtherCodeChangesIt) {
  kaiwa::testing::TestWorld tw;
  kaiwa::GameObject& o = tw.world().createRoot("label");
  auto& pin = o.addComponent<setTextMeshSortingOrder>();
  pin.SortingOrder = 5;
  tw.run().frame();
  EXPECT_EQ(o.ownSortingOrder(), 5);
  // Other code overrides the order between frames. The pin writes its value again in every frame,
  // so the -3 lasts only until the next one.
  o.setSortingOrder(-3);
  tw.run().frame();
  EXPECT_EQ(o.ownSortingOrder(), 5);
}

}  // namespace
}  // namespace kaiwa::game
