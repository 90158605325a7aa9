#pragma once
// The stage list of `kaiwa autoplay --stages`: numbers from 1 to 8 and ranges, separated by
// commas, played in the order written ("1-8", "3,1", "2-4,8").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace kaiwa::bots {

// The stages in order; a failure, saying why, for anything else (an empty list, a number
// outside 1..8, a range that runs backwards, stray characters).
kaiwa::Result<std::vector<int32_t>> parseStageList(std::string_view text);

}  // namespace kaiwa::bots
