#include "engine/net/scripted_fetcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_world.h"

namespace kaiwa {
namespace {

using Finish = ScriptedFetcher::Finish;
using Result = ScriptedFetcher::Result;

const std::string kDataUrl = "http://127.0.0.1:8080/dataJson.txt";

// A game clock moved on by hand, in steps a double holds exactly.
class ScriptedFetcherTest : public ::testing::Test {
 protected:
  void frame(double seconds = 0.5) {
    time_ += seconds;
    fetcher_.advance();
  }

  double time_ = 0.0;
  ScriptedFetcher fetcher_{[this] { return time_; }};
};

TEST_F(ScriptedFetcherTest, AFetchDueAtAGameTimeFinishesAtTheFirstAdvanceThatReachesIt) {
  fetcher_.script("dataJson.txt", Result::ok("{}"), Finish::atTime(19.0));
  FetchHandle handle = fetcher_.get(kDataUrl);
  float last_progress = 0.0f;
  while (time_ < 18.5) {
    frame();
    ASSERT_FALSE(handle.isDone()) << "at " << time_;
    EXPECT_GT(handle.progress(), last_progress);
    last_progress = handle.progress();
  }
  EXPECT_LT(handle.progress(), 1.0f);
  frame();
  ASSERT_TRUE(handle.isDone());
  EXPECT_EQ(handle.body(), "{}");
  EXPECT_EQ(handle.error(), "");
  EXPECT_EQ(handle.status(), 200);
  EXPECT_EQ(handle.progress(), 1.0f);
  EXPECT_EQ(fetcher_.inFlight(), 0u);
}

TEST_F(ScriptedFetcherTest, AFetchDueAfterSecondsCountsFromItsStart) {
  time_ = 5.0;
  fetcher_.scriptNext(Result::ok("late"), Finish::afterSeconds(2.0));
  FetchHandle handle = fetcher_.get(kDataUrl);
  while (time_ < 6.5) frame();
  EXPECT_FALSE(handle.isDone());
  frame();
  EXPECT_TRUE(handle.isDone());
}

TEST_F(ScriptedFetcherTest, AFetchDueAfterAdvancesFinishesDuringThatAdvance) {
  const struct {
    int count;
    int finishes_in;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    fetcher_.scriptNext(Result::ok("x"), Finish::afterAdvances(c.count));
    FetchHandle handle = fetcher_.get(kDataUrl);
    EXPECT_FALSE(handle.isDone()) << "nothing finishes inside get()";
    for (int i = 1; i < c.finishes_in; ++i) frame();
    EXPECT_FALSE(handle.isDone());
    frame();
    EXPECT_TRUE(handle.isDone());
  }
}

TEST_F(ScriptedFetcherTest, QueuedResponsesComeFirstThenTheNewestMatchingRule) {
  fetcher_.script("", Result::failure("offline"));
  fetcher_.script("dataJson", Result::httpError(404, "gone"));
  fetcher_.script("dataJson", Result::ok("second rule"));
  fetcher_.scriptNext(Result::ok("queued"));

  FetchHandle queued = fetcher_.get(kDataUrl);
  FetchHandle by_rule = fetcher_.get(kDataUrl);
  FetchHandle again = fetcher_.get(kDataUrl);
  FetchHandle other = fetcher_.get("http://127.0.0.1:8080/other");
  frame();
  EXPECT_EQ(queued.body(), "queued");
  EXPECT_EQ(by_rule.body(), "second rule");
  EXPECT_EQ(again.body(), "second rule");
  EXPECT_EQ(other.error(), "offline");
  EXPECT_EQ(other.status(), 0);
  EXPECT_EQ(fetcher_.requests().size(), 4u);
}

TEST_F(ScriptedFetcherTest, AnUnscriptedUrlFailsAtTheNextAdvanceNamingIt) {
  FetchHandle handle = fetcher_.get(kDataUrl);
  EXPECT_FALSE(handle.isDone());
  frame();
  ASSERT_TRUE(handle.isDone());
  EXPECT_EQ(handle.error(), "no scripted response for " + kDataUrl);
}

TEST_F(ScriptedFetcherTest, AUrlThatIsNotHttpIsRefusedAtOnceLikeTheRealService) {
  fetcher_.script("", Result::ok("must not be served"));
  FetchHandle handle = fetcher_.get("file:///etc/passwd");
  EXPECT_TRUE(handle.isDone());
  EXPECT_NE(handle.error(), "");
  EXPECT_EQ(handle.body(), "");
  EXPECT_EQ(fetcher_.inFlight(), 0u);
  EXPECT_EQ(fetcher_.requests(), std::vector<std::string>{"file:///etc/passwd"});
}

TEST_F(ScriptedFetcherTest, AReleasedFetchLeavesTheFlightAndIsCounted) {
  bool ready = false;
  fetcher_.script("never", Result::ok("x"), Finish::never());
  fetcher_.script("ready", Result::ok("ready"), Finish::when([&ready] { return ready; }));
  FetchHandle stalled = fetcher_.get("http://host/never");
  FetchHandle waiting = fetcher_.get("http://host/ready");
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_FALSE(stalled.isDone());
  EXPECT_FALSE(waiting.isDone());
  EXPECT_EQ(fetcher_.inFlight(), 2u);

  stalled.release();
  EXPECT_EQ(fetcher_.inFlight(), 1u);
  EXPECT_EQ(fetcher_.releasedCount(), 1u);
  ready = true;
  frame();
  EXPECT_EQ(waiting.body(), "ready");
  EXPECT_EQ(fetcher_.inFlight(), 0u);
  EXPECT_EQ(fetcher_.releasedCount(), 1u);
}

TEST(ScriptedFetcher, DestroyingItCancelsWhatIsStillRunning) {
  FetchHandle handle;
  {
    ScriptedFetcher fetcher;
    fetcher.scriptNext(Result::ok("x"), Finish::never());
    handle = fetcher.get("http://host/never");
  }
  EXPECT_TRUE(handle.isDone());
  EXPECT_NE(handle.error(), "");
}

TEST(ScriptedFetcher, ATimedFinishWithoutAClockIsRefused) {
  ScriptedFetcher fetcher;
  EXPECT_THROW(fetcher.script("", Result::ok("x"), Finish::atTime(1.0)), std::invalid_argument);
  EXPECT_THROW(fetcher.scriptNext(Result::ok("x"), Finish::afterSeconds(1.0)),
               std::invalid_argument);
  EXPECT_FALSE(fetcher.realTime());
}

}  // namespace
}  // namespace kaiwa

namespace kaiwa {
namespace {

// A routine that fetches and waits, as the data download does.
class Fetching : public Component {
 public:
  Routine load(std::string url) {
    FetchHandle fetch = world().fetch().get(url);
    co_await waitForFetch(fetch);
    body = fetch.body();
    resumed_at = world().clock().frame;
  }
  std::string body;
  long long resumed_at = -1;
};

TEST(WaitForFetch, ResumesTheRoutineInTheFrameTheFetchIsSeenDone) {
  ScriptedFetcher fetch;
  fetch.scriptNext(ScriptedFetcher::Result::ok("body"), ScriptedFetcher::Finish::afterAdvances(3));
  testing::TestWorldOptions options;
  options.fetch = &fetch;
  testing::TestWorld tw(options);
  auto& c = tw.world().createRoot("loader").addComponent<Fetching>();
  c.startRoutine(c.load("http://data.test/file"));
  tw.run().frames(2);
  EXPECT_EQ(c.resumed_at, -1);
  tw.run().frames(2);
  EXPECT_EQ(c.body, "body");
  EXPECT_EQ(c.resumed_at, 3);
}

}  // namespace
}  // namespace kaiwa
