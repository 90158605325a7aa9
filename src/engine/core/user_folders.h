#pragma once
// The user's folders for the game, after the XDG base directory rules: progress in the data
// folder, the log and the event file in the state folder, the user's settings in the config
// folder, downloads and shared copies in the cache folder. A relative XDG value is ignored as
// the rules say; without HOME the home folder comes from the password entry. With no home at
// all a folder is empty and the caller keeps nothing there.

#include <functional>
#include <string>

namespace kaiwa {

struct UserFolders {
  std::string data;    // $XDG_DATA_HOME/kaiwa, ~/.local/share/kaiwa
  std::string state;   // $XDG_STATE_HOME/kaiwa, ~/.local/state/kaiwa
  std::string config;  // $XDG_CONFIG_HOME/kaiwa, ~/.config/kaiwa
  std::string cache;   // $XDG_CACHE_HOME/kaiwa, ~/.cache/kaiwa
};

// `getenv` and `passwd_home` stand in for the process's environment and password entry.
using EnvironmentLookup = std::function<const char*(const char*)>;
UserFolders userFoldersFrom(const EnvironmentLookup& getenv,
                            const std::function<std::string()>& passwd_home);
// The folders of this process.
UserFolders userFolders();

}  // namespace kaiwa
