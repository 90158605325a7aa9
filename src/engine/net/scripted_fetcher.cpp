/*
 * Plays the part of a web fetch service from answers set beforehand, with no network behind it.
 * get() chooses the answer and queues a transfer; each advance() then steps the queued transfers
 * and completes those whose finish condition holds. Service and handle share one FetchState:
 * results travel to the owner through it, and the owner's release comes back the same way. Nothing
 * completes between advances, except a refused URL, which is done at once, and whatever the
 * destructor cancels.
 */
#include "engine/net/scripted_fetcher.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/net/web_url.h"

namespace kaiwa {

namespace {

// The largest float below 1, so that a transfer still running cannot show the progress of one that
// is done.
const float kProgressBeforeDone = std::nextafter(1.0f, 0.0f);

float progressOf(double part, double whole) {
  // A due time at or before the start leaves no span to divide by.
  if (whole <= 0.0) return 0.0f;
  return std::clamp(static_cast<float>(part / whole), 0.0f, kProgressBeforeDone);
}

void complete(FetchState& state, ScriptedFetcher::Result result) {
  state.body = std::move(result.body);
  state.error = std::move(result.error);
  state.status = result.status;
  state.progress = 1.0f;
  state.done = true;
}

}  // namespace

ScriptedFetcher::Result ScriptedFetcher::Result::httpError(long status, std::string body) {
  return {std::move(body), "HTTP " + std::to_string(status), status};
}

ScriptedFetcher::Finish ScriptedFetcher::Finish::afterAdvances(int count) {
  Finish finish;
  finish.kind_ = Kind::kAdvances;
  // At least 1, because step() counts the current advance before it compares.
  finish.advances_ = std::max(count, 1);
  return finish;
}

ScriptedFetcher::Finish ScriptedFetcher::Finish::atTime(double time) {
  Finish finish;
  finish.kind_ = Kind::kTime;
  finish.time_ = time;
  return finish;
}

ScriptedFetcher::Finish ScriptedFetcher::Finish::afterSeconds(double seconds) {
  Finish finish;
  finish.kind_ = Kind::kDelay;
  // Holds a delay here but a clock time in atTime(); get() turns the delay into a due time.
  finish.time_ = seconds;
  return finish;
}

ScriptedFetcher::Finish ScriptedFetcher::Finish::when(std::function<bool()> ready) {
  if (!ready) throw std::invalid_argument("ScriptedFetcher: Finish::when needs a condition");
  Finish finish;
  finish.kind_ = Kind::kCondition;
  finish.ready_ = std::move(ready);
  return finish;
}

ScriptedFetcher::Finish ScriptedFetcher::Finish::never() {
  Finish finish;
  finish.kind_ = Kind::kNever;
  return finish;
}

ScriptedFetcher::ScriptedFetcher(std::function<double()> now) : now_(std::move(now)) {}

// Handles may outlive the service, and without this their owners would wait for a transfer nobody
// advances any more.
ScriptedFetcher::~ScriptedFetcher() {
  for (Transfer& transfer : transfers_) {
    if (!transfer.state->released) {
      complete(*transfer.state,
               Result::failure("fetch cancelled: the fetch service was shut down"));
    }
  }
}

// Checked while scripting, so the mistake shows at the call that made it; otherwise step() would
// call an empty function during a later advance.
void ScriptedFetcher::requireClock(const Finish& finish) const {
  const bool timed = finish.kind_ == Finish::Kind::kTime || finish.kind_ == Finish::Kind::kDelay;
  if (timed && !now_) {
    throw std::invalid_argument("ScriptedFetcher: a timed finish needs a clock function");
  }
}

void ScriptedFetcher::script(std::string url_fragment, Result result, Finish finish) {
  requireClock(finish);
  rules_.push_back({std::move(url_fragment), {std::move(result), std::move(finish)}});
}

void ScriptedFetcher::scriptNext(Result result, Finish finish) {
  requireClock(finish);
  next_.push_back({std::move(result), std::move(finish)});
}

FetchHandle ScriptedFetcher::get(const std::string& url) {
  requests_.push_back(url);
  auto state = std::make_shared<FetchState>();
  if (std::string problem = webUrlProblem(url); !problem.empty()) {
    complete(*state, Result::failure(std::move(problem)));
    return FetchHandle(std::move(state));
  }

  Transfer transfer;
  transfer.state = state;
  // Answers queued by scriptNext go first, whatever the URL, and each is used once. A URL refused
  // above does not use one up.
  if (!next_.empty()) {
    transfer.response = std::move(next_.front());
    next_.erase(next_.begin());
  } else if (const auto rule = std::find_if(
                 rules_.rbegin(), rules_.rend(),
                 [&url](const Rule& r) { return url.find(r.url_fragment) != std::string::npos; });
             rule != rules_.rend()) {
    transfer.response = rule->response;
  } else {
    transfer.response = {Result::failure("no scripted response for " + url),
                         Finish::afterAdvances(1)};
  }
  const Finish& finish = transfer.response.finish;
  if (now_) transfer.start_time = now_();
  // With the clock at 12, afterSeconds(3) is due at 15 and shows progress 0.5 at 13.5. Finishes
  // that are not timed ignore this value.
  transfer.due_time =
      finish.kind_ == Finish::Kind::kDelay ? transfer.start_time + finish.time_ : finish.time_;
  transfers_.push_back(std::move(transfer));
  return FetchHandle(std::move(state));
}

bool ScriptedFetcher::step(Transfer& transfer) const {
  const Finish& finish = transfer.response.finish;
  ++transfer.advances_seen;
  switch (finish.kind_) {
    case Finish::Kind::kAdvances:
      // afterAdvances(4) shows 0.25, 0.5 and 0.75, then completes on the fourth advance.
      transfer.state->progress = progressOf(transfer.advances_seen, finish.advances_);
      return transfer.advances_seen >= finish.advances_;
    case Finish::Kind::kTime:
    case Finish::Kind::kDelay: {
      const double now = now_();
      transfer.state->progress =
          progressOf(now - transfer.start_time, transfer.due_time - transfer.start_time);
      return now >= transfer.due_time;
    }
    case Finish::Kind::kCondition:
      return finish.ready_();
    case Finish::Kind::kNever:
      return false;
  }
  return false;
}

void ScriptedFetcher::advance() {
  // Taken out first so that a condition may start another fetch; that one first moves on at
  // the next advance, as a real transfer would.
  std::vector<Transfer> current = std::move(transfers_);
  // A moved-from vector has no promised content; clearing it makes sure that only fetches started
  // during the loop are in it afterwards.
  transfers_.clear();
  std::vector<Transfer> still_running;
  for (Transfer& transfer : current) {
    if (transfer.state->released) {
      ++released_count_;
      continue;
    }
    if (step(transfer)) {
      complete(*transfer.state, transfer.response.result);
    } else {
      still_running.push_back(std::move(transfer));
    }
  }
  // Newly started transfers go behind the older ones, which keeps the list in the order of the
  // requests.
  still_running.insert(still_running.end(), std::make_move_iterator(transfers_.begin()),
                       std::make_move_iterator(transfers_.end()));
  transfers_ = std::move(still_running);
}

size_t ScriptedFetcher::inFlight() const {
  // A released transfer stays in the list until the next advance drops it, so it is subtracted
  // here.
  return transfers_.size() - releasedNotDropped();
}

size_t ScriptedFetcher::releasedCount() const {
  // Adds those released but still listed to those already dropped, so a release counts at once and
  // is not counted again when advance() removes it.
  return released_count_ + releasedNotDropped();
}

size_t ScriptedFetcher::releasedNotDropped() const {
  return static_cast<size_t>(
      std::count_if(transfers_.begin(), transfers_.end(),
                    [](const Transfer& transfer) { return transfer.state->released; }));
}

}  // namespace kaiwa
