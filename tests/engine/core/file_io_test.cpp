// Content files are read only when they are regular files: a FIFO, a folder or a device named
// where a template, picture or sound is expected gives no file and a reason, at once.

#include "engine/core/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  } cases[] = {{(dir / "fifo.json").string(), "not a regular file (a named pipe)"},
               {(dir / "folder").string(), "not a regular file (a directory)"},
               {"/dev/zero", "not a regular file (a character device)"},
               {(dir / "missing.json").string(), "No such file or directory"}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(openRegularFile(c.path, &why), nullptr) << c.path;
    EXPECT_EQ(why, c.reason) << c.path;
    EXPECT_EQ(readFile(c.path), std::nullopt) << c.path;
    EXPECT_EQ(regularFileProblem(c.path), c.reason) << c.path;
  }
  EXPECT_EQ(regularFileProblem((dir / "text.json").string()), "");
  std::filesystem::remove_all(dir);
}

// Writing replaces a regular file's bytes and makes a missing one; a FIFO without a reader,
// a device or a directory is refused at once and left as it was.
TEST(FileIo, WritingGoesOnlyToARegularFileAndNeverWaitsForAReader) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kaiwa-file-out-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "folder");
  std::ofstream(dir / "old.png") << "a longer old content";
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  for (const char* name : {"old.png", "new.png"}) {
    std::string why;
    std::FILE* out = openRegularFileForWriting((dir / name).string(), &why);
    ASSERT_NE(out, nullptr) << name << ": " << why;
    std::fputs("new", out);
    std::fclose(out);
    EXPECT_EQ(readFile((dir / name).string()), "new") << name;
  }
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {{(dir / "fifo.png").string(), "No such device or address"},
               {(dir / "folder").string(), "Is a directory"},
               {"/dev/null", "not a regular file (a character device)"}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(openRegularFileForWriting(c.path, &why), nullptr) << c.path;
    EXPECT_EQ(why, c.reason) << c.path;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.png"));
  std::filesystem::remove_all(dir);
}

// A large file is written around the page cache in padded blocks and cut back to size; where a
// file system refuses that (tmpfs may), it is written through the cache. Either way the file
// holds exactly the bytes, whatever their length against the blocks, and a longer old file
// leaves nothing behind.
TEST(FileIo, ALargeReplacementHoldsExactlyItsBytesOnEveryFileSystem) {
  std::vector<std::filesystem::path> roots = {std::filesystem::temp_directory_path()};
  if (std::filesystem::is_directory("/dev/shm")) roots.emplace_back("/dev/shm");
  std::string longest(3 * (size_t{1} << 20) + 5000, '\0');
  uint32_t seed = 12345;
  for (char& c : longest) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  const size_t mib = size_t{1} << 20;
  const size_t sizes[] = {mib - 1,        mib,     mib + 1, mib + 4096, 2 * mib + 4095,
                          longest.size(), mib + 10};
  for (const auto& root : roots) {
    const auto dir = root / ("kaiwa-file-large-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "copy.body").string();
    for (const size_t size : sizes) {
      const std::string_view bytes(longest.data(), size);
      std::string why;
      ASSERT_TRUE(writeFileReplacing(path, bytes, &why)) << root << " " << size << ": " << why;
      const std::optional<std::string> back = readFile(path);
      ASSERT_TRUE(back.has_value()) << root << " " << size;
      EXPECT_EQ(back->size(), size) << root;
      EXPECT_TRUE(*back == bytes) << root << " " << size;
      EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << root << " " << size;
    }
    std::filesystem::remove_all(dir);
  }
}

// A file size limit between the bytes and their last padded block stops the direct write on
// the way: the file is written again through the cache and holds exactly the bytes. Below the
// bytes nothing can write them: the replacement fails with the reason, the old file stays
// whole and nothing is left beside it.
TEST(FileIo, ALargeReplacementStoppedOnTheWayIsWrittenAgainOrLeavesTheOldFile) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kaiwa-file-limit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "copy.body").string();
  const std::string old = "the old copy";
  const size_t size = (size_t{1} << 20) + 100;  // its last block is padded to 4 KiB
  std::string bytes(size, 'n');
  for (size_t i = 0; i < size; i += 997) bytes[i] = static_cast<char>(i);
  struct Case {
    rlim_t limit;
    bool written;
  } cases[] = {{size, true}, {size + 2048, true}, {size - 1, false}, {size - 4096, false}};
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Past the limit a write fails with EFBIG instead of ending the process.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    ASSERT_TRUE(writeFileReplacing(path, old));
    struct rlimit limit = saved;
    limit.rlim_cur = std::min<rlim_t>(c.limit, saved.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string why;
    const bool written = writeFileReplacing(path, bytes, &why);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(written, c.written) << why;
    const std::optional<std::string> back = readFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == (c.written ? bytes : old)) << back->size() << " bytes";
    if (!c.written) {
      EXPECT_EQ(why, "File too large");
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
  std::signal(SIGXFSZ, previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kaiwa
