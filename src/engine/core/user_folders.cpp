/*
 * Picks each folder from its own XDG variable when that holds an absolute path, and otherwise
 * places it below the home folder. The lookups come in as functions, so the choice itself does not
 * touch the process.
 */
#include "engine/core/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kaiwa {

namespace {

bool absolute(const char* value) {
  return value && value[0] == '/';
}

std::string passwdHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no limit to name; 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return {};
  // The path is copied into a string because pw_dir points into buffer, which ends with this
  // function.
  return absolute(found->pw_dir) ? std::string(found->pw_dir) : std::string();
}

}  // namespace

UserFolders userFoldersFrom(const EnvironmentLookup& getenv,
                            const std::function<std::string()>& passwd_home) {
  std::string home;
  if (const char* h = getenv("HOME"); absolute(h))
    home = h;
  else
    home = passwd_home();
  auto folder = [&](const char* variable, const char* below_home) -> std::string {
    if (const char* value = getenv(variable); absolute(value)) return std::string(value) + "/kaiwa";
    return home.empty() ? std::string() : home + "/" + below_home + "/kaiwa";
  };
  return {folder("XDG_DATA_HOME", ".local/share"), folder("XDG_STATE_HOME", ".local/state"),
          folder("XDG_CONFIG_HOME", ".config"), folder("XDG_CACHE_HOME", ".cache")};
}

UserFolders userFolders() {
  return userFoldersFrom([](const char* name) { return std::getenv(name); }, passwdHome);
}

}  // namespace kaiwa
