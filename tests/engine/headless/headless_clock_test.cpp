// The headless clock runs far ahead of real time, except while a real transfer is in flight:
// then game time waits for real time, so a time-out in game seconds gives a real server that
// many real seconds.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/net/curl_fetcher.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using namespace std::chrono_literals;

TEST(HeadlessClock, RunsAheadOfRealTimeWithoutTransfers) {
  testing::TestWorld tw;
  auto start = std::chrono::steady_clock::now();
  tw.run().frames(600);  // ten game seconds
  double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NEAR(tw.world().clock().time, 10.0, 1e-6);
  EXPECT_LT(real, 5.0);
}

TEST(HeadlessClock, NeverRunsAheadOfRealTimeWhileARealFetchIsInFlight) {
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1);  // no idle connection left to hold stop() up
  server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(400ms);
    res.set_content("late", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });

  Log fetch_log;
  fetch_log.setEcho(false);
  CurlFetcher fetcher(fetch_log);
  testing::TestWorldOptions options;
  options.fetch = &fetcher;
  testing::TestWorld tw(options);
  tw.run().frames(10);
  double game_start = tw.world().clock().time;
  auto real_start = std::chrono::steady_clock::now();
  FetchHandle h = fetcher.get("http://127.0.0.1:" + std::to_string(port) + "/slow");
  bool done = tw.run().until([&] { return h.isDone(); }, 60 * 30);
  double real =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - real_start).count();
  double game = tw.world().clock().time - game_start;

  server.stop();
  listener.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(h.body(), "late");
  EXPECT_GE(game, 0.35);  // the server's delay passed in game time too
  // Game time never ran ahead of real time; the frame that saw the transfer end runs unheld.
  EXPECT_LE(game, real + 2.0 / 60.0);
}

}  // namespace
}  // namespace kaiwa
