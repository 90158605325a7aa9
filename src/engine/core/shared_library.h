#pragma once
// A shared library opened at run time, for the libraries only some runs need (the sound mixer
// once a device opens, the desktop's notification service for reminders): linked, they would
// be loaded, relocated and resident at every start. Opening resolves every dependency at once,
// so a broken installation fails here and not in the middle of a game, and a missing function
// is named in one sentence. Letting the object go does not unload the library: its functions
// may be in use for the rest of the process; only close() unloads it.

#include <string>

#include "engine/core/result.h"

namespace kaiwa {

class SharedLibrary {
 public:
  // Opens `file` (a name the dynamic loader finds, or a path); fails with the loader's reason
  // ("libX.so.1: cannot open shared object file: ...").
  Result<> open(const std::string& file);
  // Points `function` at the library's function `name`; fails with "libX.so.1 has no name".
  template <class F>
  Result<> resolve(F*& function, const char* name) const {
    function = reinterpret_cast<F*>(symbol(name));
    if (!function) return fail(file_ + " has no " + name);
    return success();
  }
  // Unloads the library; only when nothing taken from it is in use any more.
  void close();
  bool isOpen() const { return handle_ != nullptr; }

 private:
  void* symbol(const char* name) const;

  void* handle_ = nullptr;
  std::string file_;
};

}  // namespace kaiwa
