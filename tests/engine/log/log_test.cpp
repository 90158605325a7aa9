#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kaiwa {
namespace {

TEST(Log, CapturedLinesCanBeSearchedAndCounted) {
  Log log;
  log.setEcho(false);
  log.setCapture(true);
  log.write("=== save");
  log.write("### banner show");
  log.write("=== load");
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.contains("banner"));
  EXPECT_EQ(log.count("==="), 2u);
  EXPECT_FALSE(log.contains("missing"));
}

// The content server writes from its own threads while the game writes from the main one.
TEST(Log, LinesFromManyThreadsReachTheFileAndTheCaptureWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kaiwa-log-" + std::to_string(::getpid()) + ".log"))
                               .string();
  std::filesystem::remove(path);
  std::set<std::string> expected;
  {
    Log log;
    log.setEcho(false);
    log.setCapture(true);
    ASSERT_TRUE(log.openFile(path));
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      const std::string line = "serve: GET /" + std::string(size_t(40 + t), char('a' + t)) + " 200";
      expected.insert(line);
      writers.emplace_back([&log, line] {
        for (int i = 0; i < kLines; ++i) log.write(line);
      });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(log.lines().size(), size_t(kThreads * kLines));
    for (const std::string& line : log.lines()) ASSERT_TRUE(expected.contains(line)) << line;
  }
  std::ifstream in(path);
  size_t read = 0;
  for (std::string line; std::getline(in, line); ++read) {
    ASSERT_TRUE(expected.contains(line)) << "spliced line: " << line;
  }
  EXPECT_EQ(read, size_t(kThreads * kLines));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kaiwa
