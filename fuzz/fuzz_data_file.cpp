// Any bytes as a downloaded data file: the loader must neither crash nor read out of bounds,
// whatever the server sends, and must answer the same way every time. The pre-pass's fast and
// portable block scanners must agree byte for byte, a text parsed without the pre-pass must be
// one it leaves unchanged, and a failure must come with a reason.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "game/data/data_file.h"
#include "game/data/data_json.h"
#include "game/data/data_tables.h"
#include "game/data/data_text.h"

namespace {

// A result as a pair that can be compared.
bool same(const kaiwa::game::LoadResult& a, const kaiwa::game::LoadResult& b) {
  return a.ok == b.ok && a.error == b.error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kaiwa::game;
  std::string_view body(reinterpret_cast<const char*>(data), size);

  const PrePassedText fast(body, PrePassedText::Kernel::Fastest);
  const PrePassedText portable(body, PrePassedText::Kernel::Portable);
  if (fast.view() != portable.view() || fast.complete() != portable.complete()) std::abort();
  // A text parsed as it is must be one the pre-pass leaves as it is.
  static simdjson::dom::parser as_it_is;
  static PaddedCopy copy;
  simdjson::dom::element root;
  if (parsedAsItIs(as_it_is, body, copy, root) && (!fast.complete() || fast.view() != body))
    std::abort();

  static DataFileLoader reused;  // buffers kept from earlier inputs, as in a long run
  auto first = std::make_unique<DataCode>();
  const LoadResult once = loadDataFile(body, *first);
  auto second = std::make_unique<DataCode>();
  const LoadResult again = reused.load(body, *second);
  if (!same(once, again)) std::abort();
  if (once.ok != once.error.empty()) std::abort();
  if (once.ok) {
    for (int stage = 0; stage < DataCode::STAGE_MAX; ++stage)
      for (int row = 0; row < DataCode::STORY_MAX; ++row) {
        (void)first->getDataStory_SIDE(stage, row);
        (void)first->getDataStory_FACE(stage, row);
        if (first->getDataStory_MES(stage, row) != second->getDataStory_MES(stage, row))
          std::abort();
      }
  }
  return 0;
}
