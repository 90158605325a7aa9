// The pointer tracking on a small hand-built world: a camera, InputCode, and a few buttons
// laid out so a finger can slide from one onto the next without leaving the colliders.

#include "game/input/input_code.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"
#include "game/input/input_codes.h"
#include "game/register_components.h"
#include "support/test_world.h"

namespace kaiwa::game {
namespace {

// The tint of a pressed button: three quarters of each colour channel, with alpha left whole.
constexpr kaiwa::Color kTinted{0.75f, 0.75f, 0.75f, 1.0f};
constexpr kaiwa::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Drives InputCode with pointer events given in world units. Each press, move and release runs one
// frame, so a test can read the slots and tints right after the call.
class Tracking : public ::testing::Test {
 protected:
  Tracking() {
    registerGameComponents(tw.registry());
    kaiwa::GameObject& system = tw.world().createRoot("System");
    camera = &system.createChild("Main Camera").addComponent<kaiwa::Camera>();
    input = &system.createChild("InputCode").addComponent<InputCode>();
    // OK and CLOSE share an edge at x = 0; the two cells share one at x = 0 too.
    addButton("INPUT_BUTTON_OK", {-0.5f, 0.0f});
    addButton("INPUT_BUTTON_CLOSE", {0.5f, 0.0f});
    addButton("INPUT_BUTTON_CELL_1", {-0.5f, 2.0f});
    addButton("INPUT_BUTTON_CELL_2", {0.5f, 2.0f});
    addButton("INPUT_BUTTON_TOP", {0.0f, -2.0f});
    // Has the cell prefix but no number after it. It sits beside cell 3 so that a finger can slide
    // between the two in either direction.
    addButton("INPUT_BUTTON_CELL_x", {-0.5f, 3.5f});
    addButton("INPUT_BUTTON_CELL_3", {0.5f, 3.5f});
    tw.run().frame();  // start hooks: the camera is found, touch input selected
  }
  // The name matters as much as the place: the codes the tests expect follow from which named
  // button was hit.
  void addButton(const std::string& name, kaiwa::Vec2 at) {
    kaiwa::GameObject& b = tw.world().createRoot(name);
    b.setLocalPosition(at);
    b.addComponent<kaiwa::Sprite>();
    b.addComponent<kaiwa::BoxCollider>();
  }
  kaiwa::Vec2 screen(float x, float y) {
    return camera->worldToScreen({x, y}, tw.world().screenSize());
  }
  // A missing object gives a colour with negative channels, which equals neither expected tint, so
  // the check fails instead of reading through a null pointer.
  kaiwa::Color tintOf(const std::string& name) {
    kaiwa::GameObject* o = tw.world().find(name);
    return o ? o->tint() : kaiwa::Color{-1.0f, -1.0f, -1.0f, -1.0f};
  }
  void press(float x, float y) {
    tw.run().press(screen(x, y));
    tw.run().frame();
  }
  void move(float x, float y) {
    tw.run().move(screen(x, y));
    tw.run().frame();
  }
  void release(float x, float y) {
    tw.run().release(screen(x, y));
    tw.run().frame();
  }
  int32_t slot0() const { return input->input_status[0]; }

