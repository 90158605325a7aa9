// Any bytes as content/settings.json, then each line as a `--set key=value`: loading, checking
// and reading the settings back must never crash, and what the checks let through must read
// back as what its setting takes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/settings.h"
#include "engine/net/curl_fetcher.h"
#include "engine/net/web_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kaiwa-fuzz-settings-" + std::to_string(getpid()) + ".json";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Up to the first NUL: the file; after it, one override per line.
  const size_t split = input.find('\0');
  const std::string_view file = input.substr(0, split);
  const std::string_view overrides =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  kaiwa::Settings settings;
  if (!settings.loadFile(path)) return 0;
  for (size_t start = 0; start < overrides.size();) {
    const size_t end = std::min(overrides.find('\n', start), overrides.size());
    settings.applyOverride(overrides.substr(start, end - start)).ignore();  // refusals are fine
    start = end + 1;
  }
  const kaiwa::FetchSettings fetch = kaiwa::fetchSettingsFrom(settings);
  if (fetch.max_body_bytes == 0 || fetch.max_body_bytes > (size_t(1) << 30)) std::abort();
  const std::string url = settings.getString("data_url");
  if (!url.empty() && !kaiwa::webUrlProblem(url).empty()) std::abort();
  if (settings.getInt("seed", 0) < 0) std::abort();
  (void)settings.getDouble("seed", 0.0);
  (void)settings.getBool("seed", false);
  return 0;
}
