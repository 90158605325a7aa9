#include "engine/net/curl_fetcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/core/file_io.h"
#include "engine/core/settings.h"
#include "engine/net/web_url.h"

namespace kaiwa {

namespace {

// Progress reaches 1 only when the transfer is done, even if every byte has arrived.
const float kProgressBeforeDone = std::nextafter(1.0f, 0.0f);

constexpr const char* kAllowedProtocols = "http,https";

// The value of header `name` in one header line ("ETag: \"x\"\r\n"), or none.
std::optional<std::string> headerValue(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return std::nullopt;
  std::string_view value = line.substr(name.size() + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
    value.remove_suffix(1);
  return std::string(value);
}

}  // namespace

// The load on its thread, as the fetcher and that thread share it.
struct CurlFetcher::Loader {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  const CurlLibrary* library = nullptr;
  std::string error;
};

struct CurlFetcher::Transfer {
  CURL* easy = nullptr;  // none yet while the library loads
  const CurlLibrary* curl = nullptr;
  std::shared_ptr<FetchState> state;
  std::string url;
  std::string url_for_log;
  std::string body;
  // The copy the request asked about, and the validators of the latest response's headers
  // (a redirect's headers come first; each status line starts a response afresh).
  std::optional<CachedCopy> cached;
  std::string etag, last_modified;
  curl_slist* headers = nullptr;
  size_t max_body_bytes = 0;
  bool over_cap = false;
  bool out_of_memory = false;
  char error_detail[CURL_ERROR_SIZE] = {};

  // Runs inside libcurl: must not throw, and reports the reason for an abort by its flags.
  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // A chunked response has no size to check in advance, so the cap is enforced here too.
    if (bytes > transfer.max_body_bytes - transfer.body.size()) {
      transfer.over_cap = true;
      return 0;
    }
    try {
      if (transfer.body.empty()) transfer.reserveForBody();
      transfer.body.append(data, bytes);
    } catch (const std::bad_alloc&) {
      transfer.out_of_memory = true;
      return 0;
    }
    return bytes;
  }

  // Room for the whole body when the response says its size (up to the cap): a body of
  // megabytes grown by doubling was copied a few times over and touched twice the pages.
  void reserveForBody() {
    curl_off_t expected = -1;
    if (curl->curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) != CURLE_OK ||
        expected <= 0)
      return;
    body.reserve(static_cast<size_t>(std::min(static_cast<unsigned long long>(expected),
                                              static_cast<unsigned long long>(max_body_bytes))));
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    try {
      if (line.starts_with("HTTP/")) {
        transfer.etag.clear();
        transfer.last_modified.clear();
      } else if (auto etag = headerValue(line, "ETag")) {
        transfer.etag = std::move(*etag);
      } else if (auto modified = headerValue(line, "Last-Modified")) {
        transfer.last_modified = std::move(*modified);
      }
    } catch (const std::bad_alloc&) {
      transfer.out_of_memory = true;
      return 0;
    }
    return size * count;
  }

  std::string transportError(CURLcode code) const {
    if (over_cap || code == CURLE_FILESIZE_EXCEEDED) {
      return "response body exceeds " + std::to_string(max_body_bytes) + " bytes";
    }
    if (out_of_memory) return "out of memory while receiving the response body";
    std::string text = curl->curl_easy_strerror(code);
    std::string detail = error_detail;
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    if (!detail.empty() && detail != text) text += ": " + detail;
    return text;
  }
};

FetchSettings fetchSettingsFrom(const Settings& settings) {
  FetchSettings fetch;
  const long long cap =
      settings.getInt("fetch_max_body_bytes", static_cast<long long>(fetch.max_body_bytes));
  if (cap > 0) fetch.max_body_bytes = static_cast<size_t>(cap);
  fetch.ca_file = settings.getString("ca_file");
  return fetch;
}

CurlFetcher::CurlFetcher(Log& log, FetchSettings settings)
    : log_(log),
      settings_(std::move(settings)),
      cache_(log_, settings_.cache_dir, settings_.max_body_bytes) {}

