#include "game/data/data_file.h"

#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>

#include "game/data/data_format.h"
#include "game/data/data_json.h"
#include "game/data/data_text.h"
#include "game/data/number_parse.h"

namespace kaiwa::game {

namespace {

namespace df = data_format;
using Kind = simdjson::dom::element_type;

static_assert(simdjson::SIMDJSON_VERSION_MAJOR == 3,
              "Tape reads the document layout of simdjson 3");

// The parsed document, read straight from simdjson's tape. Every value is one 64-bit word (a
// number two) with its kind in the top byte, in document order. An object's or array's first
// word holds, in its low 32 bits, the index just past its closing word; a string's word holds
// the offset of its text in the string buffer, where a 32-bit length, the bytes and a NUL
// follow one another. dom::element and dom::object read the very same words, but through a
// layer whose every step reloads the document's buffers once the loader has written anything;
// the load of 10,240 texts then cost as much again as the parse. Read directly it costs a
// fraction of it.
class Tape {
 public:
  static constexpr size_t kRoot = 1;  // word 0 marks the root; the root value follows

  explicit Tape(const simdjson::dom::document& doc)
      : words_(doc.tape.get()), strings_(doc.string_buf.get()) {}

  char type(size_t i) const { return static_cast<char>(words_[i] >> 56); }
  Kind kind(size_t i) const {
    const char t = type(i);
    return t == 'f' ? Kind::BOOL : static_cast<Kind>(t);
  }
  bool isObject(size_t i) const { return type(i) == '{'; }
  bool isString(size_t i) const { return type(i) == '"'; }
  bool isNull(size_t i) const { return type(i) == 'n'; }

  // The closing word of the object or array at i: its members lie in (i, end(i)).
  size_t end(size_t i) const { return static_cast<uint32_t>(words_[i]) - 1; }
  // The value after the one at i.
  size_t after(size_t i) const {
    switch (type(i)) {
      case '{':
      case '[':
        return static_cast<uint32_t>(words_[i]);
      case 'l':
      case 'u':
      case 'd':
        return i + 2;
      default:
        return i + 1;
    }
  }

  // The string at i; its text is NUL-terminated in the buffer.
  const char* text(size_t i) const {
    return reinterpret_cast<const char*>(strings_ + offset(i) + sizeof(uint32_t));
  }
  uint32_t length(size_t i) const {
    uint32_t n;
    std::memcpy(&n, strings_ + offset(i), sizeof n);
    return n;
  }
  std::string_view string(size_t i) const { return {text(i), length(i)}; }

  // Where the strings inside the object at i (keys included) begin and end in the string
  // buffer. Strings are stored in document order, so they run from the object's first string
  // to the first string after the object; `end` is null when no string follows (the object
  // ends the document), and both are null for an empty object.
  void stringsOf(size_t i, const char*& begin, const char*& finish) const {
    const size_t close = end(i);
    begin = i + 1 < close ? text(i + 1) : nullptr;
    finish = begin && isString(close + 1)
                 ? reinterpret_cast<const char*>(strings_ + offset(close + 1))
                 : nullptr;
  }

 private:
  size_t offset(size_t i) const {
    return static_cast<size_t>(words_[i] & simdjson::internal::JSON_VALUE_MASK);
  }

