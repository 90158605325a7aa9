// The kept copies of fetched files: what was stored with a validator comes back; a copy that
// is damaged in any way is thrown away with one log line, never handed out.

#include "engine/net/fetch_cache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/log/log.h"

namespace kaiwa {
namespace {

namespace fs = std::filesystem;

class FetchCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kaiwa-fetch-cache-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    log.setEcho(false);
    log.setCapture(true);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  Log log;
  const std::string url = "https://example.com/Velmar/php/dataJson.txt";
  static constexpr size_t kLargest = size_t{1} << 20;  // the most a fetch brings here
};

// The peak resident size, which shows whether a file was read.
uintmax_t peakKilobytes() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<uintmax_t>(usage.ru_maxrss);
}

TEST_F(FetchCacheTest, KeepsOnlyCopiesWithAValidatorAndGivesThemBack) {
  FetchCache cache(log, dir.string(), kLargest);
  cache.store(url, {"{\"a\":1}", "", ""});
  EXPECT_FALSE(cache.lookup(url)) << "nothing to ask with";
  cache.store(url, {"{\"a\":1}", "W/\"abc\"", "Fri, 25 Dec 2026 03:00:00 GMT"});
  auto copy = cache.lookup(url);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->body, "{\"a\":1}");
  EXPECT_EQ(copy->etag, "W/\"abc\"");
  EXPECT_EQ(copy->last_modified, "Fri, 25 Dec 2026 03:00:00 GMT");
  EXPECT_FALSE(cache.lookup("https://example.com/other")) << "another URL has its own";
  EXPECT_FALSE(FetchCache(log, "", kLargest).lookup(url)) << "no folder keeps nothing";
}

TEST_F(FetchCacheTest, ADamagedCopyIsDiscarded) {
  FetchCache cache(log, dir.string(), kLargest);
  const std::string base = cache.basePath(url);
  struct Case {
    const char* damage;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"body changed", [&] { std::ofstream(base + ".body") << "{\"a\":2}"; }},
      {"body cut short", [&] { std::ofstream(base + ".body") << "{\"a\""; }},
      {"body gone", [&] { fs::remove(base + ".body"); }},
      {"meta not JSON", [&] { std::ofstream(base + ".meta") << "{\"url\":"; }},
      {"meta of another URL",
       [&] {
         std::ofstream(base + ".meta")
             << "{\"url\":\"http://x/\",\"etag\":\"e\",\"size\":7,\"checksum\":\"0\"}";
       }},
      {"body a directory",
       [&] {
         fs::remove(base + ".body");
         fs::create_directories(base + ".body");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    fs::remove_all(dir);
    log.clear();
    cache.store(url, {"{\"a\":1}", "\"e\"", ""});
    ASSERT_TRUE(cache.lookup(url));
    c.apply();
    EXPECT_FALSE(cache.lookup(url));
    EXPECT_EQ(log.count("is broken"), 1u);
    EXPECT_FALSE(fs::exists(base + ".meta")) << "discarded";
    EXPECT_FALSE(cache.lookup(url)) << "and no second line";
    EXPECT_EQ(log.count("is broken"), 1u);
  }
}

// A kept copy is discarded without being read when its files are of a length they cannot be:
// a body longer than its meta says, a meta far longer than any meta. A damaged copy can be of
// any size, and one of a few gigabytes was read whole at every start, which ended in the
// out-of-memory popup (and the copy, never reached, was never discarded).
TEST_F(FetchCacheTest, AFileFarLongerThanItCanBeIsDiscardedUnread) {
  FetchCache cache(log, dir.string(), kLargest);
  constexpr uintmax_t kGrown = uintmax_t{1} << 30;  // sparse: no disk is used
  for (const auto& [suffix, why] :
       {std::pair{".body", "size or checksum differs"}, std::pair{".meta", "unreadable meta"}}) {
    SCOPED_TRACE(suffix);
    log.clear();
    cache.store(url, {"{\"a\":1}", "\"e\"", ""});
    ASSERT_TRUE(cache.lookup(url));
    fs::resize_file(cache.basePath(url) + suffix, kGrown);
    const uintmax_t before = peakKilobytes();
    EXPECT_FALSE(cache.lookup(url));
    EXPECT_LT((peakKilobytes() - before) * 1024, kGrown / 4) << "the file was read";
    EXPECT_EQ(log.count(std::string("is broken (") + why + ")"), 1u);
    EXPECT_FALSE(fs::exists(cache.basePath(url) + suffix));
  }
}

// A body and a meta damaged alike agree on a size no fetch brings; the body, whose whole size
// is reserved before it is read, then took that much memory or ended in the out-of-memory
// popup at every start. Such a copy is discarded unread; one of the largest size comes back.
TEST_F(FetchCacheTest, ACopyLargerThanAFetchMayBringIsDiscardedUnread) {
  FetchCache cache(log, dir.string(), kLargest);
  const std::string base = cache.basePath(url);
  const std::string largest(kLargest, 'x');
  cache.store(url, {largest, "\"e\"", ""});
  const auto copy = cache.lookup(url);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->body == largest);
  constexpr uintmax_t kGrown = uintmax_t{1} << 30;  // sparse: no disk is used
  fs::resize_file(base + ".body", kGrown);
  std::ofstream(base + ".meta") << "{\"url\":\"" << url << "\",\"etag\":\"e\",\"size\":" << kGrown
                                << ",\"checksum\":\"0\"}\n";
  const uintmax_t before = peakKilobytes();
  EXPECT_FALSE(cache.lookup(url));
  EXPECT_LT((peakKilobytes() - before) * 1024, kGrown / 4) << "the file was read";
  EXPECT_EQ(log.count("is broken (too large)"), 1u);
  EXPECT_FALSE(fs::exists(base + ".body"));
}

// The copy is written beside itself and renamed into place; whatever sits where the new copy
// is written (a FIFO no one reads blocked the frame loop for good, a folder) costs the copy,
// with one log line, and never the frame.
TEST_F(FetchCacheTest, SomethingOtherThanAFileWhereTheCopyIsWrittenCostsOnlyTheCopy) {
  FetchCache cache(log, dir.string(), kLargest);
  const std::string base = cache.basePath(url);
  const std::function<void(const std::string&)> takers[] = {
      [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
      [](const std::string& path) { fs::create_directories(path + "/inside"); },
  };
  for (const std::string suffix : {".body.tmp", ".meta.tmp"}) {
    for (const auto& take : takers) {
      SCOPED_TRACE(suffix);
      fs::remove_all(dir);
      fs::create_directories(dir);
      log.clear();
      ASSERT_NO_FATAL_FAILURE(take(base + suffix));
      cache.store(url, {"{\"a\":1}", "\"e\"", ""});
      EXPECT_EQ(log.count("cannot keep a copy"), 1u);
      EXPECT_FALSE(cache.lookup(url));
      EXPECT_EQ(log.count("is broken"), 0u) << "nothing half kept";
    }
  }
}

}  // namespace
}  // namespace kaiwa
