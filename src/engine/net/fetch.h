#pragma once
// Web fetch as the game sees it: start an HTTP GET, then poll its state once per frame.
// The service is an interface so that tests can script when a fetch finishes; the real one
// runs libcurl's multi interface and is advanced by the world once per frame, never blocking.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/routine.h"

namespace kaiwa {

// The state of one transfer. Written only by the service that runs it, read by the game.
struct FetchState {
  bool done = false;
  float progress = 0.0f;  // 0 to 1; 1 once done
  std::string error;      // empty on success; set for a transport failure or HTTP status >= 400
  std::string body;       // complete only once done
  long status = 0;        // HTTP status, 0 when none was received
  bool released = false;  // the owner gave the transfer up; the service cancels it
};

// Owns one transfer; destroying or releasing it cancels a transfer still running.
class FetchHandle {
 public:
  FetchHandle() = default;
  explicit FetchHandle(std::shared_ptr<FetchState> state) : state_(std::move(state)) {}
  FetchHandle(FetchHandle&&) noexcept = default;
  FetchHandle& operator=(FetchHandle&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  FetchHandle(const FetchHandle&) = delete;
  FetchHandle& operator=(const FetchHandle&) = delete;
  ~FetchHandle() { release(); }

  bool valid() const { return state_ != nullptr; }
  bool isDone() const { return state_ && state_->done; }
  float progress() const { return state_ ? state_->progress : 0.0f; }
  const std::string& error() const { return state_ ? state_->error : empty(); }
  const std::string& body() const { return state_ ? state_->body : empty(); }
  long status() const { return state_ ? state_->status : 0; }

  void release() {
    if (state_) state_->released = true;
    state_.reset();
  }

 private:
  static const std::string& empty() {
    static const std::string e;
    return e;
  }
  std::shared_ptr<FetchState> state_;
};

class FetchService {
 public:
  virtual ~FetchService() = default;
  // Starts a GET. A URL that is not http or https gives a handle that is done with an error.
  virtual FetchHandle get(const std::string& url) = 0;
  // Moves every transfer on as far as it can go without blocking; called once per frame.
  virtual void advance() = 0;
  // Transfers started and neither done nor released.
  virtual size_t inFlight() const = 0;
  // True when transfers run against a real clock (the headless world then keeps game time
  // from running ahead of real time while one is in flight).
  virtual bool realTime() const = 0;
  // Sleeps at most timeout_ms or until a transfer has something to do.
  virtual void waitForActivity(int timeout_ms) = 0;
  // The window calls this once its first frame is on screen: a service that loads what it
  // needs lazily, and was asked to wait for it, may begin then.
  virtual void firstFrameShown() {}
};

// Suspends a routine until the fetch is done (checked from the next frame on). The handle
// must outlive the wait; a routine keeps it in its own frame.
inline WaitUntil waitForFetch(const FetchHandle& fetch) {
  return waitUntil([&fetch] { return fetch.isDone(); });
}

}  // namespace kaiwa