CurlFetcher::~CurlFetcher() {
  waitForCopies(nullptr);  // a copy half written would only be thrown away at the next start
  for (auto& transfer : transfers_) {
    if (!transfer->state->released) {
      transfer->state->error = "fetch cancelled: the fetch service was shut down";
      transfer->state->progress = 1.0f;
      transfer->state->done = true;
    }
    discard(*transfer);
  }
  transfers_.clear();
  if (multi_) curl_->curl_multi_cleanup(multi_);
  // A load still running finishes on its own thread into the state it shares, but the process
  // must not end under it: an exit while libcurl initialises its TLS back end crashes inside
  // it. Loading takes milliseconds and never waits for the network, so the wait is short; the
  // bound only keeps a wedged loader from holding the quit.
  if (loader_) {
    std::unique_lock lock(loader_->mutex);
    loader_->done_cv.wait_for(lock, std::chrono::seconds(2), [&] { return loader_->done; });
  }
}

FetchHandle CurlFetcher::get(const std::string& url) {
  auto state = std::make_shared<FetchState>();
  if (std::string problem = webUrlProblem(url); !problem.empty()) {
    return failAtOnce(std::move(state), url, std::move(problem));
  }
  if (!unavailable_.empty()) return failAtOnce(std::move(state), url, unavailable_);

  auto transfer = std::make_unique<Transfer>();
  transfer->state = state;
  transfer->url = url;
  transfer->url_for_log = webUrlForLog(url);
  waitForCopies(&url);
  transfer->cached = cache_.lookup(url);
  transfer->max_body_bytes = settings_.max_body_bytes;
  transfers_.push_back(std::move(transfer));
  if (multi_) startWaiting();
  return FetchHandle(std::move(state));
}

