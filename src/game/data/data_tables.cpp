/*
 * Stores story texts in one byte buffer per table and reads them back by stage, row and column.
 * Writes come one at a time through set() and setNoText(), which append and leave dead bytes that
 * release() compacts away, or in bulk through a Filler, whose finish() replaces buffer and slots
 * together. Reads go from a getter through entry() to storyTable() and the slot, with readInt()
 * parsing for the integer columns. Each slot with text owns its own bytes, so the lengths of those
 * slots add up to size_ less dead_; compaction relies on that sum.
 */
#include "game/data/data_tables.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/text/utf8.h"
#include "game/data/number_parse.h"

namespace kaiwa::game {

namespace {

constexpr DataCode::StoryTable DataCode::*kStoryTables[DataCode::STAGE_MAX] = {
    &DataCode::DATA_STORY_TABLE0, &DataCode::DATA_STORY_TABLE1, &DataCode::DATA_STORY_TABLE2,
    &DataCode::DATA_STORY_TABLE3, &DataCode::DATA_STORY_TABLE4, &DataCode::DATA_STORY_TABLE5,
    &DataCode::DATA_STORY_TABLE6, &DataCode::DATA_STORY_TABLE7,
};

// Gives the call as text for log lines, such as "getDataStory_MES(2, 300)".
std::string callText(const char* getter, int32_t stage, int32_t index) {
  return std::string(getter) + "(" + std::to_string(stage) + ", " + std::to_string(index) + ")";
}

[[noreturn]] void tooMuchText() {
  throw std::length_error("a story table cannot hold more than " +
                          std::to_string(StoryTable::kMaxText) + " bytes of text");
}

// A buffer of at least `needed` bytes holding the first `used` of `text`; the capacity at least
// doubles, so that texts appended one by one cost linear time.
std::unique_ptr<char[]> grownBuffer(const std::unique_ptr<char[]>& text, size_t used,
                                    size_t& capacity, size_t needed) {
  constexpr size_t kMost = StoryTable::kMaxText + StoryTable::Filler::kBlock;
  // Doubling stops at kMost, but `needed` wins over it: with capacity 256 and 300 needed the
  // result is 512, with 900 needed it is 900.
  capacity = std::max({needed, std::min(2 * capacity, kMost), size_t{256}});
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (used) std::memcpy(grown.get(), text.get(), used);
  return grown;
}

}  // namespace

void StoryTable::set(size_t index, std::string_view text) {
  Slot& slot = slots_[index];
  const uint32_t old_length = slot.length;
  // size_ stays within kMaxText, so the subtraction cannot wrap as a sum could. The limit also
  // keeps every stored length below kNoText.
  if (text.size() > kMaxText - size_) tooMuchText();
  // Appended before the old text is released: `text` may lie in this table's own buffer,
  // which both a growth and a release rebuild.
  if (capacity_ - size_ < text.size()) {
    std::unique_ptr<char[]> grown = grownBuffer(text_, size_, capacity_, size_ + text.size());
    if (!text.empty()) std::memcpy(grown.get() + size_, text.data(), text.size());
    text_ = std::move(grown);
  } else if (!text.empty()) {
    std::memmove(text_.get() + size_, text.data(), text.size());
  }
  slot = {static_cast<uint32_t>(size_), static_cast<uint32_t>(text.size())};
  size_ += text.size();
  // The slot must already point at the new text here: release() copies whatever the slots name
  // into a buffer sized without the old text.
  if (old_length != kNoText) release(old_length);
}

void StoryTable::setNoText(size_t index) {
  Slot& slot = slots_[index];
  const uint32_t old_length = slot.length;
  // The stale offset does no harm, since readers and compaction test the length first.
  slot.length = kNoText;
  if (old_length != kNoText) release(old_length);
}

void StoryTable::release(size_t length) {
  dead_ += length;
  // Compacts only when more than 4096 bytes and more than half of the buffer are dead: with size_
  // 10000, dead_ 5000 returns and 5001 leaves 4999 live bytes to copy.
  if (dead_ <= 4096 || dead_ <= size_ / 2) return;
  const size_t live_size = size_ - dead_;
  auto live = std::make_unique_for_overwrite<char[]>(std::max(live_size, size_t{1}));
  size_t at = 0;
  for (Slot& slot : slots_) {
    if (slot.length == kNoText) continue;
    std::memcpy(live.get() + at, text_.get() + slot.offset, slot.length);
    slot.offset = static_cast<uint32_t>(at);
    at += slot.length;
  }
  text_ = std::move(live);
  size_ = at;
  capacity_ = std::max(live_size, size_t{1});
  dead_ = 0;
}

void StoryTable::Filler::begin(size_t bytes) {
  count_ = 0;
  size_ = 0;
  if (!text_ || capacity_ < bytes + kBlock) {
    // Zeroed so that grownBuffer() sizes for this fill instead of doubling the old capacity: 1000
    // bytes asked gives 1016.
    capacity_ = 0;
    text_ = grownBuffer(text_, 0, capacity_, bytes + kBlock);
  }
}

void StoryTable::Filler::grow(size_t length) {
  if (length > kMaxText - size_) tooMuchText();
  // The extra block lets addPadded() write a full kBlock for a short text at the very end.
  text_ = grownBuffer(text_, size_, capacity_, size_ + length + kBlock);
}

void StoryTable::Filler::add(const char* data, uint32_t length) {
  Slot& slot = slots_[count_++];
  if (!data) {
    // A default slot means no text and also clears what an earlier fill left here; a non-null
    // pointer with length 0 is stored as an empty text instead.
    slot = Slot{};
    return;
  }
  if (capacity_ - size_ < length + kBlock) grow(length);
  if (length) std::memcpy(text_.get() + size_, data, length);
  slot = {static_cast<uint32_t>(size_), length};
  size_ += length;
}

void StoryTable::Filler::finish(StoryTable& table) {
  // Everything that may fail comes first, so that the table is changed whole or not at all.
  size_t kept = 0;
  for (size_t i = count_; i < kSize; ++i)
    if (table.slots_[i].length != kNoText) kept += table.slots_[i].length;
  // Reserves room for all kept texts at once, so the loop below has nothing left to allocate.
  if (capacity_ - size_ < kept + kBlock) grow(kept);
  for (size_t i = count_; i < kSize; ++i) {
    Slot& slot = slots_[i];
    // Brings over the old offset, which finds the text in the table's buffer before it is
    // rewritten for the new one.
    slot = table.slots_[i];
    if (slot.length == kNoText) continue;
    if (slot.length) std::memcpy(text_.get() + size_, table.text_.get() + slot.offset, slot.length);
    slot.offset = static_cast<uint32_t>(size_);
    size_ += slot.length;
  }
  std::memcpy(table.slots_.data(), slots_, sizeof slots_);
  table.text_ = std::move(text_);
  table.size_ = size_;
  table.capacity_ = capacity_;
  // Only live texts were gathered, so the new buffer starts without dead bytes.
  table.dead_ = 0;
  count_ = 0;
  size_ = 0;
  // The buffer has gone to the table; zero capacity makes the next begin() or add() allocate
  // another.
  capacity_ = 0;
}

DataCode::StoryTable* DataCode::storyTable(int32_t stage) {
  if (stage < 0 || stage >= STAGE_MAX) return nullptr;
  return &(this->*kStoryTables[stage]);
}

const DataCode::StoryTable* DataCode::storyTable(int32_t stage) const {
  if (stage < 0 || stage >= STAGE_MAX) return nullptr;
  return &(this->*kStoryTables[stage]);
}

DataCode::StoryText DataCode::entry(int32_t stage, int32_t index, int32_t column,
                                    const char* getter, bool& in_range) const {
  in_range = false;
  const StoryTable* table = storyTable(stage);
  if (!table) return std::nullopt;
  if (index < 0 || index >= STORY_MAX) {
    log("DataCode: " + callText(getter, stage, index) + ": row out of range 0.." +
        std::to_string(STORY_MAX - 1));
    return std::nullopt;
  }
  in_range = true;
  // Row 2, column 3 is entry 13; the last row's last column is 255 * 5 + 4 = 1279.
  return (*table)[static_cast<size_t>(index * STORY_TABLE_ROW + column)];
}

int32_t DataCode::readInt(int32_t stage, int32_t index, int32_t column, const char* getter) const {
  bool in_range = false;
  const StoryText text = entry(stage, index, column, getter, in_range);
  // No log line here: entry() has already reported a bad row, and a bad stage stays silent.
  if (!in_range) return 0;
  if (text) {
    if (std::optional<int32_t> value = parseInt32(*text)) return *value;
    log("DataCode: " + callText(getter, stage, index) + ": " + kaiwa::quotedExcerpt(*text) +
        " is not an integer; using 0");
  } else {
    log("DataCode: " + callText(getter, stage, index) + ": no text; using 0");
  }
  return 0;
}

int32_t DataCode::getDataStory_INDEX(int32_t stage, int32_t index) const {
  return readInt(stage, index, COLUMN_INDEX, "getDataStory_INDEX");
}

int32_t DataCode::getDataStory_SIDE(int32_t stage, int32_t index) const {
  return readInt(stage, index, COLUMN_SIDE, "getDataStory_SIDE");
}

int32_t DataCode::getDataStory_FACE(int32_t stage, int32_t index) const {
  return readInt(stage, index, COLUMN_FACE, "getDataStory_FACE");
}

DataCode::StoryText DataCode::getDataStory_MES(int32_t stage, int32_t index) const {
  bool in_range = false;
  return entry(stage, index, COLUMN_MES, "getDataStory_MES", in_range);
}

DataCode::StoryText DataCode::getDataStory_SELECTS(int32_t stage, int32_t index) const {
  bool in_range = false;
  return entry(stage, index, COLUMN_SEL, "getDataStory_SELECTS", in_range);
}

void DataCode::log(const std::string& line) const {
  if (log_) log_->write(line);
}

std::optional<std::string_view> DataCode::getDataStory_HINT(int32_t stage, int32_t index) const {
  if (stage < 0 || stage >= STAGE_MAX) return std::nullopt;
  const auto& hints = DATA_HINTS[static_cast<size_t>(stage)];
  auto it = hints.find(index);
  // The row is not range-checked or logged: one outside the table is simply not found. A returned
  // view points into the map's own string and lasts only while that hint is unchanged.
  if (it == hints.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace kaiwa::game
