#pragma once
// Appends the local date and time to a link as a query parameter ("t=20260305070809"), so a
// link opened twice is never served from a cache. Nothing in the game calls it yet.

#include <ctime>
#include <string>

namespace kaiwa::game {

class URLAddTimeStump {
 public:
  // With the current local time.
  static std::string urlAddTimeStump(const std::string& str);
  // With the given local time: "?" starts the query, or "&" when the link has one already.
  static std::string urlAddTimeStump(const std::string& str, const std::tm& local);
};

}  // namespace kaiwa::game
