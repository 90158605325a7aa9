#include "game/data/data_tables.h"

#include <algorithm>

#include "engine/text/utf8.h"
#include "game/data/number_parse.h"

namespace kaiwa::game {

namespace {

constexpr DataCode::StoryTable DataCode::*kStoryTables[DataCode::STAGE_MAX] = {
    &DataCode::DATA_STORY_TABLE0, &DataCode::DATA_STORY_TABLE1, &DataCode::DATA_STORY_TABLE2,
    &DataCode::DATA_STORY_TABLE3, &DataCode::DATA_STORY_TABLE4, &DataCode::DATA_STORY_TABLE5,
    &DataCode::DATA_STORY_TABLE6, &DataCode::DATA_STORY_TABLE7,
};

std::string callText(const char* getter, int32_t stage, int32_t index) {
  return std::string(getter) + "(" + std::to_string(stage) + ", " + std::to_string(index) + ")";
}

}  // namespace

void StoryTable::set(size_t index, std::string_view text) {
  Slot& slot = slots_[index];
  const size_t old_length = slot.length;
  // Appended before the old text is released: `text` may lie in this table's own buffer,
  // which a release can rebuild.
  slot.offset = text_.size();
  slot.length = text.size();
  text_.append(text);
  if (old_length != kNoText) release(old_length);
}

void StoryTable::setNoText(size_t index) {
  Slot& slot = slots_[index];
  const size_t old_length = slot.length;
  slot.length = kNoText;
  if (old_length != kNoText) release(old_length);
}

void StoryTable::release(size_t length) {
  dead_ += length;
  if (dead_ <= 4096 || dead_ <= text_.size() / 2) return;
  std::string live;
  live.reserve(text_.size() - dead_);
  for (Slot& slot : slots_) {
    if (slot.length == kNoText) continue;
    const size_t offset = live.size();
    live.append(text_, slot.offset, slot.length);
    slot.offset = offset;
  }
  text_ = std::move(live);
  dead_ = 0;
}

void StoryTable::assign(std::string_view source, const Piece* pieces, size_t count) {
  count = std::min(count, kSize);
  size_t kept = 0;
  for (size_t i = count; i < kSize; ++i)
    if (slots_[i].length != kNoText) kept += slots_[i].length;
  std::string text;
  text.reserve(source.size() + kept);
  text.append(source);
  // Compared as addresses: a piece need not point into the source at all.
  const auto begin = reinterpret_cast<uintptr_t>(source.data());
  for (size_t i = 0; i < count; ++i) {
    const Piece& piece = pieces[i];
    Slot& slot = slots_[i];
    const uintptr_t at = reinterpret_cast<uintptr_t>(piece.data) - begin;
    if (!piece.data) {
      slot.length = kNoText;
    } else if (at <= source.size() && piece.size <= source.size() - at) {
      slot.offset = static_cast<size_t>(at);
      slot.length = piece.size;
    } else {
      slot.offset = text.size();
      slot.length = piece.size;
      text.append(piece.data, piece.size);
    }
  }
  for (size_t i = count; i < kSize; ++i) {
    Slot& slot = slots_[i];
    if (slot.length == kNoText) continue;
    const size_t offset = text.size();
    text.append(text_, slot.offset, slot.length);
    slot.offset = offset;
  }
  text_ = std::move(text);
  dead_ = 0;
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
  return (*table)[static_cast<size_t>(index * STORY_TABLE_ROW + column)];
}

int32_t DataCode::readInt(int32_t stage, int32_t index, int32_t column, const char* getter) const {
  bool in_range = false;
  const StoryText text = entry(stage, index, column, getter, in_range);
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
  if (it == hints.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace kaiwa::game
