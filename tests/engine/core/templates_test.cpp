// Templates: cloning into fresh independent trees, editor fields before creation hooks,
// content mistakes reported instead of ignored.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/animation_player.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::json;

// Records in its creation hook the colour its sibling Sprite has at that moment, so a test can
// tell whether fields were set first.
class SeesSibling : public Component {
 public:
  void onCreate() override {
    auto* s = object().getComponent<Sprite>();
    // Without a Sprite the result equals the initial value of `seen`, so a hook that ran too early
    // and one that did not run both fail the comparison.
    seen = s ? s->color : Color{0, 0, 0, 0};
  }
  Color seen{0, 0, 0, 0};
};

class Templates : public ::testing::Test {
 protected:
  Templates() { tw.registry().add<SeesSibling>("SeesSibling"); }
  testing::TestWorld tw;
};

// SeesSibling stands before Sprite, so its hook would find no Sprite if hooks ran while components
// were still being added. Only the root names a layer, and "base" is inactive; the layer and
// look-up tests rest on these.
const char* kPanel = R"({
  "name": "panel", "position": [1, 2], "layer": "overlay",
  "components": [{"type": "SeesSibling"}, {"type": "Sprite", "color": [0.5, 0.5, 0.5, 1], "size": [3, 4]}],
  "children": [{"name": "anim", "children": [{"name": "base", "active": false,
                "children": [{"name": "INPUT_BUTTON_OK", "components": [{"type": "BoxCollider", "size": [1, 1]}]}]}]}]
})";

