// Any bytes as a URL from content or the command line: the check and the log form never crash,
// and what the check accepts is http or https.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/net/web_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string url(reinterpret_cast<const char*>(data), size);
  std::string problem = kaiwa::webUrlProblem(url);
  (void)kaiwa::webUrlForLog(url);
  if (problem.empty()) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) std::abort();
  }
  return 0;
}
