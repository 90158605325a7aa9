// Any bytes as a file an author checks: the checker must neither crash nor read out of bounds,
// must find something in every file the loader refuses, and its JSON report must be JSON with
// one entry per finding.

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "game/data/data_checker.h"
#include "game/data/data_file.h"
#include "game/data/data_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kaiwa::game;
  std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::vector<Finding> findings =
      checkDataFile(body, {"Faces/face_00.png", "Faces/face_01.png", "Faces/face_02.png"});

  auto store = std::make_unique<DataCode>();
  if (!loadDataFile(body, *store).ok && findings.empty()) std::abort();

  for (const Finding& f : findings) (void)formatFinding(f);
  const std::string report = findingsToJson(findings);
  simdjson::dom::parser parser;
  simdjson::dom::array entries;
  if (parser.parse(report).get(entries) != simdjson::SUCCESS) std::abort();
  if (entries.size() != findings.size()) std::abort();
  return 0;
}
