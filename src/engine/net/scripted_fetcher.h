#pragma once
// A fetch service for tests: nothing touches the network, and each transfer finishes when the
// test has said it should - after a number of advances, at a time on a clock the test supplies
// (usually the world's game time), when a condition holds, or never. It keeps the real
// service's contract (a URL that is not http or https is done at once with an error; progress
// reaches 1 only when done; released transfers never finish) and records what was asked, so a
// test can check which URLs were fetched and whether a transfer was given up.
//
// Responses are chosen at get(): the oldest one queued by scriptNext(), else the most recently
// added script() rule whose fragment occurs in the URL; rules stay in force. A URL that nothing
// matches fails at the next advance with an error naming it.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/fetch.h"

namespace kaiwa {

class ScriptedFetcher final : public FetchService {
 public:
  // What a transfer ends with, copied verbatim into its state.
  struct Result {
    std::string body;
    std::string error;
    long status = 200;

    static Result ok(std::string body) { return {std::move(body), {}, 200}; }
    // An HTTP error as the real service reports it: "HTTP <status>", body kept.
    static Result httpError(long status, std::string body = {});
    // A transport failure: no status, no body.
    static Result failure(std::string error) { return {{}, std::move(error), 0}; }
  };

  // When a transfer finishes; looked at once per advance().
  class Finish {
   public:
    // Done during the count-th advance after get() (the first one for a count below 1);
    // progress rises by one step per advance.
    static Finish afterAdvances(int count);
    // Done at the first advance at which now() >= time; progress rises with the clock.
    static Finish atTime(double time);
    // Done at the first advance at which now() >= (now() at get) + seconds.
    static Finish afterSeconds(double seconds);
    static Finish when(std::function<bool()> ready);
    // Stays in flight until released, like a server that never answers.
    static Finish never();

   private:
    friend class ScriptedFetcher;
    enum class Kind { kAdvances, kTime, kDelay, kCondition, kNever };
    Kind kind_ = Kind::kAdvances;
    int advances_ = 1;
    double time_ = 0.0;
    std::function<bool()> ready_;
  };

  // `now` is needed only for atTime() and afterSeconds().
  explicit ScriptedFetcher(std::function<double()> now = nullptr);
  // As the real service does: what is still running reads done with an error.
  ~ScriptedFetcher() override;
  ScriptedFetcher(const ScriptedFetcher&) = delete;
  ScriptedFetcher& operator=(const ScriptedFetcher&) = delete;

  // Answers every later get() whose URL contains `url_fragment` (an empty one matches all).
  void script(std::string url_fragment, Result result, Finish finish = Finish::afterAdvances(1));
  // Answers the next get() whatever its URL, before any rule.
  void scriptNext(Result result, Finish finish = Finish::afterAdvances(1));

  // Every URL passed to get(), in order, refused ones included.
  const std::vector<std::string>& requests() const { return requests_; }
  // Transfers that were released before they finished.
  size_t releasedCount() const;

  FetchHandle get(const std::string& url) override;
  void advance() override;
  size_t inFlight() const override;
  bool realTime() const override { return false; }
  void waitForActivity(int) override {}

 private:
  struct Response {
    Result result;
    Finish finish;
  };
  struct Rule {
    std::string url_fragment;
    Response response;
  };
  struct Transfer {
    std::shared_ptr<FetchState> state;
    Response response;
    int advances_seen = 0;
    double start_time = 0.0;
    double due_time = 0.0;
  };

  void requireClock(const Finish& finish) const;
  // Moves the transfer on by one advance; true when it is due to finish.
  bool step(Transfer& transfer) const;
  size_t releasedNotDropped() const;

  std::function<double()> now_;
  std::vector<Rule> rules_;
  std::vector<Response> next_;  // oldest first
  std::vector<Transfer> transfers_;
  std::vector<std::string> requests_;
  size_t released_count_ = 0;  // released and already dropped
};

}  // namespace kaiwa
