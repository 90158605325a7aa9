// A page cannot load libraries at run time: what the desktop loads (the notification service,
// the sound server's quieting) is either linked into the program or replaced by the page's
// own services, and every open() says so instead of aborting in the browser's loader.

#include "engine/core/shared_library.h"

namespace kaiwa {

Result<> SharedLibrary::open(const std::string& file) {
  close();
  return fail(file + ": the browser loads no libraries at run time");
}

void* SharedLibrary::symbol(const char*) const {
  return nullptr;
}

void SharedLibrary::close() {
  handle_ = nullptr;
}

}  // namespace kaiwa