bool CurlFetcher::ready() {
  if (multi_) return true;
  if (!unavailable_.empty()) return false;
  if (hold_) {
    const auto now = std::chrono::steady_clock::now();
    if (held_since_ == std::chrono::steady_clock::time_point{}) held_since_ = now;
    if (now - held_since_ < std::chrono::seconds(1)) return false;
    hold_ = false;
  }
  if (!loader_) {
    loader_ = std::make_shared<Loader>();
    try {
      std::thread([loader = loader_] {
        const Result<const CurlLibrary*> library = CurlLibrary::open();
        const std::lock_guard lock(loader->mutex);
        loader->library = library.valueOr(nullptr);
        loader->error = library.reason();
        loader->done = true;
        loader->done_cv.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: load here, late rather than never.
      const Result<const CurlLibrary*> library = CurlLibrary::open();
      loader_->library = library.valueOr(nullptr);
      loader_->error = library.reason();
      loader_->done = true;
    }
  }
  {
    const std::lock_guard lock(loader_->mutex);
    if (!loader_->done) return false;
    curl_ = loader_->library;
    if (!curl_) unavailable_ = "libcurl is not available: " + loader_->error;
  }
  if (curl_) {
    multi_ = curl_->curl_multi_init();
    if (!multi_) unavailable_ = "libcurl could not create a multi handle";
  }
  if (!unavailable_.empty()) {
    log_.warn("fetch: " + unavailable_);
    for (auto& transfer : transfers_) {
      if (!transfer->state->released) fail(*transfer->state, transfer->url_for_log, unavailable_);
    }
    transfers_.clear();
    return false;
  }
  return true;
}

// Gives every transfer that waited for the library its easy handle.
void CurlFetcher::startWaiting() {
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    Transfer& transfer = **it;
    if (transfer.easy || transfer.state->released) {
      ++it;
      continue;
    }
    std::string error;
    transfer.curl = curl_;
    transfer.easy = curl_->curl_easy_init();
    if (!transfer.easy) {
      error = "libcurl could not start a transfer";
    } else if (const CURLcode code = configure(transfer); code != CURLE_OK) {
      error = std::string("cannot set up the transfer: ") + curl_->curl_easy_strerror(code);
    } else if (const CURLMcode mcode = curl_->curl_multi_add_handle(multi_, transfer.easy);
               mcode != CURLM_OK) {
      error = std::string("cannot start the transfer: ") + curl_->curl_multi_strerror(mcode);
    }
    if (error.empty()) {
      ++it;
      continue;
    }
    discard(transfer);
    fail(*transfer.state, transfer.url_for_log, std::move(error));
    it = transfers_.erase(it);
  }
}

FetchHandle CurlFetcher::failAtOnce(std::shared_ptr<FetchState> state, const std::string& url,
                                    std::string error) {
  fail(*state, webUrlForLog(url), std::move(error));
  return FetchHandle(std::move(state));
}

void CurlFetcher::fail(FetchState& state, const std::string& url_for_log, std::string error) {
  log_.warn("fetch failed: " + url_for_log + ": " + error);
  state.error = std::move(error);
  state.progress = 1.0f;
  state.done = true;
}

CURLcode CurlFetcher::configure(Transfer& transfer) const {
  CURL* easy = transfer.easy;
  const std::string& url = transfer.url;
  auto curl_easy_setopt = curl_->curl_easy_setopt;
  const auto max_file_size = static_cast<curl_off_t>(std::min<size_t>(
      settings_.max_body_bytes, static_cast<size_t>(std::numeric_limits<curl_off_t>::max())));
  // Stops at the first option libcurl refuses, so a transfer never runs half configured.
  CURLcode code = CURLE_OK;
  auto set = [&code](CURLcode result) {
    if (code == CURLE_OK) code = result;
  };
  set(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
  set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, settings_.max_redirects));
  // Signals are the process's business; libcurl would otherwise use them for DNS time-outs.
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  // A transfer abandoned while its name is being looked up must not wait for the look-up.
  set(curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  // libcurl opens the file itself, inside the frame's curl_multi_perform, at the first https
  // connection (a redirect's included): a FIFO there would freeze the game. One that is there
  // but is not a regular file is never handed over; no authority is trusted instead, so https
  // fails as with a file that cannot be read. Looked at for every request, as the file may
  // change while the game runs. A missing file is libcurl's to report.
  if (!settings_.ca_file.empty()) {
    struct stat st {};
    if (::stat(settings_.ca_file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
      set(curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.ca_file.c_str()));
    } else {
      set(curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr));
      set(curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr));
      if (!ca_file_refused_) {
        ca_file_refused_ = true;
        log_.warn("fetch: the setting ca_file (" + settings_.ca_file + ") is not a regular file (" +
                  fileKindName(st.st_mode) +
                  "); no certificate authority is trusted, so https requests fail");
      }
    }
  }
  set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connect_timeout_ms));
  set(curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.user_agent.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, max_file_size));
  // libcurl reads at most about a hundred buffers in one curl_multi_perform, and the fetcher
  // advances once a frame: with the default 16 KiB a 10 MB body took seven frames to arrive
  // over a link that delivers it in a few milliseconds. 512 KiB is the most every libcurl takes.
  set(curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024));
  set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody));
  set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&transfer)));
  set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error_detail));
  // "": every encoding this libcurl decodes (gzip, deflate, and more when built with them).
  set(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
  set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader));
  set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(&transfer)));
  if (transfer.cached) {
    auto add = [&](const std::string& header) {
      if (curl_slist* grown = curl_->curl_slist_append(transfer.headers, header.c_str()))
        transfer.headers = grown;
    };
    if (!transfer.cached->etag.empty()) add("If-None-Match: " + transfer.cached->etag);
    if (!transfer.cached->last_modified.empty())
      add("If-Modified-Since: " + transfer.cached->last_modified);
    set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers));
  }
  return code;
}

void CurlFetcher::advance() {
  dropReleased();
  if (transfers_.empty()) return;
  if (!ready()) return;
  startWaiting();
  int running = 0;
  if (const CURLMcode code = curl_->curl_multi_perform(multi_, &running); code != CURLM_OK) {
    log_.warn(std::string("fetch: libcurl could not advance: ") + curl_->curl_multi_strerror(code));
  }
  int queued = 0;
  while (CURLMsg* message = curl_->curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message is invalid once its handle leaves the multi handle: copy it first.
    CURL* const easy = message->easy_handle;
    const CURLcode result = message->data.result;
    finish(easy, result);
  }
  updateProgress();
}

