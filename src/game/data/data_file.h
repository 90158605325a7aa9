#pragma once
// Reads the data file into DataCode: the rows of the eight stages, the titles and the tunables.
//
// The text goes through the pre-pass (backslashes removed, raw line breaks in strings allowed),
// is parsed as JSON and stored in a fixed order: all rows of stages 0 to 7, the eight titles,
// the text tunables, then the number tunables. Every listed member is required; where a key
// appears twice the first one counts, and members the format does not name are ignored. The
// first failure ends the load with a message naming the member; whatever was stored before it
// stays stored (the game does not go on after a failed load).

#include <memory>
#include <string>
#include <string_view>

#include "game/data/data_tables.h"

namespace kaiwa::game {

struct LoadResult {
  bool ok = false;
  std::string error;  // empty on success
};

// Keeps the JSON parser's buffers between loads; one load needs no more than a temporary one.
class DataFileLoader {
 public:
  DataFileLoader();
  ~DataFileLoader();
  DataFileLoader(const DataFileLoader&) = delete;
  DataFileLoader& operator=(const DataFileLoader&) = delete;

  LoadResult load(std::string_view body, DataCode& data);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

LoadResult loadDataFile(std::string_view body, DataCode& data);

}  // namespace kaiwa::game
