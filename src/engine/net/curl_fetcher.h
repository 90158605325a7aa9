#pragma once
// The real web fetch: HTTP(S) GETs on libcurl's multi interface, all on the caller's thread.
// The world calls advance() once per frame (and only there), so a whole frame sees one state
// of every transfer; nothing here ever blocks but waitForActivity().
//
// libcurl is loaded at run time (see CurlLibrary), on a thread of its own, by the first
// advance() that finds a transfer waiting; in a window, not before its first frame is on
// screen (holdLoadingUntilFirstFrame), so that loading never competes with it. Transfers
// asked for before the library is in wait for it; if it cannot be loaded they fail with the
// reason. Destroying the fetcher
// abandons what is in flight at once: no transfer, name look-up or load is waited for.
//
// Only http and https are fetched, also after a redirect; certificates are verified (against
// the system's authorities, or the ones a setting names); a body
// larger than the cap fails the transfer rather than filling memory. A transfer that fails in
// transport (refused, cut short, over the cap) is done with an error text and an empty body; an
// HTTP status of 400 or more is done with the error "HTTP <status>" and keeps its body. A
// stalled server is not timed out here: the owner decides how long to wait and releases the
// handle. Not thread-safe: one fetcher belongs to one world's thread.
//
// Bodies are asked for compressed (gzip and whatever else libcurl decodes) and handed out
// decoded; the cap counts decoded bytes. With a cache folder set, a response that carries an
// ETag or Last-Modified is kept there, and the next GET of that URL sends them back as
// If-None-Match / If-Modified-Since: a 304 is done with the kept body and status 304.

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/net/curl_library.h"
#include "engine/net/fetch.h"
#include "engine/net/fetch_cache.h"

namespace kaiwa {

class Settings;

struct FetchSettings {
  size_t max_body_bytes = 64u << 20;
  long max_redirects = 5;
  long connect_timeout_ms = 10000;
  std::string user_agent = "kaiwa/" KAIWA_VERSION;
  // A PEM file of the certificate authorities to trust instead of the system's (a test
  // authority, a company's own); empty: the system's store.
  std::string ca_file;
  // Where the last good copies are kept (FetchCache); empty: no cache, every GET in full.
  std::string cache_dir;
};

// The fetch settings the implementer's settings give: "fetch_max_body_bytes" and "ca_file".
FetchSettings fetchSettingsFrom(const Settings& settings);

class CurlFetcher final : public FetchService {
 public:
  explicit CurlFetcher(Log& log, FetchSettings settings = {});
  // Transfers still running are cancelled; their handles read done with an error.
  ~CurlFetcher() override;
  CurlFetcher(const CurlFetcher&) = delete;
  CurlFetcher& operator=(const CurlFetcher&) = delete;

  FetchHandle get(const std::string& url) override;
  void advance() override;
  size_t inFlight() const override;
  bool realTime() const override { return true; }
  void waitForActivity(int timeout_ms) override;
  void firstFrameShown() override { hold_ = false; }
  // Loads nothing until firstFrameShown(), or for a second at most once a transfer waits (a
  // window that starts hidden shows no frame).
  void holdLoadingUntilFirstFrame() { hold_ = !curl_; }

 private:
  struct Transfer;
  struct Loader;

  FetchHandle failAtOnce(std::shared_ptr<FetchState> state, const std::string& url,
                         std::string error);
  void fail(FetchState& state, const std::string& url_for_log, std::string error);
  // True once libcurl is in and the multi handle exists; starts the load when transfers wait.
  bool ready();
  void startWaiting();
  CURLcode configure(Transfer& transfer) const;
  void dropReleased();
  void finish(CURL* easy, CURLcode result);
  void updateProgress();
  void discard(Transfer& transfer);
  // Keeps the body of a finished transfer on disk, on a thread of its own: a body of
  // megabytes takes tens of milliseconds to write, which the screen waiting for it should not.
  void keepCopy(const Transfer& transfer);
  // Waits for the copies of `url` still being written (of every URL when null), so that one
  // URL's files are never written twice at once or read half written; forgets those done.
  void waitForCopies(const std::string* url);

  Log& log_;
  FetchSettings settings_;
  FetchCache cache_;
  struct CopyBeingKept {
    std::string url;
    std::future<void> written;
  };
  std::vector<CopyBeingKept> copies_;
  std::shared_ptr<Loader> loader_;  // shared with the loading thread, which may outlive us
  const CurlLibrary* curl_ = nullptr;
  std::string unavailable_;  // why libcurl cannot be had, once that is known
  bool hold_ = false;
  std::chrono::steady_clock::time_point held_since_{};  // when a transfer first waited on it
  mutable bool ca_file_refused_ = false;  // said once: the ca_file setting is not a usable file
  CURLM* multi_ = nullptr;
  // Started and not yet done; those without an easy handle wait for the library.
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace kaiwa
