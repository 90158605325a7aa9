/*
 * Loads libcurl once per process and fills a table of its functions. load() opens the library,
 * resolves each listed name, then runs the global init, and stops at the first step that fails;
 * open() keeps that single outcome, table or error, and answers from it ever after.
 */
#include "engine/net/curl_library.h"

#include <memory>
#include <mutex>

#include "engine/core/shared_library.h"

namespace kaiwa {

namespace {

struct Loaded {
  std::unique_ptr<CurlLibrary> library;
  std::string error;
};

Loaded load() {
  Loaded loaded;
  SharedLibrary so;
  if (Result<> opened = so.open(CurlLibrary::kFile); !opened) {
    loaded.error = opened.reason();
    return loaded;
  }
  auto library = std::make_unique<CurlLibrary>();
// Returns from load() itself, so one missing function gives up the whole table and no caller meets
// a null pointer.
#define KAIWA_CURL_RESOLVE(name)                                   \
  if (Result<> found = so.resolve(library->name, #name); !found) { \
    so.close(); /* nothing of it was used */                       \
    loaded.error = found.reason();                                 \
    return loaded;                                                 \
  }
  KAIWA_CURL_FUNCTIONS(KAIWA_CURL_RESOLVE)
#undef KAIWA_CURL_RESOLVE
  if (const CURLcode init = library->curl_global_init(CURL_GLOBAL_DEFAULT); init != CURLE_OK) {
    loaded.error =
        std::string("libcurl could not be initialised: ") + library->curl_easy_strerror(init);
    return loaded;
  }
  loaded.library = std::move(library);
  return loaded;
}

}  // namespace

Result<const CurlLibrary*> CurlLibrary::open() {
  static std::once_flag once;
  // Never destroyed: transfers may still be closing while static destructors run.
  static Loaded* loaded = nullptr;
  // Threads that arrive during the first load block here until its outcome is stored.
  std::call_once(once, [] { loaded = new Loaded(load()); });
  if (!loaded->library) return fail(loaded->error);
  return loaded->library.get();
}

}  // namespace kaiwa
