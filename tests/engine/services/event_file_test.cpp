// The analytics stand-in writes one JSON line per event beside the log, and a file that cannot
// be written costs one log line, not the game.

#include "engine/services/event_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/core/file_io.h"
#include "engine/core/json.h"
#include "engine/log/log.h"

namespace kaiwa {
namespace {

// Sends events through FileAnalytics, FileAttribution and direct append() calls, then reads back
// what EventFile left on disk. The first test fixes the clock and parses the JSON, the second
// counts the log lines of refused writes, and the third sets a small size limit and writes until
// the file must roll over. Each test clears its own temporary folder first, so the lines of an
// earlier run cannot be counted.
TEST(EventFile, EachEventIsOneJsonLineWithItsServiceNameAndValues) {
  Log log;
  log.setEcho(false);
  const auto path = std::filesystem::path(::testing::TempDir()) / "events_test" / "analytics.jsonl";
  std::filesystem::remove_all(path.parent_path());
  // The clock is passed in, so the time is exact: 1709622489 seconds after the epoch is 2024-03-05
  // 07:08:09 UTC.
  EventFile file(log, path.string(), [] { return std::time_t{1709622489}; });
  FileAnalytics analytics(file);
  analytics.customEvent("GameProgress", {{"progress_12", "true"}});
  FileAttribution attribution(file);
  attribution.event("say \"hi\"\n");

  const std::string text = readFile(path.string()).value_or("");
  const size_t first_end = text.find('\n');
  ASSERT_NE(first_end, std::string::npos);
  JsonResult first = parseJson(text.substr(0, first_end));
  ASSERT_TRUE(first.ok()) << text;
  EXPECT_EQ(first.value["time"].asString(), "2024-03-05T07:08:09Z");
  EXPECT_EQ(first.value["service"].asString(), "analytics");
  EXPECT_EQ(first.value["event"].asString(), "GameProgress");
  EXPECT_EQ(first.value["values"]["progress_12"].asString(), "true");
  EXPECT_EQ(first.value["values"].size(), 1u);

  JsonResult second = parseJson(text.substr(first_end + 1));
  ASSERT_TRUE(second.ok()) << text;
  EXPECT_EQ(second.value["event"].asString(), "say \"hi\"\n");
  // The event name itself holds a newline. Two newlines in the whole text prove that it was
  // written escaped; a raw one would make three and split the record.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  std::filesystem::remove_all(path.parent_path());
}

// A directory, a FIFO (which would block the open) and a device are no event file.
TEST(EventFile, AnUnwritableFileIsReportedOnceAndDropsTheEvents) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "events_blocked";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "analytics.jsonl");
  ASSERT_EQ(::mkfifo((dir / "fifo.jsonl").c_str(), 0600), 0);
  for (const std::string& path : {(dir / "analytics.jsonl").string(), (dir / "fifo.jsonl").string(),
                                  std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    Log log;
    log.setEcho(false);
    log.setCapture(true);
    EventFile file(log, path);
    EXPECT_FALSE(file.append("analytics", "a"));
    EXPECT_FALSE(file.append("analytics", "b"));
    // Two refused appends give one line. Log and EventFile are new for each path, so the count
    // starts from zero each time.
    EXPECT_EQ(log.count("events: cannot write"), 1u);
  }
  std::filesystem::remove_all(dir);
}

TEST(EventFile, StaysUnderItsBoundWithOneOlderCopy) {
  Log log;
  log.setEcho(false);
  const auto dir = std::filesystem::path(::testing::TempDir()) / "events_bounded";
  std::filesystem::remove_all(dir);
  const std::string path = (dir / "analytics.jsonl").string();
  EventFile file(log, path);
  // Every line takes more than 60 bytes, so 100 events need over 6000: more than the file and one
  // older copy can hold together, which forces more than one roll-over.
  file.setMaxBytes(2000);
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(file.append("analytics", "GameProgress", {{"n", std::to_string(i)}}));
  EXPECT_LE(std::filesystem::file_size(path), 2000u);
  // This overload of file_size throws when the file is missing, so the line also proves that an
  // older copy was made.
  EXPECT_LE(std::filesystem::file_size(path + ".1"), 2000u);
  EXPECT_FALSE(std::filesystem::exists(path + ".2"));
  EXPECT_NE(readFile(path).value_or("").find("\"n\":\"99\""), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kaiwa
