// Any bytes as a downloaded data file: the loader and the author's checker must neither crash
// nor read out of bounds, whatever the server sends.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/data/data_checker.h"
#include "game/data/data_file.h"
#include "game/data/data_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  kaiwa::game::DataCode store;
  kaiwa::game::loadDataFile(body, store);
  for (int row = 0; row < 4; ++row) {
    (void)store.getDataStory_SIDE(0, row);
    (void)store.getDataStory_FACE(0, row);
  }
  kaiwa::game::checkDataFile(body, {"Faces/face_00.png", "Faces/face_01.png"});
  return 0;
}