  // The world inside tw owns the camera and InputCode; the two pointers below only borrow them.
  kaiwa::testing::TestWorld tw;
  kaiwa::Camera* camera = nullptr;
  InputCode* input = nullptr;
};

// The press itself only tints and remembers the button, leaving the slot at INPUT_NULL. The code
// comes with the release, which may land elsewhere on the same collider.
TEST_F(Tracking, APressAndReleaseOnOneButtonTintsItThenGivesItsCode) {
  EXPECT_EQ(input->input_type, InputCode::INPUT_TYPE_TOUCH);
  press(-0.5f, 0.0f);
  EXPECT_EQ(slot0(), INPUT_NULL);
  EXPECT_EQ(tintOf("INPUT_BUTTON_OK"), kTinted);
  EXPECT_TRUE(input->hitObject2D.refersTo(tw.world().find("INPUT_BUTTON_OK")));
  release(-0.4f, 0.1f);
  EXPECT_EQ(slot0(), INPUT_BUTTON_OK);
  EXPECT_EQ(tintOf("INPUT_BUTTON_OK"), kWhite);
  EXPECT_FALSE(input->hitObject2D);
  EXPECT_EQ(input->input_status[1], INPUT_NULL);
  EXPECT_EQ(input->input_up_x[0], static_cast<int32_t>(screen(-0.4f, 0.1f).x));
}

// The pressed button keeps its tint while the finger is over its neighbour, and the neighbour is
// never tinted. A release on a different button gives the plain INPUT_UP.
TEST_F(Tracking, SlidingFromOneButtonOntoTheNextAndReleasingGivesNoCode) {
  press(-0.5f, 0.0f);
  move(0.5f, 0.0f);
  EXPECT_EQ(slot0(), INPUT_NULL) << "moving over colliders reports nothing";
  EXPECT_EQ(tintOf("INPUT_BUTTON_OK"), kTinted);
  EXPECT_EQ(tintOf("INPUT_BUTTON_CLOSE"), kWhite);
  release(0.5f, 0.0f);
  EXPECT_EQ(slot0(), INPUT_UP);
  EXPECT_EQ(tintOf("INPUT_BUTTON_OK"), kWhite);
}

// Cells are the exception to the same-button rule: the press began on cell 1, yet the code is the
// base plus the 2 of the cell released on.
TEST_F(Tracking, SlidingFromOneCellOntoAnotherGivesTheReleasedCell) {
  press(-0.5f, 2.0f);
  move(0.5f, 2.0f);
  release(0.5f, 2.0f);
  EXPECT_EQ(slot0(), INPUT_BUTTON_CELL_ + 2);
}

// Only the name at the release is turned into a number: x to 3 gives cell 3, while 3 to x gives
// INPUT_UP and a log line naming the odd cell.
TEST_F(Tracking, ACellWithoutANumberGivesNoCellCode) {
  press(-0.5f, 3.5f);
  move(0.5f, 3.5f);
  release(0.5f, 3.5f);
  EXPECT_EQ(slot0(), INPUT_BUTTON_CELL_ + 3) << "the released cell decides";
  press(0.5f, 3.5f);
  move(-0.5f, 3.5f);
  release(-0.5f, 3.5f);
  EXPECT_EQ(slot0(), INPUT_UP);
  EXPECT_TRUE(tw.log().contains("INPUT_BUTTON_CELL_x"));
}

TEST_F(Tracking, DraggingOffAllCollidersUntintsAtOnceAndTheReleaseGivesNoCode) {
  press(-0.5f, 0.0f);
  move(-2.0f, -4.0f);
  EXPECT_EQ(slot0(), INPUT_DOWNING);
  EXPECT_EQ(tintOf("INPUT_BUTTON_OK"), kWhite);
  EXPECT_FALSE(input->hitObject2D);
  // Coming back does not revive the press: its button was forgotten when the finger left the
  // colliders, so this release gives INPUT_UP.
  move(-0.5f, 0.0f);
  release(-0.5f, 0.0f);
  EXPECT_EQ(slot0(), INPUT_UP);
}

TEST_F(Tracking, APressOnEmptyScreenReportsDownForOneFrameOnly) {
  press(2.0f, 4.0f);
  EXPECT_EQ(slot0(), INPUT_DOWN);
  tw.run().frame();
  EXPECT_EQ(slot0(), INPUT_NULL) << "held still";
  move(2.1f, 4.0f);
  EXPECT_EQ(slot0(), INPUT_DOWNING);
}

// The press-start code lives in input_down_status, apart from the release codes, and outlasts the
// release and further frames until clearInput() removes it.
TEST_F(Tracking, APressOnTheTopButtonLeavesItsPressStartCode) {
  press(0.0f, -2.0f);
  EXPECT_EQ(input->input_down_status[0], INPUT_BUTTON_TOP);
  EXPECT_EQ(slot0(), INPUT_NULL);
  release(0.0f, -2.0f);
  tw.run().frames(2);
  EXPECT_EQ(input->input_down_status[0], INPUT_BUTTON_TOP);
  input->clearInput();
  EXPECT_EQ(input->input_down_status[0], INPUT_NULL);
}

TEST_F(Tracking, ATouchCancelledBySystemUntintsAndForgetsItsButton) {
  press(-0.5f, 0.0f);
  // A cancel ends the touch without a release, so no INPUT_UP is reported, but the tint and the
  // remembered button must still be cleared.
  tw.world().pointer().cancel();
  tw.run().frame();
  EXPECT_EQ(slot0(), INPUT_NULL);
  EXPECT_EQ(tintOf("INPUT_BUTTON_OK"), kWhite);
  EXPECT_FALSE(input->hitObject2D);
  // A later press that begins beside the button and ends on it is no press of that button.
  press(-2.0f, -4.0f);
  move(-0.5f, 0.0f);
  release(-0.5f, 0.0f);
  EXPECT_EQ(slot0(), INPUT_UP);
}

TEST_F(Tracking, AButtonDestroyedWhilePressedIsForgottenSafely) {
  press(-0.5f, 0.0f);
  ASSERT_NE(tw.world().find("INPUT_BUTTON_OK"), nullptr);
  tw.world().destroy(*tw.world().find("INPUT_BUTTON_OK"));
  // destroy() takes effect at the end of a frame, so this frame makes sure the release finds the
  // pressed button already gone.
  tw.run().frame();  // freed at the end of this frame
  release(0.5f, 0.0f);
  EXPECT_EQ(slot0(), INPUT_UP);
  EXPECT_EQ(tintOf("INPUT_BUTTON_CLOSE"), kWhite);
}

struct Persistence {
  const char* name;
  int32_t input_type;
  // What slot 0 should hold three frames after the release, when nobody has consumed the code.
  int32_t after_idle_frames;
};

class CodePersistence : public Tracking, public ::testing::WithParamInterface<Persistence> {};

TEST_P(CodePersistence, AnUnconsumedCodeStaysWithTouchAndGoesWithTheMouse) {
  // Set after the fixture's first frame, because the start hook selects touch there and would
  // overwrite an earlier choice.
  input->input_type = GetParam().input_type;
  press(-0.5f, 0.0f);
  release(-0.5f, 0.0f);
  ASSERT_EQ(slot0(), INPUT_BUTTON_OK);
  tw.run().frames(3);
  EXPECT_EQ(slot0(), GetParam().after_idle_frames);
  // Either way the next press overwrites it.
  press(2.0f, 4.0f);
  EXPECT_EQ(slot0(), INPUT_DOWN);
}

INSTANTIATE_TEST_SUITE_P(
    BySource, CodePersistence,
    ::testing::Values(Persistence{"touch", InputCode::INPUT_TYPE_TOUCH, INPUT_BUTTON_OK},
                      Persistence{"mouse", InputCode::INPUT_TYPE_MOUSE, INPUT_NULL}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Tracking, AnUnknownInputTypeTracksNothing) {
  // A value that is neither touch nor mouse: the pointer events arrive, yet there is no code and
  // no tint.
  input->input_type = 7;
  press(-0.5f, 0.0f);
  release(-0.5f, 0.0f);
  EXPECT_EQ(slot0(), INPUT_NULL);
  EXPECT_EQ(tintOf("INPUT_BUTTON_OK"), kWhite);
}

TEST_F(Tracking, SingleModeKeepsTheSecondSlotFromRepeatingTheFirst) {
  EXPECT_EQ(input->mode, InputCode::MODE_SINGLE);
  EXPECT_FALSE(input->multiTouchEnabled());
  // A leftover code is planted in the second slot; one frame in single mode must reset it while
  // the first slot tracks the press.
  input->input_status[1] = INPUT_DOWN;
  press(2.0f, 4.0f);
  EXPECT_EQ(input->input_status[1], INPUT_NULL);
  input->setMode(InputCode::MODE_DOUBLE);
  EXPECT_TRUE(input->multiTouchEnabled());
  // The unknown mode is stored as given, but the multi-touch setting stays on from MODE_DOUBLE.
  input->setMode(5);
  EXPECT_TRUE(input->multiTouchEnabled()) << "an unknown mode leaves the engine as it was";
  EXPECT_EQ(input->mode, 5);
}

TEST(InputDistance, IsTheDistanceBetweenTwoPoints) {
  EXPECT_FLOAT_EQ(InputCode::checkInputDistance(0, 0, 3, 4), 5.0f);
}

}  // namespace
}  // namespace kaiwa::game
