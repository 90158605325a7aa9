// The game itself in a real window of a phone's shape (9:19.5): the picture keeps the design
// shape, with dark bars above and below and the title whole between them. Runs the kaiwa
// program; needs a display: CTest runs this under xvfb-run (test "sdl_game_window").

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/surface_pixels.h"

namespace {

using kaiwa::testing::pixelAt;

TEST(SdlGameWindow, ANarrowWindowLetterboxesTheTitleAndKeepsItWhole) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display; CTest runs this under xvfb-run";
  const auto dir =
      std::filesystem::temp_directory_path() / ("kaiwa-game-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "narrow.png").string();
  const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + KAIWA_BINARY +
                              " play --prefs " + (dir / "prefs.sqlite").string() +
                              " --set window_width=400 --set window_height=866 --frames 180" +
                              " --screenshot-at 179:" + shot + " > " + (dir / "out.txt").string() +
                              " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  SDL_Surface* s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  ASSERT_EQ(s->w, 400);
  ASSERT_EQ(s->h, 866);
  // 400 px wide at 640 : 1136 is 710 px high: bars of 78 px above and below, in the main
  // camera's letterbox colour.
  EXPECT_EQ(pixelAt(s, 200, 20), 0x262A31u);
  EXPECT_EQ(pixelAt(s, 200, 845), 0x262A31u);
  EXPECT_EQ(pixelAt(s, 1, 433), 0xF6F3ECu) << "the scene reaches the window's left edge";
  EXPECT_EQ(pixelAt(s, 398, 433), 0xF6F3ECu) << "and its right edge, with no button cut there";
  // The row of the sound, review and share buttons (1.4 units below the middle, 71 px a
  // unit): white buttons inside a margin of page.
  int white = 0;
  for (int x = 0; x < 400; ++x) white += pixelAt(s, x, 532) == 0xFFFFFFu;
  EXPECT_GT(white, 200) << "the title's buttons are drawn";
  SDL_FreeSurface(s);
  std::filesystem::remove_all(dir);
}

}  // namespace
