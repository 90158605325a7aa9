#pragma once
// The browser's fetch behind the game's fetch interface: each GET runs through
// emscripten_fetch into memory. The browser calls back between frames; the callbacks only note
// what happened, and advance() hands it on to the transfer's state, so a whole frame sees one
// state of every transfer, as with the desktop's fetcher.
//
// The same limits as there: only http and https URLs (the page's own relative URLs resolve to
// one), a body larger than the cap fails the transfer once that many bytes have arrived (or
// the announced length says so), an HTTP status of 400 or more is done with "HTTP <status>"
// and keeps its body. Time-outs are the owner's, who releases the handle; a released or
// cancelled transfer is closed, which aborts the request.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/net/fetch.h"

struct emscripten_fetch_t;

namespace kaiwa {
class Settings;
}

namespace kaiwa::web {

class WebFetcher final : public FetchService {
 public:
  static constexpr size_t kDefaultMaxBodyBytes = 64u << 20;
  WebFetcher(Log& log, size_t max_body_bytes = kDefaultMaxBodyBytes);
  // Reads "fetch_max_body_bytes" as the desktop's fetcher does.
  static size_t maxBodyBytesFrom(const Settings& settings);
  ~WebFetcher() override;
  WebFetcher(const WebFetcher&) = delete;
  WebFetcher& operator=(const WebFetcher&) = delete;

  FetchHandle get(const std::string& url) override;
  void advance() override;
  size_t inFlight() const override;
  bool realTime() const override { return true; }
  // The browser's event loop delivers the answers; a frame never blocks on them.
  void waitForActivity(int) override {}

  // Called from the browser's callbacks.
  struct Transfer;
  static void onSuccess(emscripten_fetch_t* fetch);
  static void onError(emscripten_fetch_t* fetch);
  static void onProgress(emscripten_fetch_t* fetch);

 private:
  FetchHandle failAtOnce(std::shared_ptr<FetchState> state, const std::string& url,
                         std::string error);
  void finish(Transfer& transfer);

  Log& log_;
  size_t max_body_bytes_;
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace kaiwa::web
