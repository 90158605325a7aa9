/*
 * Carries each GET from a URL to a finished FetchState in two stages. get() checks the URL, starts
 * the request and files a Transfer, while the callbacks write byte counts, status, body and
 * outcome only into that Transfer. advance() then passes these on to the FetchState, through
 * finish() once there is an outcome, and drops the entry. Transfer::fetch marks a request as still
 * open, so the paths that close one depend on it being cleared.
 */
#include "web/web_fetcher.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/settings.h"
#include "engine/net/web_url.h"

namespace kaiwa::web {

namespace {

// Progress reaches 1 only when the transfer is done, even if every byte has arrived.
const float kProgressBeforeDone = std::nextafter(1.0f, 0.0f);

// The EM_JS bodies are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(char*, kaiwa_absolute_url, (const char* url), {
  var text = UTF8ToString(url);
  try {
    // A relative URL gains the page's scheme and host here. One that cannot be parsed keeps its
    // text, so webUrlProblem() judges it as given.
    text = new URL(text, location.href).href;
  } catch (e) {
  }
  return allocateUTF8(text);
});
// clang-format on

// The URL made absolute against the page, as the browser would fetch it.
std::string absoluteUrl(const std::string& url) {
  // allocateUTF8 takes the text from the malloc heap, so this side owns it and must free it once
  // copied.
  char* text = kaiwa_absolute_url(url.c_str());
  std::string out = text ? text : url;
  std::free(text);
  return out;
}

}  // namespace

// One request, owned by transfers_ and known to the browser by a raw pointer in userData. Each
// sits in its own unique_ptr, so its address stays the same when the vector grows.
struct WebFetcher::Transfer {
  WebFetcher* owner = nullptr;
  std::shared_ptr<FetchState> state;
  std::string url_for_log;
  emscripten_fetch_t* fetch = nullptr;  // null once closed
  // What the callbacks saw, handed to the state by advance().
  enum class Outcome { Running, Succeeded, Failed, OverCap } outcome = Outcome::Running;
  // While total is 0, advance() has no length to divide by and leaves the progress alone.
  unsigned long long received = 0, total = 0;
  long status = 0;
  std::string body;
};

WebFetcher::WebFetcher(Log& log, size_t max_body_bytes)
    : log_(log), max_body_bytes_(max_body_bytes) {}

size_t WebFetcher::maxBodyBytesFrom(const Settings& settings) {
  // Zero or a negative setting does not lift the limit; it gives the default of 64 << 20 =
  // 67108864 bytes.
  const long long cap =
      settings.getInt("fetch_max_body_bytes", static_cast<long long>(kDefaultMaxBodyBytes));
  return cap > 0 ? static_cast<size_t>(cap) : kDefaultMaxBodyBytes;
}

// Handles share the FetchState and may outlive the service, so unfinished states are marked done
// with an error; otherwise their holders would wait for an advance() that never comes.
WebFetcher::~WebFetcher() {
  for (auto& transfer : transfers_) {
    if (transfer->fetch) emscripten_fetch_close(transfer->fetch);
    transfer->fetch = nullptr;
    if (!transfer->state->done) {
      transfer->state->error = "fetch cancelled: the fetch service was shut down";
      transfer->state->progress = 1.0f;
      transfer->state->done = true;
    }
  }
}

// The handle comes back already done and no Transfer is filed, so inFlight() does not count it and
// advance() never sees it.
FetchHandle WebFetcher::failAtOnce(std::shared_ptr<FetchState> state, const std::string& url,
                                   std::string error) {
  log_.write("fetch failed: " + webUrlForLog(url) + ": " + error);
  state->error = std::move(error);
  state->progress = 1.0f;
  state->done = true;
  return FetchHandle(std::move(state));
}

FetchHandle WebFetcher::get(const std::string& url) {
  auto state = std::make_shared<FetchState>();
  const std::string absolute = absoluteUrl(url);
  if (std::string problem = webUrlProblem(absolute); !problem.empty())
    return failAtOnce(std::move(state), url, problem);

  auto transfer = std::make_unique<Transfer>();
  transfer->owner = this;
  // Copied, not moved: the handle returned below and both failure paths still need the state.
  transfer->state = state;
  transfer->url_for_log = webUrlForLog(absolute);
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = &WebFetcher::onSuccess;
  attr.onerror = &WebFetcher::onError;
  attr.onprogress = &WebFetcher::onProgress;
  // The pointer stays valid when the unique_ptr is moved into transfers_, since only the ownership
  // moves.
  attr.userData = transfer.get();
  transfer->fetch = emscripten_fetch(&attr, absolute.c_str());
  if (!transfer->fetch) return failAtOnce(std::move(state), url, "cannot start the transfer");
  transfers_.push_back(std::move(transfer));
  return FetchHandle(std::move(state));
}

