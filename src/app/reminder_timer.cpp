/*
 * Builds the text of a systemd service unit and its timer unit, and works out the folder such
 * units belong in; it only returns strings and writes nothing to disk. The service text sends the
 * program and store paths through the quoting function, while the timer text is fixed.
 */
#include "app/reminder_timer.h"

#include "engine/core/user_folders.h"

namespace kaiwa::app {

std::string systemdQuoted(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '\\' || c == '"') out += '\\';
    // The doubled sign stays one literal character: 50%"x comes out as "50%%\"x", outer quotes
    // included.
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string reminderServiceUnit(const std::string& program, const std::string& prefs) {
  std::string exec = systemdQuoted(program) + " notifications --deliver";
  if (!prefs.empty()) exec += " --prefs " + systemdQuoted(prefs);
  return "# Written by kaiwa notifications --install; removed by --uninstall.\n"
         "[Unit]\n"
         "Description=Kaiwa reminders\n"
         "\n"
         "[Service]\n"
         "Type=oneshot\n"
         "ExecStart=" +
         exec +
         "\n"
         // The delivery waits a while for a click on a reminder, which opens the game.
         "TimeoutStartSec=15min\n";
}

std::string reminderTimerUnit() {
  return "# Written by kaiwa notifications --install; removed by --uninstall.\n"
         "[Unit]\n"
         "Description=Deliver due Kaiwa reminders every 15 minutes\n"
         "\n"
         "[Timer]\n"
         "OnCalendar=*:0/15\n"
         "Persistent=true\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

std::string userUnitDir() {
  const std::string config = userFolders().config;  // "<config home>/kaiwa"
  if (config.empty()) return {};
  // Swaps the last path component: "/home/u/.config/kaiwa" gives "/home/u/.config/systemd/user".
  return config.substr(0, config.rfind('/')) + "/systemd/user";
}

}  // namespace kaiwa::app
