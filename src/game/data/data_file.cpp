#include "game/data/data_file.h"

#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>

#include "game/data/data_format.h"
#include "game/data/data_json.h"
#include "game/data/data_text.h"
#include "game/data/number_parse.h"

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

// A string or null; false for any other kind. An entry that already holds text keeps its
// buffer, so a second load into the same store allocates little.
inline bool storeText(element value, DataCode::Text& slot) {
  std::string_view s;
  if (value.get_string().get(s) == simdjson::SUCCESS) {
    if (slot)
      slot->assign(s.data(), s.size());
    else
      slot.emplace(s);
    return true;
  }
  if (!value.is_null()) return false;
  slot.reset();
  return true;
}

// How storing one row went. The hot path only notes what failed; the message is made by the
// caller, off that path.
struct RowOutcome {
  enum class Status { Stored, NotObject, MissingColumn, WrongKind };
  Status status = Status::Stored;
  int column = 0;
  Kind kind = Kind::NULL_VALUE;
};

using Cell = StoryTable::Piece;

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

// Whether a row member's key names column `column`. Runs for every member of the file, so it
// compares whole words rather than calling memcmp: simdjson keeps every key NUL-terminated,
// so four bytes can be read from any key of three or more characters.
inline bool isColumnMember(const simdjson::dom::object::iterator& it, int column) {
  const size_t length = it.key_length();
  const char* key = it.key_c_str();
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

// The texts of one stage, all read before any is written. Writing text bytes may alias
// anything as far as the compiler knows, so interleaving reads of the parsed document with
// writes to the table makes it fetch the document's buffers afresh for every member. Read
// first, the stage's texts all lie in one stretch of the parser's string buffer, which the
// table then takes in a single copy. (A Piece's size is 32 bits wide, so that storing one
// cannot alias the tape's 64-bit words either.)
struct StageTexts {
  Cell cells[StoryTable::kSize];  // left uninitialised; [0, count) are read, in entry order
  size_t count = 0;
  // The stretch of the string buffer that holds every text read.
  const char* first = nullptr;
  const char* last = nullptr;

  void note(const Cell& cell) {
    if (!cell.data) return;
    if (!first || cell.data < first) first = cell.data;
    if (!last || cell.data + cell.size > last) last = cell.data + cell.size;
  }

  void store(StoryTable& table) const {
    const std::string_view source =
        first ? std::string_view(first, static_cast<size_t>(last - first)) : std::string_view();
    table.assign(source, cells, count);
  }
};

// A string or null; false for any other kind.
inline bool readCell(element value, Cell& cell) {
  std::string_view s;
  if (value.get_string().get(s) == simdjson::SUCCESS) {
    cell = {s.data(), static_cast<uint32_t>(s.size())};
    return true;
  }
  if (!value.is_null()) return false;
  cell = {nullptr, 0};
  return true;
}

// Reads the five columns of one row in column order, up to the first that fails, and appends
// what it read to `texts`. Out of line and cold: rows whose members are not exactly the five
// columns in order, and rows that fail.
[[gnu::noinline]] RowOutcome readRowInGeneral(element value, StageTexts& texts) {
  using Status = RowOutcome::Status;
  simdjson::dom::object row_object;
  if (value.get_object().get(row_object)) return {Status::NotObject, 0, value.type()};
  std::array<element, df::kColumns> columns;
  unsigned have = 0;
  for (auto field : row_object) {
    const int c = df::columnOf(field.key);
    if (c >= 0 && !(have & (1u << c))) {
      have |= 1u << c;
      columns[static_cast<size_t>(c)] = field.value;
    }
  }
  for (int c = 0; c < df::kColumns; ++c) {
    if (!(have & (1u << c))) return {Status::MissingColumn, c, Kind::NULL_VALUE};
    Cell& cell = texts.cells[texts.count];
    if (!readCell(columns[static_cast<size_t>(c)], cell))
      return {Status::WrongKind, c, columns[static_cast<size_t>(c)].type()};
    texts.note(cell);
    ++texts.count;
  }
  return {};
}

// The common case: exactly the five columns, in order, each a string or null. Reads nothing
// into `texts` and returns false otherwise, for the general path to take the row.
inline bool readRowInOrder(element value, StageTexts& texts) {
  simdjson::dom::object row_object;
  if (value.get_object().get(row_object)) return false;
  Cell* const row = texts.cells + texts.count;
  int column = 0;
  for (auto it = row_object.begin(), end = row_object.end(); it != end; ++it) {
    if (column == df::kColumns || !isColumnMember(it, column) || !readCell(it.value(), row[column]))
      return false;
    ++column;
  }
  if (column != df::kColumns) return false;
  for (int c = 0; c < df::kColumns; ++c) texts.note(row[c]);
  texts.count += df::kColumns;
  return true;
}

inline RowOutcome readRow(element value, StageTexts& texts) {
  if (readRowInOrder(value, texts)) return {};
  return readRowInGeneral(value, texts);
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
    case Status::Stored:
      break;
  }
  return {};
}