void WebFetcher::onProgress(emscripten_fetch_t* fetch) {
  auto* transfer = static_cast<Transfer*>(fetch->userData);
  if (!transfer || transfer->fetch != fetch) return;
  // dataOffset counts the bytes before this chunk, numBytes those in it.
  transfer->received = fetch->dataOffset + fetch->numBytes;
  transfer->total = fetch->totalBytes;
  const size_t cap = transfer->owner->max_body_bytes_;
  // The announced length alone is enough to stop: with a cap of 1000, a total of 5000 ends the
  // transfer at 200 bytes received.
  if (transfer->received > cap || transfer->total > cap) {
    transfer->outcome = Transfer::Outcome::OverCap;
    // Both links are cut before the close, so a callback run by the close finds no Transfer and
    // the OverCap outcome stands.
    transfer->fetch = nullptr;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);  // aborts the request
  }
}

void WebFetcher::onSuccess(emscripten_fetch_t* fetch) {
  auto* transfer = static_cast<Transfer*>(fetch->userData);
  if (transfer && transfer->fetch == fetch) {
    transfer->status = fetch->status;
    // The final size is checked again, as the progress events need not have shown it.
    if (fetch->numBytes > transfer->owner->max_body_bytes_) {
      transfer->outcome = Transfer::Outcome::OverCap;
    } else {
      // The body must be copied before the close below, which frees fetch->data.
      transfer->body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
      transfer->outcome = Transfer::Outcome::Succeeded;
    }
    transfer->fetch = nullptr;
  }
  emscripten_fetch_close(fetch);
}

void WebFetcher::onError(emscripten_fetch_t* fetch) {
  auto* transfer = static_cast<Transfer*>(fetch->userData);
  if (transfer && transfer->fetch == fetch) {
    transfer->status = fetch->status;
    // An error page within the cap is kept for the caller; a larger one is dropped, but the status
    // still gets through.
    if (fetch->status >= 400 && fetch->data && fetch->numBytes <= transfer->owner->max_body_bytes_)
      transfer->body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    transfer->outcome = Transfer::Outcome::Failed;
    transfer->fetch = nullptr;
  }
  emscripten_fetch_close(fetch);
}

void WebFetcher::finish(Transfer& transfer) {
  FetchState& state = *transfer.state;
  switch (transfer.outcome) {
    case Transfer::Outcome::Succeeded:
      state.status = transfer.status;
      state.body = std::move(transfer.body);
      if (state.status >= 400) state.error = "HTTP " + std::to_string(state.status);
      break;
    case Transfer::Outcome::Failed:
      state.status = transfer.status;
      if (transfer.status >= 400) {
        state.error = "HTTP " + std::to_string(transfer.status);
        state.body = std::move(transfer.body);
      } else {
        // The browser tells a page no more than this about a transport failure.
        state.error = "the request failed (network error, refused or blocked)";
      }
      break;
    // Status and body stay untouched in the state, so the error text is all the caller gets.
    case Transfer::Outcome::OverCap:
      state.error = "the body is larger than " + std::to_string(max_body_bytes_) + " bytes";
      break;
    // Without an outcome the state must not be marked done.
    case Transfer::Outcome::Running:
      return;
  }
  if (!state.error.empty())
    log_.write("fetch failed: " + transfer.url_for_log + ": " + state.error);
  state.progress = 1.0f;
  state.done = true;
}

// Call this regularly: without it no answer reaches a handle and released requests stay open.
void WebFetcher::advance() {
  for (auto& transfer : transfers_) {
    if (transfer->state->released) {
      if (transfer->fetch) {
        transfer->fetch->userData = nullptr;
        emscripten_fetch_close(transfer->fetch);
        transfer->fetch = nullptr;
      }
      continue;
    }
    if (transfer->outcome != Transfer::Outcome::Running) {
      finish(*transfer);
    } else if (transfer->total > 0) {
      // 300 of 1200 bytes gives 0.25.
      transfer->state->progress =
          std::min(kProgressBeforeDone,
                   static_cast<float>(transfer->received) / static_cast<float>(transfer->total));
    }
  }
  // Erased after the loop, which would otherwise lose its place. These entries have no open
  // request left, and a handle keeps its FetchState alive without them.
  std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) {
    return t->state->released || t->state->done;
  });
}

// An answer that has arrived still counts until advance() hands it over; a released transfer stops
// counting at once.
size_t WebFetcher::inFlight() const {
  return static_cast<size_t>(std::count_if(
      transfers_.begin(), transfers_.end(),
      [](const std::unique_ptr<Transfer>& t) { return !t->state->done && !t->state->released; }));
}

}  // namespace kaiwa::web
