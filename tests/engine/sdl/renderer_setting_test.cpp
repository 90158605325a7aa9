// The "renderer" setting: what it accepts, and the hints each renderer leaves for SDL before
// the window is made (software needs both, or the window's surface still loads GL).

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/sdl/sdl_platform.h"

namespace kaiwa::sdl {
namespace {

using Renderer = SdlOptions::Renderer;

TEST(RendererSetting, AcceptsGpuAndSoftwareAndNamesAnythingElse) {
  struct Case {
    const char* value;
    std::optional<Renderer> renderer;  // empty: refused
  };
  for (const Case& c : {Case{"", Renderer::Accelerated}, Case{"gpu", Renderer::Accelerated},
                        Case{"software", Renderer::Software}, Case{"GPU", std::nullopt},
                        Case{"opengl", std::nullopt}, Case{"software ", std::nullopt}}) {
    SCOPED_TRACE(c.value);
    const Result<Renderer> out = parseRendererSetting(c.value);
    EXPECT_EQ(out.ok(), c.renderer.has_value());
    if (c.renderer) {
      EXPECT_EQ(*out, *c.renderer);
    } else {
      EXPECT_NE(out.reason().find(std::string("'") + c.value + "'"), std::string::npos)
          << out.reason();
    }
  }
}

// Gpu leaves SDL what the environment says, if anything, as it would be without the setting.
TEST(RendererSetting, SoftwareSetsBothHintsAndGpuGivesSdlItsOwnChoiceBack) {
  auto text = [](const char* v) { return v ? std::string(v) : std::string("<unset>"); };
  auto hint = [&](const char* name) { return text(SDL_GetHint(name)); };
  applyRendererHints(Renderer::Software);
  EXPECT_EQ(hint(SDL_HINT_RENDER_DRIVER), "software");
  EXPECT_EQ(hint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "0");
  applyRendererHints(Renderer::Accelerated);
  EXPECT_EQ(hint(SDL_HINT_RENDER_DRIVER), text(SDL_getenv(SDL_HINT_RENDER_DRIVER)));
  EXPECT_EQ(hint(SDL_HINT_FRAMEBUFFER_ACCELERATION),
            text(SDL_getenv(SDL_HINT_FRAMEBUFFER_ACCELERATION)));
}

}  // namespace
}  // namespace kaiwa::sdl
