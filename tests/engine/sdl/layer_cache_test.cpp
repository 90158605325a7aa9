// The scene renderer's cache of the unchanged bottom of the list, on the demo scene under a
// fade: every frame of the fade is pixel for pixel what drawing every command gives, a change
// below the fade is drawn at once, and lost targets or dropped textures draw the bottom again.

#include <gtest/gtest.h>

#include "engine/render/drawables.h"
#include "support/software_canvas.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::SoftwareCanvas;
using testing::TestWorld;

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

class LayerCache : public ::testing::Test {
 protected:
  LayerCache()
      : tw({.resource_root = kResources}),
        cached(450, 800, kResources),
        direct(450, 800, kResources) {
    loaded = tw.world().loadScene("Scenes/Demo");
    direct.scene().setLayerCache(false);
  }
  void SetUp() override {
    ASSERT_TRUE(loaded);
    if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
    GameObject* base = tw.world().instantiate("Prefabs/prefabFadeBase");
    ASSERT_NE(base, nullptr);
    fade = base->find("anim");
    ASSERT_NE(fade, nullptr);
    tw.run().frames(1);
  }
  // Both canvases draw the world as it is now; the cached one's pixels must be the direct's.
  void drawBoth(const std::string& what) {
    cached.draw(tw.world());
    direct.draw(tw.world());
    ASSERT_EQ(cached.pixels(), direct.pixels()) << what;
  }

  TestWorld tw;
  SoftwareCanvas cached;
  SoftwareCanvas direct;
  GameObject* fade = nullptr;
  bool loaded = false;
};

TEST_F(LayerCache, AFadeOverAStillSceneDrawsTheSamePixelsFromTheCache) {
  for (float alpha : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f, 0.6f, 0.0f}) {
    fade->setAlpha(alpha);
    drawBoth("fade alpha " + std::to_string(alpha));
  }
  const auto& counts = cached.scene().cacheCounts();
  EXPECT_EQ(counts.rebuilds, 1) << "the scene below the fade is drawn into the cache once";
  EXPECT_GE(counts.reuses, 6);
  EXPECT_EQ(direct.scene().cacheCounts().reuses, 0);
}

TEST_F(LayerCache, AChangeBelowTheFadeIsDrawnAtOnce) {
  fade->setAlpha(0.2f);
  drawBoth("first frame");
  fade->setAlpha(0.3f);
  drawBoth("the cache is made");
  fade->setAlpha(0.4f);
  drawBoth("the cache is used");
  const long long rebuilds = cached.scene().cacheCounts().rebuilds;

  auto* text = tw.world().findComponent<TextLabel>("Demo/Paragraph/Text");
  ASSERT_NE(text, nullptr);
  text->text.clear();
  fade->setAlpha(0.5f);
  drawBoth("the paragraph is emptied under the fade");
  fade->setAlpha(0.6f);
  drawBoth("the next frame of the fade");
  fade->setAlpha(0.7f);
  drawBoth("and the one after");
  EXPECT_EQ(cached.scene().cacheCounts().rebuilds, rebuilds + 1)
      << "the cache is made again once the bottom is still again";
}

TEST_F(LayerCache, LostTargetsAndReclaimedTexturesDrawTheBottomAgain) {
  fade->setAlpha(0.2f);
  drawBoth("first frame");
  fade->setAlpha(0.3f);
  drawBoth("the cache is made");
  const long long rebuilds = cached.scene().cacheCounts().rebuilds;
  cached.scene().targetsReset();
  fade->setAlpha(0.4f);
  drawBoth("after the targets were reset");
  fade->setAlpha(0.5f);
  drawBoth("the cache is made again");
  EXPECT_EQ(cached.scene().cacheCounts().rebuilds, rebuilds + 1);

  cached.scene().reclaim({});
  fade->setAlpha(0.6f);
  drawBoth("after every texture was dropped");
  fade->setAlpha(0.7f);
  drawBoth("and the frame after");
}

}  // namespace
}  // namespace kaiwa
