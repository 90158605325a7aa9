#include "engine/net/curl_fetcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>
#include <limits>
#include <mutex>
#include <new>

#include "engine/core/file_io.h"
#include "engine/core/settings.h"
#include "engine/net/web_url.h"

namespace kaiwa {

namespace {

// libcurl must be initialised once per process before any handle exists, and not concurrently.
CURLcode initialiseLibcurlOnce() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result;
}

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

struct CurlFetcher::Transfer {
  CURL* easy = nullptr;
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
      transfer.body.append(data, bytes);
    } catch (const std::bad_alloc&) {
      transfer.out_of_memory = true;
      return 0;
    }
    return bytes;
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
    std::string text = curl_easy_strerror(code);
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
    : log_(log), settings_(std::move(settings)), cache_(log_, settings_.cache_dir) {
  const CURLcode init = initialiseLibcurlOnce();
  if (init != CURLE_OK) {
    log_.warn(std::string("fetch: libcurl could not be initialised: ") + curl_easy_strerror(init));
    return;
  }
  multi_ = curl_multi_init();
  if (!multi_) log_.warn("fetch: libcurl could not create a multi handle");
}

CurlFetcher::~CurlFetcher() {
  for (auto& transfer : transfers_) {
    if (!transfer->state->released) {
      transfer->state->error = "fetch cancelled: the fetch service was shut down";
      transfer->state->progress = 1.0f;
      transfer->state->done = true;
    }
    discard(*transfer);
  }
  transfers_.clear();
  if (multi_) curl_multi_cleanup(multi_);
}

FetchHandle CurlFetcher::get(const std::string& url) {
  auto state = std::make_shared<FetchState>();
  if (std::string problem = webUrlProblem(url); !problem.empty()) {
    return failAtOnce(std::move(state), url, std::move(problem));
  }
  if (!multi_) return failAtOnce(std::move(state), url, "libcurl is not available");

  auto transfer = std::make_unique<Transfer>();
  transfer->state = state;
  transfer->url = url;
  transfer->url_for_log = webUrlForLog(url);
  transfer->cached = cache_.lookup(url);
  transfer->max_body_bytes = settings_.max_body_bytes;
  transfer->easy = curl_easy_init();
  if (!transfer->easy) {
    return failAtOnce(std::move(state), url, "libcurl could not start a transfer");
  }
  if (const CURLcode code = configure(*transfer, url); code != CURLE_OK) {
    curl_easy_cleanup(transfer->easy);
    curl_slist_free_all(transfer->headers);
    return failAtOnce(std::move(state), url,
                      std::string("cannot set up the transfer: ") + curl_easy_strerror(code));
  }
  if (const CURLMcode code = curl_multi_add_handle(multi_, transfer->easy); code != CURLM_OK) {
    curl_easy_cleanup(transfer->easy);
    curl_slist_free_all(transfer->headers);
    return failAtOnce(std::move(state), url,
                      std::string("cannot start the transfer: ") + curl_multi_strerror(code));
  }
  transfers_.push_back(std::move(transfer));
  return FetchHandle(std::move(state));
}

FetchHandle CurlFetcher::failAtOnce(std::shared_ptr<FetchState> state, const std::string& url,
                                    std::string error) {
  log_.warn("fetch failed: " + webUrlForLog(url) + ": " + error);
  state->error = std::move(error);
  state->progress = 1.0f;
  state->done = true;
  return FetchHandle(std::move(state));
}

CURLcode CurlFetcher::configure(Transfer& transfer, const std::string& url) const {
  CURL* easy = transfer.easy;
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
        log_.warn("fetch: the setting ca_file (" + settings_.ca_file +
                   ") is not a regular file (" + fileKindName(st.st_mode) +
                   "); no certificate authority is trusted, so https requests fail");
      }
    }
  }
  set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connect_timeout_ms));
  set(curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.user_agent.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, max_file_size));
  set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody));
  set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&transfer)));
  set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error_detail));
  // "": every encoding this libcurl decodes (gzip, deflate, and more when built with them).
  set(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
  set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader));
  set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(&transfer)));
  if (transfer.cached) {
    auto add = [&transfer](const std::string& header) {
      if (curl_slist* grown = curl_slist_append(transfer.headers, header.c_str()))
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
  if (!multi_) return;
  dropReleased();
  if (transfers_.empty()) return;
  int running = 0;
  if (const CURLMcode code = curl_multi_perform(multi_, &running); code != CURLM_OK) {
    log_.warn(std::string("fetch: libcurl could not advance: ") + curl_multi_strerror(code));
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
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
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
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
    if (status == 200)
      cache_.store(transfer.url, {transfer.body, transfer.etag, transfer.last_modified});
    state.body = std::move(transfer.body);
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

void CurlFetcher::updateProgress() {
  for (const auto& transfer : transfers_) {
    curl_off_t expected = -1;
    if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) !=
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
  curl_multi_remove_handle(multi_, transfer.easy);
  curl_easy_cleanup(transfer.easy);
  transfer.easy = nullptr;
  curl_slist_free_all(transfer.headers);
  transfer.headers = nullptr;
}

size_t CurlFetcher::inFlight() const {
  return static_cast<size_t>(
      std::count_if(transfers_.begin(), transfers_.end(),
                    [](const auto& transfer) { return !transfer->state->released; }));
}

void CurlFetcher::waitForActivity(int timeout_ms) {
  // curl_multi_poll sleeps the whole time-out when it has nothing to watch.
  if (!multi_ || transfers_.empty()) return;
  curl_multi_poll(multi_, nullptr, 0, std::max(timeout_ms, 0), nullptr);
}

}  // namespace kaiwa
