#include "game/bridges/url_add_time_stump.h"

#include <cstdio>

namespace kaiwa::game {

std::string URLAddTimeStump::urlAddTimeStump(const std::string& str) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return urlAddTimeStump(str, local);
}

std::string URLAddTimeStump::urlAddTimeStump(const std::string& str, const std::tm& local) {
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const char* separator = str.find('?') != std::string::npos ? "&" : "?";
  return str + separator + "t=" + stamp;
}

}  // namespace kaiwa::game
