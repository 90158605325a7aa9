#include "game/data/data_file.h"

#include <array>
#include <bitset>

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

// Stores the five columns of one row, in column order, up to the first that fails.
inline RowOutcome storeRow(element value, DataCode::Text* slots) {
  using Status = RowOutcome::Status;
  if (value.type() != Kind::OBJECT) return {Status::NotObject, 0, value.type()};
  std::array<element, df::kColumns> columns;
  unsigned have = 0;
  const simdjson::dom::object row_object = value.get_object().value_unsafe();
  for (auto field : row_object) {
    const int column = df::columnOf(field.key);
    if (column >= 0 && !(have & (1u << column))) {
      have |= 1u << column;
      columns[static_cast<size_t>(column)] = field.value;
    }
  }
  for (int column = 0; column < df::kColumns; ++column) {
    if (!(have & (1u << column))) return {Status::MissingColumn, column, Kind::NULL_VALUE};
    const element& cell = columns[static_cast<size_t>(column)];
    if (!storeText(cell, slots[column])) return {Status::WrongKind, column, cell.type()};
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
    case Status::Stored:
      break;
  }
  return {};
}

// The store's entries are read before they are written (is there a string to reuse?), and
// the tables are too large to stay in the cache next to the parsed document, so without this
// the load waits on memory for most rows.
constexpr int kPrefetchRows = 4;
inline void prefetchRow(DataCode::StoryTable& table, int row) {
  if (row >= df::kRows) return;
  const char* first =
      reinterpret_cast<const char*>(&table[static_cast<size_t>(row * DataCode::STORY_TABLE_ROW)]);
  constexpr size_t kRowBytes = sizeof(DataCode::Text) * DataCode::STORY_TABLE_ROW;
  for (size_t offset = 0; offset < kRowBytes; offset += 64) __builtin_prefetch(first + offset, 1);
}

// Empty on success, else what went wrong.
std::string loadStage(int stage, element value, DataCode::StoryTable& table) {
  const std::string stage_key(df::slotKey(df::kSlotStory + stage));
  if (value.type() != Kind::OBJECT)
    return inQuotes(stage_key) + " is " + jsonKindName(value.type()) + ", expected an object";

  // One pass over the stage's members: looking each row up by name would walk the object 256
  // times. A row is stored as soon as every row before it has been, which in a file written in
  // order is the moment it is met, while its part of the document is still in the cache.
  std::array<element, df::kRows> rows;
  std::bitset<df::kRows> found;
  int next = 0;
  const simdjson::dom::object stage_object = value.get_object().value_unsafe();
  for (auto field : stage_object) {
    const int row = df::elementRow(field.key);
    if (row < 0 || found[static_cast<size_t>(row)]) continue;
    found.set(static_cast<size_t>(row));
    rows[static_cast<size_t>(row)] = field.value;
    for (; next < df::kRows && found[static_cast<size_t>(next)]; ++next) {
      prefetchRow(table, next + kPrefetchRows);
      const RowOutcome outcome =
          storeRow(rows[static_cast<size_t>(next)],
                   &table[static_cast<size_t>(next * DataCode::STORY_TABLE_ROW)]);
      if (outcome.status != RowOutcome::Status::Stored) return rowError(stage_key, next, outcome);
    }
  }
  if (next < df::kRows) return stage_key + ": " + inQuotes(rowName(next)) + " is missing";
  return {};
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
  if (root.type() != Kind::OBJECT)
    return std::string("the top level is ") + jsonKindName(root.type()) + ", expected an object";

  std::array<element, df::kSlotCount> slots;
  std::bitset<df::kSlotCount> found;
  const simdjson::dom::object root_object = root.get_object().value_unsafe();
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
