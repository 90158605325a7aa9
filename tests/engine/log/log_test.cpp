/*
 * Exercises the log through its three outputs: lines kept in memory, a size-bounded file and echo
 * to stderr. The plain tests silence echo and read the captured lines, one of them also comparing
 * the file with what eight threads wrote. The fixture tests work in a scratch folder named after
 * the process id, and there stderr is checked by redirecting descriptor 2 while a callback runs.
 * Where file content matters, the log is destroyed in an inner scope before the file is read back.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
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
    // The bound is 64 MiB while 16000 lines of under 100 bytes make less than 2 MB, so the file is
    // not moved aside and the total below can be exact.
    ASSERT_TRUE(log.openFile(path, 64u << 20));
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      // Letter and length both depend on the thread, from 40 times 'a' to 47 times 'h', so a line
      // mixed from two writers matches nothing in the set.
      const std::string line = "serve: GET /" + std::string(size_t(40 + t), char('a' + t)) + " 200";
      expected.insert(line);
      // The text is copied because it dies with this loop pass; the log is shared by reference and
      // outlives the threads, which are joined below.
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
    // The message starts after the six characters of " INFO ", so what follows must equal an
    // expected line exactly.
    const size_t message = line.find(" INFO ");
    ASSERT_NE(message, std::string::npos) << line;
    ASSERT_TRUE(expected.contains(line.substr(message + 6))) << "spliced line: " << line;
  }
  EXPECT_EQ(read, size_t(kThreads * kLines));
  std::filesystem::remove(path);
}

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kaiwa-logfile-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What the log writes to stderr while `body` runs.
  template <class Body>
  std::string stderrOf(Body body) {
    const std::string captured = (dir / "stderr.txt").string();
    // Text buffered earlier must leave before the switch, or it would land in the captured file.
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* sink = std::fopen(captured.c_str(), "w");
    ::dup2(::fileno(sink), 2);
    body();
    // Flushing before descriptor 2 is restored keeps the body's output in the file instead of on
    // the real stderr.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(sink);
    return read(captured);
  }
  std::filesystem::path dir;
};

TEST_F(LogFile, LinesCarryTimeAndLevelAndStderrGetsOnlyProblemsUnlessToldAll) {
  const std::string path = (dir / "kaiwa.log").string();
  std::string quiet, loud;
  {
    Log log;
    log.setClock([] { return std::time_t(0); });
    ASSERT_TRUE(log.openFile(path));
    quiet = stderrOf([&] {
      log.write("### banner init");
      log.warn("fetch failed: timeout");
      log.error("store: gone");
    });
    log.setEcho(Log::Echo::All);
    loud = stderrOf([&] { log.write("### banner show"); });
  }
  EXPECT_EQ(quiet, "WARNING: fetch failed: timeout\nERROR: store: gone\n");
  EXPECT_EQ(loud, "### banner show\n");
  // 1970-01-01T00:00:00 in whatever zone the machine is in, with its offset.
  const std::string file = read(path);
  std::istringstream lines(file);
  const char* const levels[] = {"INFO ### banner init", "WARNING fetch failed: timeout",
                                "ERROR store: gone", "INFO ### banner show"};
  for (const char* expected : levels) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // A date and time take 19 characters and an offset such as +00:00 six more, hence 25. Only the
    // separators are checked, since the digits vary with the zone.
    ASSERT_GE(line.size(), 25u) << line;
    EXPECT_TRUE(line[4] == '-' && line[10] == 'T' && line[13] == ':') << line;
    EXPECT_EQ(line.substr(line.find(' ') + 1), expected);
  }
}

TEST_F(LogFile, StaysUnderItsBoundWithOneOlderCopy) {
  const std::string path = (dir / "kaiwa.log").string();
  {
    Log log;
    ASSERT_TRUE(log.openFile(path, 1000));
    // Even the bare messages come to about 1500 bytes, so the 1000-byte bound is crossed whatever
    // the prefix adds.
    for (int i = 0; i < 200; ++i) log.write("line " + std::to_string(i));
  }
  EXPECT_LE(std::filesystem::file_size(path), 1000u);
  EXPECT_LE(std::filesystem::file_size(path + ".1"), 1000u);
  EXPECT_FALSE(std::filesystem::exists(path + ".2"));
  EXPECT_NE(read(path).find("line 199\n"), std::string::npos) << "the newest lines are kept";
  EXPECT_NE(read(path + ".1").find(" INFO line "), std::string::npos);

  // A log already past its bound from an earlier run is moved aside at the first line.
  { std::ofstream(path, std::ios::app) << std::string(5000, 'x') << "\n"; }
  {
    Log log;
    ASSERT_TRUE(log.openFile(path, 1000));
    log.write("fresh");
  }
  // Appending to the old content would leave over 5000 bytes; a new file holds one short line.
  EXPECT_LT(std::filesystem::file_size(path), 100u);
}

TEST_F(LogFile, OnlyARegularFileIsOpenedAndTheLogGoesOnWithoutOne) {
  const std::string fifo = (dir / "fifo.log").string();
  // Opening a FIFO for writing normally blocks until a reader appears, and this one has none.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), dir.string()}) {
    SCOPED_TRACE(path);
    Log log;
    log.setCapture(true);
    std::string said = stderrOf([&] { EXPECT_FALSE(log.openFile(path)); });
    EXPECT_NE(said.find("cannot open log file " + path), std::string::npos) << said;
    // Echo is silenced only now because the refusal above has to reach stderr.
    log.setEcho(false);
    log.write("still here");
    EXPECT_TRUE(log.contains("still here"));
  }
}

}  // namespace
}  // namespace kaiwa