void CurlFetcher::dropReleased() {
  std::erase_if(transfers_, [this](const std::unique_ptr<Transfer>& transfer) {
    if (!transfer->state->released) return false;
    discard(*transfer);
    return true;
  });
}

void CurlFetcher::finish(CURL* easy, CURLcode result) {
  const auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [easy](const auto& transfer) { return transfer->easy == easy; });
  if (it == transfers_.end()) return;
  Transfer& transfer = **it;
  FetchState& state = *transfer.state;

  long status = 0;
  curl_->curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  state.status = status;
  if (result != CURLE_OK) {
    state.error = transfer.transportError(result);
  } else if (status == 304) {
    if (transfer.cached) {
      state.body = std::move(transfer.cached->body);
      log_.write("fetch: " + transfer.url_for_log + " unchanged (304); the kept copy is used");
    } else {
      state.error = "HTTP 304 to a request that asked nothing";
    }
  } else {
    state.body = std::move(transfer.body);
    if (status == 200) keepCopy(transfer);
    if (status >= 400) state.error = "HTTP " + std::to_string(status);
  }
  state.progress = 1.0f;
  state.done = true;
  if (!state.error.empty()) {
    log_.warn("fetch failed: " + transfer.url_for_log + ": " + state.error);
  }

  discard(transfer);
  transfers_.erase(it);
}

void CurlFetcher::keepCopy(const Transfer& transfer) {
  if (!cache_.enabled() || (transfer.etag.empty() && transfer.last_modified.empty())) return;
  waitForCopies(&transfer.url);
  // The state keeps the body alive, and nothing writes a body once its transfer is done, so
  // the writer reads it where the game does, without a copy.
  auto write = [cache = &cache_, url = transfer.url,
                state = std::shared_ptr<const FetchState>(transfer.state), etag = transfer.etag,
                modified = transfer.last_modified, log = &log_] {
    try {
      cache->store(url, state->body, etag, modified);
    } catch (const std::exception& e) {
      log->warn("fetch cache: cannot keep a copy of " + webUrlForLog(url) + " (" + e.what() + ")");
    }
  };
  try {
    copies_.push_back({transfer.url, std::async(std::launch::async, write)});
  } catch (const std::system_error&) {
    write();  // no thread to be had: write it here
  }
}

void CurlFetcher::waitForCopies(const std::string* url) {
  std::erase_if(copies_, [url](CopyBeingKept& copy) {
    if (url && copy.url != *url &&
        copy.written.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      return false;
    copy.written.get();
    return true;
  });
}

void CurlFetcher::updateProgress() {
  for (const auto& transfer : transfers_) {
    curl_off_t expected = -1;
    if (!transfer->easy ||
        curl_->curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) !=
            CURLE_OK ||
        expected <= 0) {
      continue;
    }
    const double ratio = static_cast<double>(transfer->body.size()) / static_cast<double>(expected);
    transfer->state->progress = std::min(static_cast<float>(ratio), kProgressBeforeDone);
  }
}

void CurlFetcher::discard(Transfer& transfer) {
  if (!transfer.easy) return;
  curl_->curl_multi_remove_handle(multi_, transfer.easy);
  curl_->curl_easy_cleanup(transfer.easy);
  transfer.easy = nullptr;
  curl_->curl_slist_free_all(transfer.headers);
  transfer.headers = nullptr;
}

size_t CurlFetcher::inFlight() const {
  return static_cast<size_t>(
      std::count_if(transfers_.begin(), transfers_.end(),
                    [](const auto& transfer) { return !transfer->state->released; }));
}

void CurlFetcher::waitForActivity(int timeout_ms) {
  if (transfers_.empty()) return;
  if (!multi_) {
    // Waiting for the library: its arrival is the activity.
    if (!loader_) return;
    std::unique_lock lock(loader_->mutex);
    loader_->done_cv.wait_for(lock, std::chrono::milliseconds(std::max(timeout_ms, 0)),
                              [this] { return loader_->done; });
    return;
  }
  // curl_multi_poll sleeps the whole time-out when it has nothing to watch.
  curl_->curl_multi_poll(multi_, nullptr, 0, std::max(timeout_ms, 0), nullptr);
}

}  // namespace kaiwa
