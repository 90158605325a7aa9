/*
 * Builds the key of every slot once, on first use, then answers key to slot by binary search and
 * slot to key by index, both from that one unchanging table.
 */
#include "game/data/data_format.h"

#include <algorithm>
#include <string>

namespace kaiwa::game::data_format {

namespace {

struct SlotKeys {
  std::array<std::string, kSlotCount> keys;
  // (key, slot) sorted by key for the look-up.
  std::array<std::pair<std::string_view, int>, kSlotCount> sorted;

  SlotKeys() {
    for (int s = 0; s < kStages; ++s) {
      keys[static_cast<size_t>(kSlotStory + s)] = "Story" + std::to_string(s);
      keys[static_cast<size_t>(kSlotTitle + s)] = "Title" + std::to_string(s);
      keys[static_cast<size_t>(kSlotContact + s)] = "Contact" + std::to_string(s);
      keys[static_cast<size_t>(kSlotThanks + s)] = "Thanks" + std::to_string(s);
    }
    for (size_t t = 0; t < kTextTunables.size(); ++t)
      keys[static_cast<size_t>(kSlotText) + t] = std::string(kTextTunables[t].key);
    for (size_t t = 0; t < kNumberTunables.size(); ++t)
      keys[static_cast<size_t>(kSlotNumber) + t] = std::string(kNumberTunables[t].key);
    // The views point into `keys`, so the strings must all be set by now, and a copy of the struct
    // would still view the original's.
    for (size_t s = 0; s < keys.size(); ++s) sorted[s] = {keys[s], static_cast<int>(s)};
    std::sort(sorted.begin(), sorted.end());
  }
};

const SlotKeys& slotKeys() {
  static const SlotKeys keys;
  return keys;
}

}  // namespace

int topLevelSlot(std::string_view key) {
  const auto& sorted = slotKeys().sorted;
  auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                             [](const auto& entry, std::string_view k) { return entry.first < k; });
  // The search stops at the first key not below the one asked: "Story9" lands on "Thanks0", and
  // the equality test turns that into -1.
  return (it != sorted.end() && it->first == key) ? it->second : -1;
}

std::string_view slotKey(int slot) {
  if (slot < 0 || slot >= kSlotCount) return {};
  return slotKeys().keys[static_cast<size_t>(slot)];
}

}  // namespace kaiwa::game::data_format
