// Content files are read only when they are regular files: a FIFO, a folder or a device named
// where a template, picture or sound is expected gives no file and a reason, at once.

#include "engine/core/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kaiwa {
namespace {

TEST(FileIo, OnlyRegularFilesAreOpenedAndNothingElseWaitsOrNeverEnds) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kaiwa-file-io-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "folder");
  std::ofstream(dir / "text.json") << "{\"a\": 1}";
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);

  EXPECT_EQ(readFile((dir / "text.json").string()), "{\"a\": 1}");
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {{(dir / "fifo.json").string(), "not a regular file"},
               {(dir / "folder").string(), "not a regular file"},
               {"/dev/zero", "not a regular file"},
               {(dir / "missing.json").string(), "No such file or directory"}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(openRegularFile(c.path, &why), nullptr) << c.path;
    EXPECT_EQ(why, c.reason) << c.path;
    EXPECT_EQ(readFile(c.path), std::nullopt) << c.path;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kaiwa
