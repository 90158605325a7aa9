#pragma once
// The one place that decides which URLs the engine will fetch: http and https only, checked
// before any library sees the text, so a file path or another scheme can never be reached by
// way of a data file or a setting. Also gives the form of a URL that is safe to write to a log.

#include <string>
#include <string_view>

namespace kaiwa {

// Empty when `url` is an http or https URL (scheme case-insensitive) with a host; otherwise a
// sentence saying why it is refused.
std::string webUrlProblem(std::string_view url);

// The URL without user information, query or fragment, which may carry secrets.
std::string webUrlForLog(std::string_view url);

}  // namespace kaiwa
