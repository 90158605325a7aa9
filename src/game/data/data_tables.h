#pragma once
// The game's content store: the story tables of the eight stages, their titles and the
// tunables (links, notification texts, share message, advertising pacing). The data file
// loader fills it once at start; everything else only reads it. Nothing here is saved.
//
// Every entry of a story table is text, numbers included, and may hold no text at all
// (std::nullopt, distinct from the empty text): that is the state before the load, and what a
// JSON null loads as. The integer getters parse on every read. A text that is not an integer
// must not stop the game, so those getters give 0 and write one log line instead.
//
// A plain class, one per world; the scene component that carries it is a thin wrapper.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/log/log.h"

namespace kaiwa::game {

class DataCode {
 public:
  static constexpr int32_t STAGE_MAX = 8;
  static constexpr int32_t STORY_MAX = 256;
  static constexpr int32_t STORY_TABLE_ROW = 5;
  static constexpr int32_t STORY_TABLE_SIZE = STORY_MAX * STORY_TABLE_ROW;

  // Column offsets inside a row of STORY_TABLE_ROW entries.
  static constexpr int32_t COLUMN_INDEX = 0;
  static constexpr int32_t COLUMN_SIDE = 1;
  static constexpr int32_t COLUMN_FACE = 2;
  static constexpr int32_t COLUMN_MES = 3;
  static constexpr int32_t COLUMN_SEL = 4;

  using Text = std::optional<std::string>;
  using StoryTable = std::array<Text, STORY_TABLE_SIZE>;

  DataCode() = default;
  // Where the getters report texts that are not integers; may be null (then nothing is said).
  explicit DataCode(kaiwa::Log* log) : log_(log) {}
  DataCode(const DataCode&) = delete;
  DataCode& operator=(const DataCode&) = delete;

  void setLog(kaiwa::Log* log) { log_ = log; }

  // A stage outside 0 .. STAGE_MAX-1 gives 0 or no text and touches no table. An index outside
  // 0 .. STORY_MAX-1 (a caller's fault) gives the same and writes a log line.
  int32_t getDataStory_INDEX(int32_t stage, int32_t index) const;
  int32_t getDataStory_SIDE(int32_t stage, int32_t index) const;
  int32_t getDataStory_FACE(int32_t stage, int32_t index) const;
  const Text& getDataStory_MES(int32_t stage, int32_t index) const;
  const Text& getDataStory_SELECTS(int32_t stage, int32_t index) const;

  // DATA_STORY_TABLE0 .. DATA_STORY_TABLE7 by stage number; null outside 0 .. STAGE_MAX-1.
  StoryTable* storyTable(int32_t stage);
  const StoryTable* storyTable(int32_t stage) const;

  StoryTable DATA_STORY_TABLE0;
  StoryTable DATA_STORY_TABLE1;
  StoryTable DATA_STORY_TABLE2;
  StoryTable DATA_STORY_TABLE3;
  StoryTable DATA_STORY_TABLE4;
  StoryTable DATA_STORY_TABLE5;
  StoryTable DATA_STORY_TABLE6;
  StoryTable DATA_STORY_TABLE7;

  std::array<Text, STAGE_MAX> DATA_TITLES;

  // Placeholders until the load: the iOS pair shares one portal page, the Android pair another.
  Text IOS_STORE_URL{"https://www.example.com/"};
  Text ANDROID_STORE_URL{"https://www.example.org/"};
  Text IOS_REVIEW_URL{"https://www.example.com/"};
  Text ANDROID_REVIEW_URL{"https://www.example.org/"};
  Text LOCAL_PUSH_SHORT{""};
  Text LOCAL_PUSH_MIDIUM{""};
  Text LOCAL_PUSH_LONG{""};
  Text SOCIAL_MESSAGE{""};

  int32_t TRAP_CENTER_COUNT = 5;
  int32_t TRAP_CENTER_COUNT_RAND = 1;
  int32_t TRAP_REFLESH_COUNT = 2;
  float TRAP_TIME = 0.5f;
  int32_t INTERSTITIAL_COUNT = 10;
  int32_t REVIEW_TO_HINT = 1;
  int32_t REVIEW_TO_HINT_COUNT = 1;
  int32_t OSUSUME = 1;
  int32_t IGNORE_BANNER = 0;
  int32_t RECTANGLE_FROM_ADGEN = 0;
  int32_t INTERSTITIAL_COUNT_FROM_TAPJOY = 9999;

 private:
  // The entry of column `column` of row `index`, or null when stage or index is out of range.
  const Text* entry(int32_t stage, int32_t index, int32_t column, const char* getter) const;
  int32_t readInt(int32_t stage, int32_t index, int32_t column, const char* getter) const;
  const Text& readText(int32_t stage, int32_t index, int32_t column, const char* getter) const;
  void log(const std::string& line) const;

  kaiwa::Log* log_ = nullptr;
};

}  // namespace kaiwa::game
