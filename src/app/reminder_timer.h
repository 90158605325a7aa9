#pragma once
// The systemd user timer that delivers the game's reminders: a service running
// `kaiwa notifications --deliver` with the real program and store paths, and a timer starting
// it every 15 minutes. Written to $XDG_CONFIG_HOME/systemd/user (or ~/.config/systemd/user).

#include <string>

namespace kaiwa::app {

inline constexpr const char* kTimerName = "kaiwa-reminders.timer";
inline constexpr const char* kServiceName = "kaiwa-reminders.service";

// The unit files' text. `prefs` is empty for the default store.
std::string reminderServiceUnit(const std::string& program, const std::string& prefs);
std::string reminderTimerUnit();
// One argument quoted for an ExecStart line: in double quotes, with '\', '"' escaped and
// '%' doubled (systemd's specifier character).
std::string systemdQuoted(const std::string& argument);
// The folder of the user's units; empty without a home.
std::string userUnitDir();

}  // namespace kaiwa::app
