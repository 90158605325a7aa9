#pragma once
// libcurl, loaded at run time rather than linked. Linked, libcurl and its chain (TLS, Kerberos,
// LDAP, SSH, HTTP/2, IDN, ...) would be mapped and relocated before `main` at every start, a
// third of the program's shared objects, though nothing fetches before the first frame; loaded
// by the fetcher on a thread of its own once a transfer is asked for, none of it costs the
// start-up.
//
// `open` loads the library once per process, resolves exactly the functions the fetcher calls
// and initialises libcurl; the table it returns is complete, immutable and lives until the
// process ends (libcurl is never unloaded: its TLS back end keeps threads and handlers of its
// own). A library that cannot be loaded, lacks a function or fails to initialise gives nothing
// and one sentence saying why; every later call gives the same. Safe to call from any thread.

// The type-checking macros would turn `library.curl_easy_setopt(...)` into a statement block.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

#include <string>

#include "engine/core/result.h"

namespace kaiwa {

#define KAIWA_CURL_FUNCTIONS(X) \
  X(curl_global_init)           \
  X(curl_version_info)          \
  X(curl_easy_init)             \
  X(curl_easy_cleanup)          \
  X(curl_easy_setopt)           \
  X(curl_easy_getinfo)          \
  X(curl_easy_strerror)         \
  X(curl_multi_init)            \
  X(curl_multi_cleanup)         \
  X(curl_multi_add_handle)      \
  X(curl_multi_remove_handle)   \
  X(curl_multi_perform)         \
  X(curl_multi_info_read)       \
  X(curl_multi_poll)            \
  X(curl_multi_strerror)        \
  X(curl_slist_append)          \
  X(curl_slist_free_all)

struct CurlLibrary {
  static constexpr const char* kFile = "libcurl.so.4";

  // The loaded and initialised table, or why there is none.
  static Result<const CurlLibrary*> open();

#define KAIWA_CURL_POINTER(name) decltype(&::name) name = nullptr;
  KAIWA_CURL_FUNCTIONS(KAIWA_CURL_POINTER)
#undef KAIWA_CURL_POINTER
};

}  // namespace kaiwa
