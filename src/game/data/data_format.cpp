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
    }
    for (size_t t = 0; t < kTextTunables.size(); ++t)
      keys[static_cast<size_t>(kSlotText) + t] = std::string(kTextTunables[t].key);
    for (size_t t = 0; t < kNumberTunables.size(); ++t)
      keys[static_cast<size_t>(kSlotNumber) + t] = std::string(kNumberTunables[t].key);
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
  return (it != sorted.end() && it->first == key) ? it->second : -1;
}

std::string_view slotKey(int slot) {
  if (slot < 0 || slot >= kSlotCount) return {};
  return slotKeys().keys[static_cast<size_t>(slot)];
}

int elementRow(std::string_view key) {
  constexpr std::string_view kPrefix = "element";
  if (key.size() <= kPrefix.size() || key.size() > kPrefix.size() + 3) return -1;
  if (key.substr(0, kPrefix.size()) != kPrefix) return -1;
  std::string_view digits = key.substr(kPrefix.size());
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int row = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    row = row * 10 + (c - '0');
  }
  return row < kRows ? row : -1;
}

int columnOf(std::string_view key) {
  switch (key.size()) {
    case 3:
      return key == "MES" ? DataCode::COLUMN_MES : key == "SEL" ? DataCode::COLUMN_SEL : -1;
    case 4:
      return key == "SIDE" ? DataCode::COLUMN_SIDE : key == "FACE" ? DataCode::COLUMN_FACE : -1;
    case 5:
      return key == "INDEX" ? DataCode::COLUMN_INDEX : -1;
    default:
      return -1;
  }
}

}  // namespace kaiwa::game::data_format
