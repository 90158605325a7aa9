// The window's placement between runs: what was written is read back, and a file that is
// broken or says something implausible restores nothing rather than a strange window.

#include "engine/sdl/window_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kaiwa::sdl {
namespace {

namespace fs = std::filesystem;

TEST(WindowMemory, ReadsBackWhatWasWrittenAndRefusesWhatDoesNotFit) {
  const fs::path dir = fs::temp_directory_path() / ("kaiwa-window-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / kWindowFile).string();
  WindowPlacement placed;
  placed.x = -20;
  placed.y = 40;
  placed.width = 600;
  placed.height = 900;
  placed.fullscreen = true;
  ASSERT_TRUE(writeWindowPlacement(path, placed));
  auto back = readWindowPlacement(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->x, -20);
  EXPECT_EQ(back->y, 40);
  EXPECT_EQ(back->width, 600);
  EXPECT_EQ(back->height, 900);
  EXPECT_TRUE(back->fullscreen);
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  struct Case {
    const char* text;
    bool restores;
  };
  const Case cases[] = {
      {"{\"width\":450,\"height\":800}", true},  // no position: centred
      {"{\"width\":450}", false},
      {"{\"width\":10,\"height\":800}", false},
      {"{\"width\":450.5,\"height\":800}", false},
      {"{\"width\":1e9,\"height\":800}", false},
      {"{\"width\":\"450\",\"height\":800}", false},
      {"[450,800]", false},
      {"{\"width\":450,", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    { std::ofstream(path, std::ios::trunc) << c.text; }
    auto got = readWindowPlacement(path);
    EXPECT_EQ(got.has_value(), c.restores);
    if (got) {
      EXPECT_TRUE(SDL_WINDOWPOS_ISCENTERED(got->x));
    }
  }
  EXPECT_FALSE(readWindowPlacement((dir / "missing.json").string()));
  fs::remove_all(dir);
}

// The placement is written on quit: a FIFO where it is written kept the game from ever
// quitting; now that write fails at once and the file already there stays as it was.
TEST(WindowMemory, AFifoOrFolderWhereThePlacementIsWrittenFailsAtOnce) {
  const fs::path dir =
      fs::temp_directory_path() / ("kaiwa-window-taken-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / kWindowFile).string();
  WindowPlacement placed;
  placed.width = 500;
  placed.height = 700;
  ASSERT_TRUE(writeWindowPlacement(path, placed));
  ASSERT_EQ(::mkfifo((path + ".tmp").c_str(), 0600), 0);
  placed.width = 900;
  EXPECT_FALSE(writeWindowPlacement(path, placed));
  fs::remove(path + ".tmp");
  fs::create_directories(path + ".tmp/inside");
  EXPECT_FALSE(writeWindowPlacement(path, placed));
  auto back = readWindowPlacement(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 500);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kaiwa::sdl
