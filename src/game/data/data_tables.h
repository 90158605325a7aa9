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
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log/log.h"

namespace kaiwa::game {

// One stage's story table: 1280 entries (256 rows of 5), each a text or no text. The texts
// share one buffer that holds nothing else, so a table costs its texts and 8 bytes an entry.
// The loader fills a table through a Filler, which gathers the texts as it reads them and hands
// the table its new buffer at the end; that is most of what keeps the whole load of the data
// file near the cost of its JSON parse. A view read from the table stays valid until the table
// is next written. Tables are neither copied nor moved: DataCode holds them in place.
class StoryTable {
 public:
  static constexpr size_t kSize = 1280;
  // All texts of a table together, in bytes: offsets are 32-bit. The loader's caps keep a table
  // under a few megabytes; set() refuses to go past this with std::length_error.
  static constexpr size_t kMaxText = uint32_t{0xFFFFFFFE};
  using Entry = std::optional<std::string_view>;

  // A text inside a larger buffer; a null data pointer stands for no text. Plain (no default
  // values), so that an array of them costs nothing to create.
  struct Piece {
    const char* data;
    uint32_t size;
  };
  class Filler;

  StoryTable() = default;
  StoryTable(const StoryTable&) = delete;
  StoryTable& operator=(const StoryTable&) = delete;

  size_t size() const { return kSize; }
  Entry operator[](size_t index) const {
    const Slot slot = slots_[index];
    if (slot.length == kNoText) return std::nullopt;
    return std::string_view(text_.get() + slot.offset, slot.length);
  }

  void set(size_t index, std::string_view text);
  void set(size_t index, Entry text) {
    if (text)
      set(index, *text);
    else
      setNoText(index);
  }
  void set(size_t index, const char* text) { set(index, std::string_view(text)); }
  void set(size_t index, const std::string& text) { set(index, std::string_view(text)); }
  void setNoText(size_t index);

 private:
  static constexpr uint32_t kNoText = 0xFFFFFFFF;
  struct Slot {
    uint32_t offset = 0;
    uint32_t length = kNoText;
  };

  // An overwritten text stays in the buffer until enough of it is dead to be worth a copy.
  void release(size_t length);

  std::array<Slot, kSize> slots_{};
  std::unique_ptr<char[]> text_;
  size_t size_ = 0;  // bytes of text_ in use, dead ones included
  size_t capacity_ = 0;
  size_t dead_ = 0;
};

// Writes a table's entries afresh from entry 0 on, in entry order, into a buffer of its own;
// the table changes only in finish(), which gives it the entries added and keeps its texts for
// the entries after them. A filler that is never finished leaves the table as it was. One
// filler serves any number of tables in turn (its room for the entries is reused).
class StoryTable::Filler {
 public:
  // Bytes add() may read past the end of a text of up to this many bytes: a short text is
  // copied as one block of this size.
  static constexpr size_t kBlock = 16;

  Filler() = default;
  Filler(const Filler&) = delete;
  Filler& operator=(const Filler&) = delete;

  // Starts a new fill with room for about `bytes` of text (more is found when needed).
  void begin(size_t bytes);
  size_t count() const { return count_; }
  // Bytes of text added so far.
  size_t textSize() const { return size_; }

  // Adds the next `count` entries. The kBlock bytes from each piece's data must be readable
  // even when the piece is shorter, as in a parser's buffer that keeps padding after its last
  // string. At most kSize entries may be added in all.
  void addPadded(const Piece* pieces, size_t count) {
    // Kept in locals: the copies write through char pointers, which could alias the members.
    char* text = text_.get();
    size_t size = size_;
    size_t capacity = capacity_;
    Slot* slot = slots_ + count_;
    for (size_t i = 0; i < count; ++i, ++slot) {
      const Piece piece = pieces[i];
      if (!piece.data) {
        *slot = Slot{};
        continue;
      }
      if (capacity - size < piece.size + kBlock) {
        size_ = size;
        grow(piece.size);
        text = text_.get();
        capacity = capacity_;
      }
      if (piece.size <= kBlock)
        std::memcpy(text + size, piece.data, kBlock);
      else
        std::memcpy(text + size, piece.data, piece.size);
      *slot = {static_cast<uint32_t>(size), piece.size};
      size += piece.size;
    }
    size_ = size;
    count_ += count;
  }
  // Adds the next entry, a text with nothing readable past its end, or no text when `data` is
  // null.
  void add(const char* data, uint32_t length);
  // Entries 0 .. count()-1 of `table` become the ones added; the others keep their texts.
  void finish(StoryTable& table);

 private:
  using Slot = StoryTable::Slot;

  // Room for a text of `length` bytes and a block after it.
  void grow(size_t length);

  Slot slots_[kSize];  // [0, count_) are the entries added
  size_t count_ = 0;
  std::unique_ptr<char[]> text_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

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

  // Titles and text tunables: few, so each is a string of its own.
  using Text = std::optional<std::string>;
  using StoryTable = kaiwa::game::StoryTable;
  using StoryText = StoryTable::Entry;

  DataCode() = default;
  // Where the getters report texts that are not integers; may be null (then nothing is said).
  explicit DataCode(kaiwa::Log* log) : log_(log) {}
  DataCode(const DataCode&) = delete;
  DataCode& operator=(const DataCode&) = delete;

  void setLog(kaiwa::Log* log) { log_ = log; }

  // A stage outside 0 .. STAGE_MAX-1 gives 0 or no text and touches no table. An index outside
  // 0 .. STORY_MAX-1 (a caller's fault) gives the same and writes a log line. The two text
  // getters return views into the table, valid until the next load.
  int32_t getDataStory_INDEX(int32_t stage, int32_t index) const;
  int32_t getDataStory_SIDE(int32_t stage, int32_t index) const;
  int32_t getDataStory_FACE(int32_t stage, int32_t index) const;
  StoryText getDataStory_MES(int32_t stage, int32_t index) const;
  StoryText getDataStory_SELECTS(int32_t stage, int32_t index) const;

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
  // Optional per stage: the name of whom the player talks to (the play header) and the thanks
  // line of the ending. No text: the template's own words stand.
  std::array<Text, STAGE_MAX> DATA_CONTACTS;
  std::array<Text, STAGE_MAX> DATA_THANKS;
  // Optional per question row: the author's hint, shown instead of naming a wrong candidate.
  // Only rows that have one are held.
  std::array<std::map<int32_t, std::string>, STAGE_MAX> DATA_HINTS;

  // The author's hint of a row, or no text.
  std::optional<std::string_view> getDataStory_HINT(int32_t stage, int32_t index) const;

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
  // The entry of column `column` of row `index`; no text when stage or index is out of range
  // (`in_range` tells the two apart).
  StoryText entry(int32_t stage, int32_t index, int32_t column, const char* getter,
                  bool& in_range) const;
  int32_t readInt(int32_t stage, int32_t index, int32_t column, const char* getter) const;
  void log(const std::string& line) const;

  kaiwa::Log* log_ = nullptr;
};

}  // namespace kaiwa::game
