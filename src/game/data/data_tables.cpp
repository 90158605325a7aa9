#include "game/data/data_tables.h"

#include "game/data/number_parse.h"

namespace kaiwa::game {

namespace {

constexpr DataCode::StoryTable DataCode::*kStoryTables[DataCode::STAGE_MAX] = {
    &DataCode::DATA_STORY_TABLE0, &DataCode::DATA_STORY_TABLE1, &DataCode::DATA_STORY_TABLE2,
    &DataCode::DATA_STORY_TABLE3, &DataCode::DATA_STORY_TABLE4, &DataCode::DATA_STORY_TABLE5,
    &DataCode::DATA_STORY_TABLE6, &DataCode::DATA_STORY_TABLE7,
};

const DataCode::Text kNoText;

// Enough of a bad entry to recognise it in the log without flooding it.
std::string quoteForLog(const std::string& text) {
  constexpr size_t kMax = 40;
  size_t cut = text.size();
  if (cut > kMax) {
    cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string s;
  s.reserve(cut + 5);
  s.append(1, '"').append(text, 0, cut).append(cut < text.size() ? "...\"" : "\"");
  return s;
}

std::string callText(const char* getter, int32_t stage, int32_t index) {
  return std::string(getter) + "(" + std::to_string(stage) + ", " + std::to_string(index) + ")";
}

}  // namespace

DataCode::StoryTable* DataCode::storyTable(int32_t stage) {
  if (stage < 0 || stage >= STAGE_MAX) return nullptr;
  return &(this->*kStoryTables[stage]);
}

const DataCode::StoryTable* DataCode::storyTable(int32_t stage) const {
  if (stage < 0 || stage >= STAGE_MAX) return nullptr;
  return &(this->*kStoryTables[stage]);
}

const DataCode::Text* DataCode::entry(int32_t stage, int32_t index, int32_t column,
                                      const char* getter) const {
  const StoryTable* table = storyTable(stage);
  if (!table) return nullptr;
  if (index < 0 || index >= STORY_MAX) {
    log("DataCode: " + callText(getter, stage, index) + ": row out of range 0.." +
        std::to_string(STORY_MAX - 1));
    return nullptr;
  }
  return &(*table)[static_cast<size_t>(index * STORY_TABLE_ROW + column)];
}

int32_t DataCode::readInt(int32_t stage, int32_t index, int32_t column, const char* getter) const {
  const Text* text = entry(stage, index, column, getter);
  if (!text) return 0;
  if (*text) {
    if (std::optional<int32_t> value = parseInt32(**text)) return *value;
    log("DataCode: " + callText(getter, stage, index) + ": " + quoteForLog(**text) +
        " is not an integer; using 0");
  } else {
    log("DataCode: " + callText(getter, stage, index) + ": no text; using 0");
  }
  return 0;
}

const DataCode::Text& DataCode::readText(int32_t stage, int32_t index, int32_t column,
                                         const char* getter) const {
  const Text* text = entry(stage, index, column, getter);
  return text ? *text : kNoText;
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

const DataCode::Text& DataCode::getDataStory_MES(int32_t stage, int32_t index) const {
  return readText(stage, index, COLUMN_MES, "getDataStory_MES");
}

const DataCode::Text& DataCode::getDataStory_SELECTS(int32_t stage, int32_t index) const {
  return readText(stage, index, COLUMN_SEL, "getDataStory_SELECTS");
}

void DataCode::log(const std::string& line) const {
  if (log_) log_->write(line);
}

}  // namespace kaiwa::game