  const uint64_t* words_;
  const uint8_t* strings_;
};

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
bool storeText(const Tape& tape, size_t i, DataCode::Text& slot) {
  if (tape.isString(i)) {
    const std::string_view s = tape.string(i);
    if (slot)
      slot->assign(s.data(), s.size());
    else
      slot.emplace(s);
    return true;
  }
  if (!tape.isNull(i)) return false;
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

using Cell = StoryTable::Piece;

// The texts of one stage, all read before any is written: they lie in one stretch of the
// parser's string buffer, which the table then takes in a single copy.
struct StageTexts {
  Cell cells[StoryTable::kSize];  // left uninitialised; [0, count) are read, in entry order
  size_t count = 0;
};

// A string or null; false for any other kind.
inline bool readCell(const Tape& tape, size_t i, Cell& cell) {
  if (tape.isString(i)) {
    cell = {tape.text(i), tape.length(i)};
    return true;
  }
  if (!tape.isNull(i)) return false;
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

// Whether the key at i names column `column`. Runs for every member of the file, so it
// compares whole words rather than calling memcmp; keys are NUL-terminated, so four bytes can
// be read from any key of three or more characters.
inline bool isColumnKey(const Tape& tape, size_t i, int column) {
  const uint32_t length = tape.length(i);
  const char* key = tape.text(i);
  switch (column) {
    case DataCode::COLUMN_INDEX:
      return length == 5 && firstWord(key) == wordOf('I', 'N', 'D', 'E') && key[4] == 'X';
    case DataCode::COLUMN_SIDE:
      return length == 4 && firstWord(key) == wordOf('S', 'I', 'D', 'E');
    case DataCode::COLUMN_FACE:
      return length == 4 && firstWord(key) == wordOf('F', 'A', 'C', 'E');
    case DataCode::COLUMN_MES:
      return length == 3 && firstWord(key) == wordOf('M', 'E', 'S', '\0');
    case DataCode::COLUMN_SEL:
      return length == 3 && firstWord(key) == wordOf('S', 'E', 'L', '\0');
    default:
      return false;
  }
}

// The row of an "element0" .. "element255" key, or -1; as data_format::elementRow, with the
// prefix compared in two words since it runs for every row of the file.
inline int elementRow(const Tape& tape, size_t i) {
  const uint32_t length = tape.length(i);
  if (length < 8 || length > 10) return -1;  // "element" and one to three digits
  const char* key = tape.text(i);
  constexpr uint32_t kEnt = wordOf('e', 'n', 't', '\0');
  constexpr uint32_t kEntMask = wordOf('\xFF', '\xFF', '\xFF', '\0');
  if (firstWord(key) != wordOf('e', 'l', 'e', 'm') || (firstWord(key + 4) & kEntMask) != kEnt)
    return -1;
  const char* digits = key + 7;
  const uint32_t count = length - 7;
  if (count > 1 && digits[0] == '0') return -1;
  int row = 0;
  for (uint32_t d = 0; d < count; ++d) {
    const auto digit = static_cast<unsigned>(digits[d] - '0');
    if (digit > 9) return -1;
    row = row * 10 + static_cast<int>(digit);
  }
  return row < df::kRows ? row : -1;
}

// The common case: exactly the five columns, in order, each a string or null. Takes nothing
// into `texts` and returns false otherwise, for the general path to read the row.
inline bool readRowInOrder(const Tape& tape, size_t row, StageTexts& texts) {
  if (!tape.isObject(row)) return false;
  Cell* const cells = texts.cells + texts.count;
  int column = 0;
  for (size_t k = row + 1, end = tape.end(row); k < end; k = tape.after(k + 1)) {
    if (column == df::kColumns || !isColumnKey(tape, k, column) ||
        !readCell(tape, k + 1, cells[column]))
      return false;
    ++column;
  }
  if (column != df::kColumns) return false;
  texts.count += df::kColumns;
  return true;
}

// Any row: the first member of each column counts, others are ignored; reads the columns in
// order up to the first that is missing or of the wrong kind.
[[gnu::noinline]] RowOutcome readRowInGeneral(const Tape& tape, size_t row, StageTexts& texts) {
  using Status = RowOutcome::Status;
  if (!tape.isObject(row)) return {Status::NotObject, 0, tape.kind(row)};
  std::array<size_t, df::kColumns> columns{};
  unsigned have = 0;
  for (size_t k = row + 1, end = tape.end(row); k < end; k = tape.after(k + 1)) {
    const int c = df::columnOf(tape.string(k));
    if (c >= 0 && !(have & (1u << c))) {
      have |= 1u << c;
      columns[static_cast<size_t>(c)] = k + 1;
    }
  }
  for (int c = 0; c < df::kColumns; ++c) {
    if (!(have & (1u << c))) return {Status::MissingColumn, c, Kind::NULL_VALUE};
    const size_t value = columns[static_cast<size_t>(c)];
    Cell& cell = texts.cells[texts.count];
    if (!readCell(tape, value, cell)) return {Status::WrongKind, c, tape.kind(value)};
    ++texts.count;
  }
  return {};
}

inline RowOutcome readRow(const Tape& tape, size_t row, StageTexts& texts) {
  if (readRowInOrder(tape, row, texts)) return {};
  return readRowInGeneral(tape, row, texts);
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

// Empty on success, else what went wrong.
std::string loadStage(const Tape& tape, int stage, size_t value, StoryTable& table) {
  const std::string stage_key(df::slotKey(df::kSlotStory + stage));
  if (!tape.isObject(value))
    return inQuotes(stage_key) + " is " + jsonKindName(tape.kind(value)) + ", expected an object";

  // One pass over the stage's members: looking each row up by name would walk the object 256
  // times. A row is read as soon as every row before it has been, which in a file written in
  // order is the moment it is met.
  std::array<size_t, df::kRows> rows;
  std::bitset<df::kRows> found;
  auto texts = std::make_unique_for_overwrite<StageTexts>();
  texts->count = 0;
  int next = 0;
  std::string error;
  for (size_t k = value + 1, end = tape.end(value); k < end && error.empty();
       k = tape.after(k + 1)) {
    const int row = elementRow(tape, k);
    if (row < 0 || found[static_cast<size_t>(row)]) continue;
    found.set(static_cast<size_t>(row));
    rows[static_cast<size_t>(row)] = k + 1;
    for (; next < df::kRows && found[static_cast<size_t>(next)]; ++next) {
      const RowOutcome outcome = readRow(tape, rows[static_cast<size_t>(next)], *texts);
      if (outcome.status != RowOutcome::Status::Read) {
        error = rowError(stage_key, next, outcome);
        break;
      }
    }
  }
  if (error.empty() && next < df::kRows)
    error = stage_key + ": " + inQuotes(rowName(next)) + " is missing";
  // Whatever was read before a failure is stored, as if each entry had been stored on reading.
  const char* begin = nullptr;
  const char* finish = nullptr;
  tape.stringsOf(value, begin, finish);
  if (begin && !finish) {
    for (size_t c = 0; c < texts->count; ++c) {
      const Cell& cell = texts->cells[c];
      if (cell.data && cell.data + cell.size > finish) finish = cell.data + cell.size;
    }
  }
  const std::string_view source = begin && finish > begin
                                      ? std::string_view(begin, static_cast<size_t>(finish - begin))
                                      : std::string_view();
  table.assign(source, texts->cells, texts->count);
  return error;
}

std::string loadNumber(const Tape& tape, const df::NumberTunable& tunable, size_t value,
                       DataCode& data) {
  const std::string key = inQuotes(tunable.key);
  const bool integer = tunable.kind == df::NumberKind::Integer;
  const char* wanted = integer ? "an integer" : "a decimal number";
  if (tape.isNull(value)) return key + " is null, expected " + wanted + " written as a string";
  if (!tape.isString(value))
    return key + " is " + jsonKindName(tape.kind(value)) + ", expected " + wanted +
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

std::string loadDocument(const Tape& tape, DataCode& data) {
  const size_t root = Tape::kRoot;
  if (!tape.isObject(root))
    return std::string("the top level is ") + jsonKindName(tape.kind(root)) +
           ", expected an object";

  std::array<size_t, df::kSlotCount> slots{};
  std::bitset<df::kSlotCount> found;
  for (size_t k = root + 1, end = tape.end(root); k < end; k = tape.after(k + 1)) {
    const int slot = df::topLevelSlot(tape.string(k));
    if (slot >= 0 && !found[static_cast<size_t>(slot)]) {
      found.set(static_cast<size_t>(slot));
      slots[static_cast<size_t>(slot)] = k + 1;
    }
  }
  auto missing = [](int slot) { return inQuotes(df::slotKey(slot)) + " is missing"; };

  for (int stage = 0; stage < df::kStages; ++stage) {
    const int slot = df::kSlotStory + stage;
    if (!found[static_cast<size_t>(slot)]) return missing(slot);
    std::string error =
        loadStage(tape, stage, slots[static_cast<size_t>(slot)], *data.storyTable(stage));
    if (!error.empty()) return error;
  }
  auto loadText = [&](int slot, DataCode::Text& target) -> std::string {
    if (!found[static_cast<size_t>(slot)]) return missing(slot);
    const size_t value = slots[static_cast<size_t>(slot)];
    if (!storeText(tape, value, target))
      return inQuotes(df::slotKey(slot)) + " is " + jsonKindName(tape.kind(value)) +
             ", expected a string or null";
    return {};
  };
  for (int title = 0; title < df::kStages; ++title) {
    std::string error =
        loadText(df::kSlotTitle + title, data.DATA_TITLES[static_cast<size_t>(title)]);
    if (!error.empty()) return error;
  }
  for (size_t t = 0; t < df::kTextTunables.size(); ++t) {
    std::string error =
        loadText(df::kSlotText + static_cast<int>(t), data.*df::kTextTunables[t].member);
    if (!error.empty()) return error;
  }
  for (size_t t = 0; t < df::kNumberTunables.size(); ++t) {
    const int slot = df::kSlotNumber + static_cast<int>(t);
    if (!found[static_cast<size_t>(slot)]) return missing(slot);
    std::string error =
        loadNumber(tape, df::kNumberTunables[t], slots[static_cast<size_t>(slot)], data);
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace

struct DataFileLoader::Impl {
  simdjson::dom::parser parser;
  simdjson::dom::document document;
};

DataFileLoader::DataFileLoader() : impl_(std::make_unique<Impl>()) {}
DataFileLoader::~DataFileLoader() = default;

LoadResult DataFileLoader::load(std::string_view body, DataCode& data) {
  const PrePassedText text(body);
  simdjson::dom::element root;
  if (simdjson::error_code error =
          impl_->parser.parse_into_document(impl_->document, text.data(), text.size(), false)
              .get(root)) {
    JsonErrorPlace place = placeJsonError(error, text, body);
    std::string where;
    if (place.located)
      where = " at line " + std::to_string(place.position.line) + ", column " +
              std::to_string(place.position.column);
    return {false, "not valid JSON" + where + ": " + place.message};
  }
  std::string error = loadDocument(Tape(impl_->document), data);
  if (!error.empty()) return {false, std::move(error)};
  return {true, {}};
}

LoadResult loadDataFile(std::string_view body, DataCode& data) {
  DataFileLoader loader;
  return loader.load(body, data);
}

}  // namespace kaiwa::game