// Empty on success, else what went wrong.
std::string loadStage(int stage, element value, DataCode::StoryTable& table) {
  const std::string stage_key(df::slotKey(df::kSlotStory + stage));
  simdjson::dom::object stage_object;
  if (value.get_object().get(stage_object))
    return inQuotes(stage_key) + " is " + jsonKindName(value.type()) + ", expected an object";

  // One pass over the stage's members: looking each row up by name would walk the object 256
  // times. A row is read as soon as every row before it has been, which in a file written in
  // order is the moment it is met, while its part of the document is still in the cache.
  std::array<element, df::kRows> rows;
  std::bitset<df::kRows> found;
  auto texts = std::make_unique_for_overwrite<StageTexts>();
  texts->count = 0;
  texts->first = texts->last = nullptr;
  int next = 0;
  std::string error;
  for (auto field : stage_object) {
    const int row = df::elementRow(field.key);
    if (row < 0 || found[static_cast<size_t>(row)]) continue;
    found.set(static_cast<size_t>(row));
    rows[static_cast<size_t>(row)] = field.value;
    for (; next < df::kRows && found[static_cast<size_t>(next)]; ++next) {
      const RowOutcome outcome = readRow(rows[static_cast<size_t>(next)], *texts);
      if (outcome.status != RowOutcome::Status::Stored) {
        error = rowError(stage_key, next, outcome);
        break;
      }
    }
    if (!error.empty()) break;
  }
  if (error.empty() && next < df::kRows)
    error = stage_key + ": " + inQuotes(rowName(next)) + " is missing";
  // Whatever was read before a failure is stored, as if each entry had been stored on reading.
  texts->store(table);
  return error;
}

std::string loadNumber(const df::NumberTunable& tunable, element value, DataCode& data) {
  const std::string key = inQuotes(tunable.key);
  const bool integer = tunable.kind == df::NumberKind::Integer;
  const char* wanted = integer ? "an integer" : "a decimal number";
  if (value.type() == Kind::NULL_VALUE)
    return key + " is null, expected " + wanted + " written as a string";
  if (value.type() != Kind::STRING)
    return key + " is " + jsonKindName(value.type()) + ", expected " + wanted +
           " written as a string";
  std::string_view text = value.get_string().value_unsafe();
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

std::string loadDocument(element root, DataCode& data) {
  simdjson::dom::object root_object;
  if (root.get_object().get(root_object))
    return std::string("the top level is ") + jsonKindName(root.type()) + ", expected an object";

  std::array<element, df::kSlotCount> slots;
  std::bitset<df::kSlotCount> found;
  for (auto field : root_object) {
    const int slot = df::topLevelSlot(field.key);
    if (slot >= 0 && !found[static_cast<size_t>(slot)]) {
      found.set(static_cast<size_t>(slot));
      slots[static_cast<size_t>(slot)] = field.value;
    }
  }
  auto missing = [](int slot) { return inQuotes(df::slotKey(slot)) + " is missing"; };

  for (int stage = 0; stage < df::kStages; ++stage) {
    const int slot = df::kSlotStory + stage;
    if (!found[static_cast<size_t>(slot)]) return missing(slot);
    std::string error = loadStage(stage, slots[static_cast<size_t>(slot)], *data.storyTable(stage));
    if (!error.empty()) return error;
  }
  auto loadText = [&](int slot, DataCode::Text& target) -> std::string {
    if (!found[static_cast<size_t>(slot)]) return missing(slot);
    const element& value = slots[static_cast<size_t>(slot)];
    if (!storeText(value, target))
      return inQuotes(df::slotKey(slot)) + " is " + jsonKindName(value.type()) +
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
    std::string error = loadNumber(df::kNumberTunables[t], slots[static_cast<size_t>(slot)], data);
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace

struct DataFileLoader::Impl {
  simdjson::dom::parser parser;
};

DataFileLoader::DataFileLoader() : impl_(std::make_unique<Impl>()) {}
DataFileLoader::~DataFileLoader() = default;

LoadResult DataFileLoader::load(std::string_view body, DataCode& data) {
  const PrePassedText text(body);
  element root;
  if (simdjson::error_code error = parseDataJson(impl_->parser, text, root)) {
    JsonErrorPlace place = placeJsonError(error, text, body);
    std::string where;
    if (place.located)
      where = " at line " + std::to_string(place.position.line) + ", column " +
              std::to_string(place.position.column);
    return {false, "not valid JSON" + where + ": " + place.message};
  }
  std::string error = loadDocument(root, data);
  if (!error.empty()) return {false, std::move(error)};
  return {true, {}};
}

LoadResult loadDataFile(std::string_view body, DataCode& data) {
  DataFileLoader loader;
  return loader.load(body, data);
}

}  // namespace kaiwa::game
