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
    direct.scene().setShortcuts(false);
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
  EXPECT_GE(counts.veils, 5) << "the translucent frames are veiled from the cache's pixels";
  EXPECT_EQ(direct.scene().cacheCounts().reuses, 0);
}

// A veil over part of the output, in a colour, cut by its clip or its fill amount, and tops
// that are not a flat veil: each frame, cached or not, is the direct drawing's.
TEST_F(LayerCache, AnyTopOverTheCacheDrawsTheSamePixels) {
  fade->setAlpha(0.0f);
  const std::vector<DrawCommand> below = cached.draw(tw.world());
  auto veil = [](Color colour, PixelRect clip, float fill = 1.0f, float radius = 0.0f) {
    DrawCommand c;
    c.kind = DrawKind::Shape;
    c.x = 40.5f, c.y = 100.25f, c.w = 300.0f, c.h = 500.0f;
    c.color = colour;
    c.clip = clip;
    c.fill = fill;
    c.radius = radius;
    return c;
  };
  const PixelRect all{0, 0, 450, 800};
  struct Case {
    const char* what;
    std::vector<DrawCommand> top;
    bool veiled;
  } cases[] = {
      {"black over a part", {veil({0, 0, 0, 0.5f}, all)}, true},
      {"a colour", {veil({1.0f, 0.5f, 0.2f, 0.3f}, all)}, true},
      {"cut by its clip", {veil({0, 0, 0, 0.7f}, {0, 300, 200, 100})}, true},
      {"cut by its fill", {veil({0.2f, 0.2f, 0.9f, 0.6f}, all, 0.4f)}, true},
      {"rounded", {veil({0, 0, 0, 0.5f}, all, 1.0f, 30.0f)}, false},
      {"two veils", {veil({0, 0, 0, 0.5f}, all), veil({1, 1, 1, 0.2f}, all)}, false},
      {"opaque", {veil({0, 0, 0, 1.0f}, all)}, false},
  };
  for (const Case& c : cases) {
    std::vector<DrawCommand> list = below;
    list.insert(list.end(), c.top.begin(), c.top.end());
    const long long veils = cached.scene().cacheCounts().veils;
    for (int frame = 0; frame < 3; ++frame) {
      cached.drawList(below);  // the still bottom, then the top over it twice
      direct.drawList(below);
      cached.drawList(list);
      direct.drawList(list);
      ASSERT_EQ(cached.pixels(), direct.pixels()) << c.what << ", frame " << frame;
    }
    EXPECT_EQ(cached.scene().cacheCounts().veils > veils, c.veiled) << c.what;
  }
}

// The window's surface is XRGB on a 24-bit display, RGB565 on a 16-bit one: the veil is laid
// on the first, the second blends it as drawn; either way each frame is the direct drawing's.
TEST_F(LayerCache, AFadeOverAWindowSurfaceOfAnotherFormatDrawsTheSamePixels) {
  struct Case {
    Uint32 format;
    bool veiled;
  };
  for (const Case& c : {Case{SDL_PIXELFORMAT_RGB888, true}, Case{SDL_PIXELFORMAT_RGB565, false}}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(c.format));
    SoftwareCanvas window(450, 800, kResources, c.format);
    SoftwareCanvas plain(450, 800, kResources, c.format);
    plain.scene().setShortcuts(false);
    for (float alpha : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f, 0.4f}) {
      fade->setAlpha(alpha);
      window.draw(tw.world());
      plain.draw(tw.world());
      ASSERT_EQ(window.pixels(), plain.pixels()) << "fade alpha " << alpha;
    }
    EXPECT_GE(window.scene().cacheCounts().reuses, 5);
    EXPECT_EQ(window.scene().cacheCounts().veils > 0, c.veiled);
  }
}

TEST_F(LayerCache, WhatSettlesAboveTheCacheJoinsIt) {
  fade->setAlpha(0.0f);
  const std::vector<DrawCommand> below = cached.draw(tw.world());
  DrawCommand moving;
  moving.kind = DrawKind::Shape;
  moving.y = 200.0f, moving.w = 120.0f, moving.h = 60.0f;
  moving.color = {0.9f, 0.3f, 0.3f, 1.0f};
  moving.clip = {0, 0, 450, 800};
  DrawCommand veil = moving;
  veil.x = 0.0f, veil.y = 0.0f, veil.w = 450.0f, veil.h = 800.0f;
  veil.color = {0, 0, 0, 0};
  // A button slides in for three frames under a fade, then stays while the fade goes on.
  const float xs[] = {10, 40, 70, 70, 70, 70, 70, 70};
  long long veils_while_moving = 0;
  for (size_t frame = 0; frame < std::size(xs); ++frame) {
    moving.x = xs[frame];
    veil.color.a = 0.1f * static_cast<float>(frame + 1);
    std::vector<DrawCommand> list = below;
    list.push_back(moving);
    list.push_back(veil);
    cached.drawList(list);
    direct.drawList(list);
    ASSERT_EQ(cached.pixels(), direct.pixels()) << "frame " << frame;
    if (frame == 2) veils_while_moving = cached.scene().cacheCounts().veils;
  }
  EXPECT_EQ(veils_while_moving, 0) << "the button is above the cache while it moves";
  EXPECT_GE(cached.scene().cacheCounts().veils, 3) << "once still, it is in the cache";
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
