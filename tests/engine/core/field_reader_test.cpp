// Numbers in templates that a float cannot hold: refused, the default kept, and one log line
// naming the field, whichever kind of field carries them.

#include "engine/core/field_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::json;

TEST(FieldReaderRange, NumbersBeyondTheFloatRangeAreRefusedWithALogLineNamingTheField) {
  struct Case {
    const char* member;  // a Sprite field as JSON text, or an object's own field
    bool own;
    const char* field;
    bool refused;
  };
  const Case cases[] = {
      {R"("corner_radius": 1e39)", false, "corner_radius", true},
      {R"("corner_radius": -1e300)", false, "corner_radius", true},
      {R"("corner_radius": 3.0e38)", false, "corner_radius", false},
      {R"("corner_radius": 1e-60)", false, "corner_radius", false},  // underflows to 0, which fits
      {R"("size": [1e39, 1])", false, "size", true},
      {R"("size": [2, -4e38])", false, "size", true},
      {R"("color": [1, 1, 1, 1e40])", false, "color", true},
      {R"("alpha": 1e39)", true, "alpha", true},
      {R"("position": [0, 1e39])", true, "position", true},
      {R"("scale": [1, 2])", true, "scale", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    testing::TestWorld tw;
    std::string own = c.own ? std::string(c.member) + ", " : std::string();
    std::string sprite = c.own ? std::string() : std::string(", ") + c.member;
    GameObject* o = tw.world().instantiateJson(json(
        R"({"name": "tile", )" + own + R"("components": [{"type": "Sprite")" + sprite + "}]}"));
    ASSERT_NE(o, nullptr);
    const Sprite* s = o->getComponent<Sprite>();
    ASSERT_NE(s, nullptr);
    const std::string line = std::string("field '") + c.field + "' is beyond the float range";
    EXPECT_EQ(tw.log().count(line), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_TRUE(tw.log().contains("'tile'"));
      // Whatever was refused left its default in place.
      const ShapeFields defaults;
      EXPECT_EQ(s->corner_radius, defaults.corner_radius);
      EXPECT_EQ(s->size, defaults.size);
      EXPECT_EQ(s->color, defaults.color);
      EXPECT_EQ(o->alpha(), 1.0f);
      EXPECT_EQ(o->localPosition(), (Vec2{0.0f, 0.0f}));
    }
  }
}

TEST(FieldReaderRange, TheLargestFloatStillFits) {
  const Json fields = json(R"({"a": 3.4028234e38, "b": -3.4028234e38, "c": 3.41e38})");
  FieldReader f(fields);
  float a = 0, b = 0, c = 7;
  EXPECT_TRUE(f.read("a", a));
  EXPECT_TRUE(f.read("b", b));
  EXPECT_FALSE(f.read("c", c));
  EXPECT_EQ(a, FLT_MAX);
  EXPECT_EQ(b, -FLT_MAX);
  EXPECT_EQ(c, 7.0f);
  ASSERT_EQ(f.refusals().size(), 1u);
  EXPECT_NE(f.refusals()[0].find("'c'"), std::string::npos);
}

}  // namespace
}  // namespace kaiwa