TEST_F(Templates, ClonesAreIndependentOfTheTemplateAndOfEachOther) {
  Json panel = json(kPanel);
  GameObject* a = tw.world().instantiateJson(panel);
  GameObject* b = tw.world().instantiateJson(panel);
  ASSERT_TRUE(a && b);
  a->getComponent<Sprite>()->color = {1, 0, 0, 1};
  a->find("anim/base")->setActive(true);
  a->setLocalPosition({9, 9});
  EXPECT_EQ(b->getComponent<Sprite>()->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_FALSE(b->find("anim/base")->activeSelf());
  EXPECT_EQ(b->localPosition(), (Vec2{1, 2}));
  // Made after the first clone was changed, so it would show a change that had leaked into the
  // template.
  GameObject* c = tw.world().instantiateJson(panel);
  EXPECT_EQ(c->getComponent<Sprite>()->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(c->layer(), Layer::Overlay);
  // This object names no layer; it takes the panel's through the two levels in between.
  EXPECT_EQ(c->find("anim/base/INPUT_BUTTON_OK")->layer(), Layer::Overlay);
}

TEST_F(Templates, EveryFieldIsSetBeforeAnyCreationHookRuns) {
  GameObject* a = tw.world().instantiateJson(json(kPanel));
  EXPECT_EQ(a->getComponent<SeesSibling>()->seen, (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(Templates, PathLookUpsFindInactiveObjects) {
  GameObject* a = tw.world().instantiateJson(json(kPanel));
  EXPECT_NE(a->find("anim/base/INPUT_BUTTON_OK"), nullptr);
  EXPECT_NE(tw.world().find("panel/anim/base/INPUT_BUTTON_OK"), nullptr);
  // A bare name finds an object three levels below its root, under an inactive parent.
  EXPECT_NE(tw.world().find("INPUT_BUTTON_OK"), nullptr);
  EXPECT_EQ(tw.world().find("panel/anim/missing"), nullptr);
}

TEST_F(Templates, UnknownComponentsAndFieldsAreLoggedAndTheRestLoads) {
  // The unknown entry comes first, so the Sprite after it shows that loading went on past it.
  GameObject* a = tw.world().instantiateJson(json(R"({"name": "x", "components": [
      {"type": "NoSuchThing"}, {"type": "Sprite", "colour": [1, 0, 0]}]})"));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->getComponent<Sprite>(), nullptr);
  EXPECT_TRUE(tw.log().contains("unknown component 'NoSuchThing'"));
  EXPECT_TRUE(tw.log().contains("Sprite on 'x' has no field 'colour'"));
}

TEST_F(Templates, TemplatesLoadOnceFromTheResourceFolderAndRefuseNamesOutsideIt) {
  auto dir =
      std::filesystem::temp_directory_path() / ("kaiwa-templates-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Prefabs");
  // A small template stays parsed; a large one is kept as text and parsed for each clone.
  std::string large = kPanel;
  // Inserts before the last brace, which closes the root object, so the JSON stays valid. The
  // padding alone is kKeptParsedBytes long, so the whole text is over that size.
  large.insert(large.rfind('}'),
               ", \"padding\": \"" + std::string(TemplateLibrary::kKeptParsedBytes, 'x') + "\"");
  std::ofstream(dir / "Prefabs" / "small.json") << kPanel;
  std::ofstream(dir / "Prefabs" / "large.json") << large;
  // Half the text leaves the root object unclosed, so parsing must fail.
  std::ofstream(dir / "Prefabs" / "broken.json") << std::string(large, 0, large.size() / 2);
  testing::TestWorldOptions options;
  options.resource_root = dir.string();
  testing::TestWorld local(options);
  for (const char* name : {"Prefabs/small", "Prefabs/large"}) {
    GameObject* first = local.world().instantiate(name);
    ASSERT_NE(first, nullptr) << name;
    std::filesystem::remove(dir / (std::string(name) + ".json"));
    GameObject* second = local.world().instantiate(name);  // from memory, the file is gone
    ASSERT_NE(second, nullptr) << name;
    EXPECT_NE(first, second);
    EXPECT_EQ(second->name(), "panel") << name;
    EXPECT_EQ(second->localPosition(), (Vec2{1, 2})) << name;
    EXPECT_NE(second->find("anim/base/INPUT_BUTTON_OK"), nullptr) << name;
  }
  // The broken file is still on disk at the second try, so a single report shows that the failure
  // itself is remembered.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(local.world().instantiate("Prefabs/broken"), nullptr);
  EXPECT_EQ(local.log().count("broken.json"), 1u) << "a broken template is reported once";
  EXPECT_EQ(local.world().instantiate("Prefabs/missing"), nullptr);
  EXPECT_EQ(local.world().instantiate("../etc/passwd"), nullptr);
  EXPECT_TRUE(local.log().contains("refused name '../etc/passwd'"));
  std::filesystem::remove_all(dir);
}

TEST(AnimationPlayer, AClipStartedInALateTickShowsItsFirstPoseThatFrameAndEndsOnItsLastKey) {
  testing::TestWorld tw;
  GameObject* fade =
      tw.world().instantiateJson(json(R"({"name": "fade", "children": [{"name": "anim",
      "components": [{"type": "AnimationPlayer", "clips": [
        {"name": "fade_out", "length": 0.5, "tracks": [{"path": "", "property": "alpha", "keys": [[0, 0], [0.5, 1]]}]},
        {"name": "fade_in", "length": 0.5, "tracks": [{"path": "", "property": "alpha", "keys": [[0, 1], [0.5, 0]]}]}
      ]}]}]})"));
  GameObject* anim = fade->find("anim");
  auto* player = anim->getComponent<AnimationPlayer>();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->play("fade_out"));
  // The first frame after play() shows the clip at time 0 and does not advance it.
  tw.run().frame();
  EXPECT_FLOAT_EQ(anim->alpha(), 0.0f);
  // A frame is 1/60 s, so fifteen make 0.25 s, half of the clip: alpha 0.5. The next fifteen reach
  // 0.5 s, where alpha holds the last key's value and the clip stops playing.
  tw.run().frames(15);
  EXPECT_NEAR(anim->alpha(), 0.5f, 1e-4);
  EXPECT_TRUE(player->isPlaying("fade_out"));
  tw.run().frames(15);
  EXPECT_FLOAT_EQ(anim->alpha(), 1.0f);
  EXPECT_FALSE(player->isPlaying("fade_out"));

  player->play("fade_in", 2.0f);  // 0.25 s: the first pose, then fifteen frames
  // Fifteen frames are the pose at 0 and fourteen steps: 14 / 60 * 2 = 0.467 s of clip time, alpha
  // about 0.067. The sixteenth frame reaches the end.
  tw.run().frames(15);
  EXPECT_GT(anim->alpha(), 0.0f);
  tw.run().frame();
  EXPECT_FLOAT_EQ(anim->alpha(), 0.0f);
  EXPECT_FALSE(player->play("missing"));

  player->play("fade_out");
  player->setEnabled("fade_out", false);
  // Running, the clip would be at 4 / 60 = 0.067 s after five frames, alpha about 0.13, so 0 shows
  // that it held still.
  tw.run().frames(5);
  EXPECT_FLOAT_EQ(anim->alpha(), 0.0f);  // a disabled clip does not move
  player->stopAll();
  EXPECT_FALSE(player->isPlaying());
}

}  // namespace
}  // namespace kaiwa
