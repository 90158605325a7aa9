#include "game/data/data_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/data_format.h"
#include "game/data/data_json.h"
#include "game/data/data_text.h"
#include "game/data/dom_tape.h"
#include "game/data/number_parse.h"
#include "game/data/text_caps.h"

namespace kaiwa::game {

namespace {

namespace df = data_format;
using simdjson::dom::element;
using Kind = simdjson::dom::element_type;

std::string inQuotes(std::string_view key) {
  std::string s;
  s.reserve(key.size() + 2);
  s.append(1, '"').append(key).append(1, '"');
  return s;
}

std::string rowName(int row) {
  return "element" + std::to_string(row);
}

// A string or null into a title or text tunable; false for any other kind.
bool storeText(const DomTape& tape, size_t value, DataCode::Text& slot) {
  if (tape.isString(value)) {
    const std::string_view s = tape.string(value);
    if (slot)
      slot->assign(s.data(), s.size());
    else
      slot.emplace(s);
    return true;
  }
  if (!tape.isNull(value)) return false;
  slot.reset();
  return true;
}

// How reading one row went. The hot path only notes what failed; the message is made by the
// caller, off that path.
struct RowOutcome {
  enum class Status { Read, NotObject, MissingColumn, WrongKind };
  Status status = Status::Read;
  int column = 0;
  Kind kind = Kind::NULL_VALUE;
};

// A text of a row as read from the parser's buffer.
using Cell = StoryTable::Piece;
using Cells = Cell[df::kColumns];

// The rows' optional "HINT" texts, with their rows, as they are met.
using Hints = std::vector<std::pair<int32_t, std::string_view>>;

// Room reused from stage to stage.
struct StageScratch {
  StoryTable::Filler filler;
  Hints hints;
  size_t last_text = 0;  // bytes of text the stage before took: stages are alike in size
};

// A string or null; false for any other kind.
inline bool readCell(const DomTape& tape, size_t value, Cell& cell) {
  if (tape.isString(value)) [[likely]] {
    cell = {tape.chars(value), tape.length(value)};
    return true;
  }
  if (!tape.isNull(value)) return false;
  cell = {nullptr, 0};
  return true;
}

// The first four bytes of a text as one word, in the machine's byte order.
inline uint32_t firstWord(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

constexpr uint32_t wordOf(char a, char b, char c, char d) {
  const auto u = [](char x) { return static_cast<uint32_t>(static_cast<unsigned char>(x)); };
  if constexpr (std::endian::native == std::endian::little)
    return u(a) | u(b) << 8 | u(c) << 16 | u(d) << 24;
  else
    return u(a) << 24 | u(b) << 16 | u(c) << 8 | u(d);
}

// The row of an "element0" .. "element255" key, or -1; as data_format::elementRow, with the
// prefix compared in two words since it runs for every row of the file.
inline int elementRow(const char* key, size_t length) {
  if (length < 8 || length > 10) return -1;  // "element" and one to three digits
  constexpr uint32_t kEnt = wordOf('e', 'n', 't', '\0');
  constexpr uint32_t kEntMask = wordOf('\xFF', '\xFF', '\xFF', '\0');
  if (firstWord(key) != wordOf('e', 'l', 'e', 'm') || (firstWord(key + 4) & kEntMask) != kEnt)
    return -1;
  const char* digits = key + 7;
  const size_t count = length - 7;
  if (count > 1 && digits[0] == '0') return -1;
  int row = 0;
  for (size_t d = 0; d < count; ++d) {
    const auto digit = static_cast<unsigned>(digits[d] - '0');
    if (digit > 9) return -1;
    row = row * 10 + static_cast<int>(digit);
  }
  return row < df::kRows ? row : -1;
}

// What DomTape::head gives for a key of `length` bytes that begin with `word`.
constexpr uint64_t headOf(uint32_t length, uint32_t word) {
  if constexpr (std::endian::native == std::endian::little)
    return length | uint64_t{word} << 32;
  else
    return uint64_t{length} << 32 | word;
}

// The key "element<row>" as DomTape::head gives it, and its bytes from the fifth on ("ent" and
// the digits) as 8 bytes read there, with a mask for the bytes that belong to the key. A file
// written in order names the row the loader waits for next, and two compares confirm it.
struct RowKey {
  uint64_t head;
  uint64_t tail;
  uint64_t mask;
};

constexpr std::array<RowKey, df::kRows> kRowKeys = [] {
  std::array<RowKey, df::kRows> keys{};
  for (int row = 0; row < df::kRows; ++row) {
    std::array<char, 8> tail{'e', 'n', 't'};
    std::array<char, 8> mask{'\xFF', '\xFF', '\xFF'};
    size_t length = 3;
    char digits[3];
    int count = 0;
    for (int n = row;; n /= 10) {
      digits[count++] = static_cast<char>('0' + n % 10);
      if (n < 10) break;
    }
    while (count > 0) {
      tail[length] = digits[--count];
      mask[length++] = '\xFF';
    }
    keys[static_cast<size_t>(row)] = {
        headOf(static_cast<uint32_t>(4 + length), wordOf('e', 'l', 'e', 'm')),
        std::bit_cast<uint64_t>(tail), std::bit_cast<uint64_t>(mask)};
  }
  return keys;
}();

// Whether the key at `at` is "element<row>".
inline bool isRowKey(const DomTape& tape, size_t at, int row) {
  const RowKey& key = kRowKeys[static_cast<size_t>(row)];
  if (tape.head(at) != key.head) return false;
  uint64_t tail;
  std::memcpy(&tail, tape.chars(at) + 4, sizeof tail);  // within the key and the padding after
  return (tail & key.mask) == key.tail;
}

// A row's optional hint, for the row about to be stored: kept when it is a text, left out
// otherwise (the checker says so of another kind); an empty one would show a blank hint.
inline void readHint(const DomTape& tape, size_t value, int row, Hints& hints) {
  if (!tape.isString(value)) return;
  const std::string_view s = tape.string(value);
  if (!s.empty() && !overCap(kHintCap, s)) hints.emplace_back(row, s);
}

constexpr uint64_t kColumnHeads[df::kColumns] = {
    headOf(5, wordOf('I', 'N', 'D', 'E')), headOf(4, wordOf('S', 'I', 'D', 'E')),
    headOf(4, wordOf('F', 'A', 'C', 'E')), headOf(3, wordOf('M', 'E', 'S', '\0')),
    headOf(3, wordOf('S', 'E', 'L', '\0'))};
constexpr uint64_t kHintHead = headOf(4, wordOf('H', 'I', 'N', 'T'));

// The common case: exactly the five columns, in order, each a string or null, and perhaps a
// "HINT" holding a string or other one-word value after them. Returns false otherwise, for the
// general path to read the row again. Such a row takes eleven or thirteen tape words; each value
// is checked to be one word before the next key is read from the word after it.
inline bool readRowInOrder(const DomTape& tape, size_t row, int number, Cells& cells,
                           Hints& hints) {
  if (!tape.isObject(row)) return false;
  const size_t closing = tape.closing(row);
  if (closing != row + 11 && closing != row + 13) return false;
  for (int column = 0; column < df::kColumns; ++column) {
    const size_t key = row + 1 + 2 * static_cast<size_t>(column);
    if (tape.head(key) != kColumnHeads[column] || !readCell(tape, key + 1, cells[column]))
      return false;
  }
  if (tape.chars(row + 1)[4] != 'X') return false;  // the fifth byte of "INDEX"
  if (closing == row + 13) {
    if (tape.head(row + 11) != kHintHead) return false;
    readHint(tape, row + 12, number, hints);
  }
  return true;
}

// Any row: the first member of each column counts, others are ignored; reads the columns in
// order into `cells` up to the first that is missing or of the wrong kind, and says in `read`
// how many it read.
[[gnu::noinline]] RowOutcome readRowInGeneral(const DomTape& tape, size_t row, int number,
                                              Cells& cells, int& read, Hints& hints) {
  using Status = RowOutcome::Status;
  read = 0;
  if (!tape.isObject(row)) return {Status::NotObject, 0, tape.type(row)};
  std::array<size_t, df::kColumns> columns{};
  unsigned have = 0;
  bool has_hint = false;
  for (size_t at = row + 1, closing = tape.closing(row); at < closing; at = tape.after(at + 1)) {
    const std::string_view key = tape.string(at);
    if (!has_hint && key == df::kHintKey) {
      has_hint = true;
      readHint(tape, at + 1, number, hints);
      continue;
    }
    const int c = df::columnOf(key);
    if (c >= 0 && !(have & (1u << c))) {
      have |= 1u << c;
      columns[static_cast<size_t>(c)] = at + 1;
    }
  }
  for (int c = 0; c < df::kColumns; ++c) {
    if (!(have & (1u << c))) return {Status::MissingColumn, c, Kind::NULL_VALUE};
    const size_t value = columns[static_cast<size_t>(c)];
    if (!readCell(tape, value, cells[c])) return {Status::WrongKind, c, tape.type(value)};
    read = c + 1;
  }
  return {};
}

[[gnu::cold]] std::string rowError(const std::string& stage_key, int row,
                                   const RowOutcome& outcome) {
  using Status = RowOutcome::Status;
  const std::string where = stage_key + " " + rowName(row);
  const std::string_view column_key = df::kColumnKeys[static_cast<size_t>(outcome.column)];
  switch (outcome.status) {
    case Status::NotObject:
      return where + " is " + jsonKindName(outcome.kind) + ", expected an object";
    case Status::MissingColumn:
      return where + ": " + inQuotes(column_key) + " is missing";
    case Status::WrongKind:
      return where + " " + std::string(column_key) + " is " + jsonKindName(outcome.kind) +
             ", expected a string or null";
    case Status::Read:
      break;
  }
  return {};
}

// The first text of a row over its column's cap, said as a message; empty when all fit.
[[gnu::cold, gnu::noinline]] std::string capsProblem(const std::string& stage_key, int row,
                                                     const Cells& cells) {
  for (int c = 0; c < df::kColumns; ++c) {
    const std::string_view text(cells[c].data ? cells[c].data : "", cells[c].size);
    std::optional<std::string> problem =
        c == DataCode::COLUMN_SEL ? candidatesOverCap(text) : overCap(columnCap(c), text);
    if (problem)
      return stage_key + " " + rowName(row) + " " +
             std::string(df::kColumnKeys[static_cast<size_t>(c)]) + ": " + *problem;
  }
  return {};
}

// Whether a row may hold a text over its cap: false when every text has no more bytes than
// its cap has characters (for the candidates, than one candidate may have), the common case.
inline bool mayBeOverCaps(const Cells& cells) {
  static_assert(DataCode::COLUMN_MES == 3 && DataCode::COLUMN_SEL == 4);
  constexpr size_t kNumber = kNumberTextCap.characters;
  return (cells[0].size > kNumber) | (cells[1].size > kNumber) | (cells[2].size > kNumber) |
         (cells[3].size > kMessageCap.characters) | (cells[4].size > kCandidateCap.characters);
}

// Empty on success, else what went wrong.
// `scratch` is room for the stage's texts, reused from stage to stage.
std::string loadStage(int stage, const DomTape& tape, size_t value, StoryTable& table,
                      std::map<int32_t, std::string>& hints, StageScratch& scratch) {
  const std::string stage_key(df::slotKey(df::kSlotStory + stage));
  if (!tape.isObject(value))
    return inQuotes(stage_key) + " is " + jsonKindName(tape.type(value)) + ", expected an object";

  // One pass over the stage's members: looking each row up by name would walk the object 256
  // times. A row is read as soon as every row before it has been, which in a file written in
  // order is the moment it is met.
  std::array<uint32_t, df::kRows> rows;
  std::bitset<df::kRows> found;
  size_t waiting = 0;  // rows met before their turn and not read yet
  StoryTable::Filler& filler = scratch.filler;
  filler.begin(std::max<size_t>(4096, scratch.last_text + scratch.last_text / 4));
  scratch.hints.clear();
  int next = 0;
  std::string error;
  // Reads row `next`; false on a failure. The texts go straight into the table's filler: the
  // columns read before a missing or wrong one, as if each entry were stored on reading, but
  // nothing of a row with a text over its cap.
  auto readNext = [&](size_t row) __attribute__((always_inline)) {
    Cells cells;
    if (!readRowInOrder(tape, row, next, cells, scratch.hints)) {
      int read = 0;
      const RowOutcome outcome = readRowInGeneral(tape, row, next, cells, read, scratch.hints);
      if (outcome.status != RowOutcome::Status::Read) {
        filler.addPadded(cells, static_cast<size_t>(read));
        error = rowError(stage_key, next, outcome);
        return false;
      }
    }
    if (mayBeOverCaps(cells)) {
      error = capsProblem(stage_key, next, cells);
      if (!error.empty()) return false;
    }
    filler.addPadded(cells, df::kColumns);
    ++next;
    return true;
  };
  for (size_t at = value + 1, closing = tape.closing(value); at < closing;
       at = tape.after(at + 1)) {
    int row = next;
    if (next >= df::kRows || !isRowKey(tape, at, next)) {
      row = elementRow(tape.chars(at), tape.length(at));
      if (row < next || found[static_cast<size_t>(row)]) continue;  // not a row, or a repeat
      if (row != next) {
        found.set(static_cast<size_t>(row));
        rows[static_cast<size_t>(row)] = static_cast<uint32_t>(at + 1);
        ++waiting;
        continue;
      }
    }
    bool ok = readNext(at + 1);
    // Then every row after it that was met earlier.
    for (; ok && waiting && next < df::kRows && found[static_cast<size_t>(next)]; --waiting)
      ok = readNext(rows[static_cast<size_t>(next)]);
    if (!ok) break;
  }
  if (error.empty() && next < df::kRows)
    error = stage_key + ": " + inQuotes(rowName(next)) + " is missing";
  scratch.last_text = filler.textSize();
  filler.finish(table);
  hints.clear();
  // Met in row order, so each goes at the end.
  for (const auto& [row, text] : scratch.hints) hints.emplace_hint(hints.end(), row, text);
  return error;
}

std::string loadNumber(const df::NumberTunable& tunable, const DomTape& tape, size_t value,
                       DataCode& data) {
  const std::string key = inQuotes(tunable.key);
  const bool integer = tunable.kind == df::NumberKind::Integer;
  const char* wanted = integer ? "an integer" : "a decimal number";
  if (tape.isNull(value)) return key + " is null, expected " + wanted + " written as a string";
  if (!tape.isString(value))
    return key + " is " + jsonKindName(tape.type(value)) + ", expected " + wanted +
           " written as a string";
  const std::string_view text = tape.string(value);
  if (integer) {
    std::optional<int32_t> number = parseInt32(text);
    if (!number) return key + ": " + inQuotes(text) + " is not an integer in the 32-bit range";
    data.*tunable.integer = *number;
  } else {
    std::optional<float> number = parseFloat32(text);
    if (!number) return key + ": " + inQuotes(text) + " is not a decimal number";
    data.*tunable.decimal = *number;
  }
  return {};
}

// `scratch` is the loader's room for the stages, kept from load to load.
std::string loadDocument(const DomTape& tape, DataCode& data, StageScratch& scratch) {
  constexpr size_t root = DomTape::kRoot;
  if (!tape.isObject(root))
    return std::string("the top level is ") + jsonKindName(tape.type(root)) +
           ", expected an object";

  // Where each slot's value lies on the tape.
  std::array<size_t, df::kSlotCount> slots{};
  std::bitset<df::kSlotCount> found;
  for (size_t at = root + 1, closing = tape.closing(root); at < closing; at = tape.after(at + 1)) {
    const int slot = df::topLevelSlot(tape.string(at));
    if (slot >= 0 && !found[static_cast<size_t>(slot)]) {
      found.set(static_cast<size_t>(slot));
      slots[static_cast<size_t>(slot)] = at + 1;
    }
  }
  auto missing = [](int slot) { return inQuotes(df::slotKey(slot)) + " is missing"; };

  scratch.last_text = 0;
  for (int stage = 0; stage < df::kStages; ++stage) {
    const int slot = df::kSlotStory + stage;
    if (!found[static_cast<size_t>(slot)]) return missing(slot);
    std::string error =
        loadStage(stage, tape, slots[static_cast<size_t>(slot)], *data.storyTable(stage),
                  data.DATA_HINTS[static_cast<size_t>(stage)], scratch);
    if (!error.empty()) return error;
  }
  auto loadText = [&](int slot, DataCode::Text& target, const TextCap& cap) -> std::string {
    if (!found[static_cast<size_t>(slot)]) return missing(slot);
    const size_t value = slots[static_cast<size_t>(slot)];
    if (tape.isString(value))
      if (std::optional<std::string> problem = overCap(cap, tape.string(value)))
        return inQuotes(df::slotKey(slot)) + ": " + *problem;
    if (!storeText(tape, value, target))
      return inQuotes(df::slotKey(slot)) + " is " + jsonKindName(tape.type(value)) +
             ", expected a string or null";
    return {};
  };
  for (int title = 0; title < df::kStages; ++title) {
    std::string error =
        loadText(df::kSlotTitle + title, data.DATA_TITLES[static_cast<size_t>(title)], kTitleCap);
    if (!error.empty()) return error;
  }
  for (size_t t = 0; t < df::kTextTunables.size(); ++t) {
    std::string error = loadText(df::kSlotText + static_cast<int>(t),
                                 data.*df::kTextTunables[t].member, df::kTextTunables[t].cap);
    if (!error.empty()) return error;
  }
  // Absent, empty, of the wrong kind or over its cap, an optional text is no text: the
  // template's words stand rather than a blank header or thanks line.
  auto loadOptional = [&](int slot, DataCode::Text& target, const TextCap& cap) {
    const size_t value = slots[static_cast<size_t>(slot)];
    if (!found[static_cast<size_t>(slot)] ||
        (tape.isString(value) && overCap(cap, tape.string(value))) ||
        !storeText(tape, value, target) || (target && target->empty()))
      target.reset();
  };
  for (int stage = 0; stage < df::kStages; ++stage) {
    loadOptional(df::kSlotContact + stage, data.DATA_CONTACTS[static_cast<size_t>(stage)],
                 kContactCap);
    loadOptional(df::kSlotThanks + stage, data.DATA_THANKS[static_cast<size_t>(stage)], kThanksCap);
  }
  for (size_t t = 0; t < df::kNumberTunables.size(); ++t) {
    const int slot = df::kSlotNumber + static_cast<int>(t);
    if (!found[static_cast<size_t>(slot)]) return missing(slot);
    std::string error =
        loadNumber(df::kNumberTunables[t], tape, slots[static_cast<size_t>(slot)], data);
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace

struct DataFileLoader::Impl {
  simdjson::dom::parser parser;
  PaddedCopy copy;
  StageScratch scratch;
};

DataFileLoader::DataFileLoader() : impl_(std::make_unique<Impl>()) {}
DataFileLoader::~DataFileLoader() = default;

LoadResult DataFileLoader::load(std::string_view body, DataCode& data) {
  element root;
  if (!parsedAsItIs(impl_->parser, body, impl_->copy, root)) {
    // The pre-passed text is needed only by the parse: the document keeps its own copy of
    // every string.
    const PrePassedText text(body);
    if (std::optional<JsonFailure> failure = parseDataJson(impl_->parser, text, body, root)) {
      std::string where;
      if (failure->located)
        where = " at line " + std::to_string(failure->position.line) + ", column " +
                std::to_string(failure->position.column);
      return {false, failure->what + where + ": " + failure->detail};
    }
  }
  std::string error = loadDocument(DomTape(impl_->parser.doc), data, impl_->scratch);
  if (!error.empty()) return {false, std::move(error)};
  return {true, {}};
}

LoadResult loadDataFile(std::string_view body, DataCode& data) {
  DataFileLoader loader;
  return loader.load(body, data);
}

}  // namespace kaiwa::game
