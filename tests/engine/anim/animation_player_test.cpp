// The animation player against the frame and against content: when a started clip first
// shows, looping clips of any length, and clip lengths that cannot play.

#include "engine/anim/animation_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::json;
using testing::TestWorld;

// The headless back end, but every frame's picture is built as a window would draw it.
class DrawingPlatform : public HeadlessPlatform {
 public:
  void present(World& world) override { last = buildDrawList(world, world.screenSize()); }
  std::vector<DrawCommand> last;
};

// Starts its object's "show" clip from a late tick, once asked to.
class LateStarter : public Component {
 public:
  unsigned frameHooks() const override { return kLateTick; }
  void lateTick() override {
    if (std::exchange(start, false)) object().getComponent<AnimationPlayer>()->play("show");
  }
  bool start = false;
};

TEST(AnimationFrame, AClipStartedInALateTickShowsItsTimeZeroPoseInThatFramesDraw) {
  TestWorld tw;
  tw.world().createRoot("Main Camera").addComponent<Camera>();
  GameObject* panel = tw.world().instantiateJson(json(R"({"name": "panel", "position": [0, 3],
      "components": [{"type": "Sprite", "size": [1, 1]}, {"type": "AnimationPlayer", "clips": [
        {"name": "show", "length": 0.5, "tracks": [{"path": "", "property": "y", "keys": [[0, -2], [0.5, 0]]}]}]}]})"));
  ASSERT_NE(panel, nullptr);
  auto& starter = static_cast<LateStarter&>(panel->attach(std::make_unique<LateStarter>()));
  DrawingPlatform platform;
  tw.world().runFrame(platform);
  auto centreY = [&] {
    for (const DrawCommand& d : platform.last)
      if (d.kind == DrawKind::Shape) return std::optional<float>(d.y + d.h * 0.5f);
    return std::optional<float>();
  };
  // Camera: 5 units of half-height over 800 px, centre at 400 px.
  ASSERT_EQ(centreY(), std::optional<float>(400.0f - 3.0f * 80.0f));
  starter.start = true;
  tw.world().runFrame(platform);
  EXPECT_EQ(centreY(), std::optional<float>(400.0f + 2.0f * 80.0f))
      << "the time-0 key, drawn this frame";
  tw.world().runFrame(platform);
  EXPECT_LT(*centreY(), 400.0f + 2.0f * 80.0f) << "and moving from the next frame on";
}

TEST(AnimationLoop, ALoopFarShorterThanAFrameWrapsInOneStep) {
  // A float loop subtracting the length would never leave the first frame here.
  for (float length : {1e-30f, 1e-7f, 0.003f, 0.25f}) {
    SCOPED_TRACE(length);
    TestWorld tw;
    GameObject& o = tw.world().createRoot("spinner");
    auto& player = o.addComponent<AnimationPlayer>();
    AnimationPlayer::Clip clip;
    clip.name = "spin";
    clip.length = length;
    clip.loop = true;
    player.clips.push_back(clip);
    ASSERT_TRUE(player.play("spin"));
    tw.run().frames(20);
    const float t = player.clips[0].time;
    EXPECT_TRUE(t >= 0.0f && t < length) << t;
    EXPECT_TRUE(player.isPlaying("spin"));
  }
}

TEST(AnimationContent, ClipLengthsThatAreNotFiniteAndPositiveAreRefusedWhenReadWithALogLine) {
  struct Case {
    const char* length;  // JSON text, or empty for no length at all
    bool kept;
  };
  const Case cases[] = {{"0.2", true},   {"3", true},        {"0", false},    {"-0.5", false},
                        {"1e39", false}, {"\"0.5\"", false}, {"null", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    TestWorld tw;
    tw.log().setCapture(true);
    std::string length = *c.length ? std::string(R"("length": )") + c.length + ", " : std::string();
    GameObject* o = tw.world().instantiateJson(
        json(R"({"name": "card", "components": [{"type": "AnimationPlayer",
        "clips": [{"name": "flip", )" +
             length + R"("loop": true}, {"name": "ok", "length": 1}]}]})"));
    ASSERT_NE(o, nullptr);
    auto* player = o->getComponent<AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->hasClip("flip"), c.kept);
    EXPECT_TRUE(player->hasClip("ok"));
    EXPECT_EQ(tw.log().count("AnimationPlayer on 'card': field 'clips': clip 'flip'"),
              c.kept ? 0u : 1u);
    tw.run().frame();
  }
}

}  // namespace
}  // namespace kaiwa
