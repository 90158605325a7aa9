#pragma once
// The member names of the data file and where each one lands in DataCode, shared by the loader
// and the checker so that the two can never disagree about the format.
//
// Top level: "Story0".."Story7" (objects of rows), "Title0".."Title7", eight text tunables and
// eleven number tunables (numbers written as strings); optional: "Contact0".."Contact7" and
// "Thanks0".."Thanks7". A stage object holds "element0" .. "element255", each an object with
// the string members "INDEX", "SIDE", "FACE", "MES", "SEL" and, optional, "HINT".

#include <array>
#include <cstdint>
#include <string_view>

#include "game/data/data_tables.h"
#include "game/data/text_caps.h"

namespace kaiwa::game::data_format {

constexpr int kStages = DataCode::STAGE_MAX;
constexpr int kRows = DataCode::STORY_MAX;
constexpr int kColumns = DataCode::STORY_TABLE_ROW;

inline constexpr std::array<std::string_view, kColumns> kColumnKeys = {"INDEX", "SIDE", "FACE",
                                                                       "MES", "SEL"};

struct TextTunable {
  std::string_view key;
  DataCode::Text DataCode::*member;
  TextCap cap = kOtherTextCap;
};

enum class NumberKind { Integer, Decimal };

struct NumberTunable {
  std::string_view key;
  NumberKind kind;
  int32_t DataCode::*integer;  // set for Integer
  float DataCode::*decimal;    // set for Decimal
};

// In the order they are stored.
inline constexpr std::array<TextTunable, 8> kTextTunables = {{
    {"ios_store_url", &DataCode::IOS_STORE_URL, kLinkCap},
    {"android_store_url", &DataCode::ANDROID_STORE_URL, kLinkCap},
    {"ios_review_url", &DataCode::IOS_REVIEW_URL, kLinkCap},
    {"android_review_url", &DataCode::ANDROID_REVIEW_URL, kLinkCap},
    {"local_push_short", &DataCode::LOCAL_PUSH_SHORT, kNotificationCap},
    {"local_push_midium", &DataCode::LOCAL_PUSH_MIDIUM, kNotificationCap},
    {"local_push_long", &DataCode::LOCAL_PUSH_LONG, kNotificationCap},
    {"social_message", &DataCode::SOCIAL_MESSAGE, kShareCap},
}};

inline constexpr std::array<NumberTunable, 11> kNumberTunables = {{
    {"android_trap_center_count", NumberKind::Integer, &DataCode::TRAP_CENTER_COUNT, nullptr},
    {"android_trap_center_count_rand", NumberKind::Integer, &DataCode::TRAP_CENTER_COUNT_RAND,
     nullptr},
    {"android_trap_reflesh_count", NumberKind::Integer, &DataCode::TRAP_REFLESH_COUNT, nullptr},
    {"android_tarp_time", NumberKind::Decimal, nullptr, &DataCode::TRAP_TIME},
    {"android_interstitial_count", NumberKind::Integer, &DataCode::INTERSTITIAL_COUNT, nullptr},
    {"android_review_to_hint", NumberKind::Integer, &DataCode::REVIEW_TO_HINT, nullptr},
    {"android_review_to_hint_count", NumberKind::Integer, &DataCode::REVIEW_TO_HINT_COUNT, nullptr},
    {"android_osusume", NumberKind::Integer, &DataCode::OSUSUME, nullptr},
    {"android_ignore_banner", NumberKind::Integer, &DataCode::IGNORE_BANNER, nullptr},
    {"android_interstitial_count_from_tapjoy", NumberKind::Integer,
     &DataCode::INTERSTITIAL_COUNT_FROM_TAPJOY, nullptr},
    {"android_rectangle_from_adgen", NumberKind::Integer, &DataCode::RECTANGLE_FROM_ADGEN, nullptr},
}};

// Slots of the top-level members the loader reads, in the order it stores them.
constexpr int kSlotStory = 0;
constexpr int kSlotTitle = kSlotStory + kStages;
constexpr int kSlotText = kSlotTitle + kStages;
constexpr int kSlotNumber = kSlotText + static_cast<int>(kTextTunables.size());
constexpr int kSlotRequired = kSlotNumber + static_cast<int>(kNumberTunables.size());
// Optional members: a file without them loads as before, and one of the wrong kind is left
// out (the checker reports it) rather than failing the load over a decoration.
constexpr int kSlotContact = kSlotRequired;
constexpr int kSlotThanks = kSlotContact + kStages;
constexpr int kSlotCount = kSlotThanks + kStages;

// The optional member of a row.
inline constexpr std::string_view kHintKey = "HINT";

// The slot of a top-level key, or -1 for a member the loader ignores.
int topLevelSlot(std::string_view key);
// The key of a slot ("Story3", "Title0", "android_osusume").
std::string_view slotKey(int slot);
// The row of "element0" .. "element255", or -1 (other members, "element256", "element07").
// Inline: the loader calls these once per member of the whole file.
inline int elementRow(std::string_view key) {
  constexpr std::string_view kPrefix = "element";
  if (key.size() <= kPrefix.size() || key.size() > kPrefix.size() + 3) return -1;
  if (key.substr(0, kPrefix.size()) != kPrefix) return -1;
  const std::string_view digits = key.substr(kPrefix.size());
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int row = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    row = row * 10 + (c - '0');
  }
  return row < kRows ? row : -1;
}

// The column of "INDEX" .. "SEL", or -1.
inline int columnOf(std::string_view key) {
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
