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
bool storeText(element value, DataCode::Text& slot) {
  switch (value.type()) {
    case Kind::STRING: {
      std::string_view s = value.get_string().value_unsafe();
      if (slot)
        slot->assign(s.data(), s.size());
      else
        slot.emplace(s);
      return true;
    }
    case Kind::NULL_VALUE:
      slot.reset();
      return true;
    default:
      return false;
  }
}

// Empty on success, else what went wrong.
std::string loadStage(int stage, element value, DataCode::StoryTable& table) {
  const std::string stage_key(df::slotKey(df::kSlotStory + stage));
  if (value.type() != Kind::OBJECT)
    return inQuotes(stage_key) + " is " + jsonKindName(value.type()) + ", expected an object";

  // One pass over the stage's members finds every row; looking each row up by name would walk
  // the whole object 256 times.
  std::array<element, df::kRows> rows;
  std::bitset<df::kRows> found;
  const simdjson::dom::object stage_object = value.get_object().value_unsafe();
  for (auto field : stage_object) {
    const int row = df::elementRow(field.key);
    if (row >= 0 && !found[static_cast<size_t>(row)]) {
      found.set(static_cast<size_t>(row));
      rows[static_cast<size_t>(row)] = field.value;
    }
  }

  for (int row = 0; row < df::kRows; ++row) {
    const element& row_value = rows[static_cast<size_t>(row)];
    if (!found[static_cast<size_t>(row)])
      return stage_key + ": " + inQuotes(rowName(row)) + " is missing";
    if (row_value.type() != Kind::OBJECT)
      return stage_key + " " + rowName(row) + " is " + jsonKindName(row_value.type()) +
             ", expected an object";
    std::array<element, df::kColumns> columns;
    unsigned have = 0;
    const simdjson::dom::object row_object = row_value.get_object().value_unsafe();
    for (auto field : row_object) {
      const int column = df::columnOf(field.key);
      if (column >= 0 && !(have & (1u << column))) {
        have |= 1u << column;
        columns[static_cast<size_t>(column)] = field.value;
      }
    }
    for (int column = 0; column < df::kColumns; ++column) {
      const std::string_view column_key = df::kColumnKeys[static_cast<size_t>(column)];
      if (!(have & (1u << column)))
        return stage_key + " " + rowName(row) + ": " + inQuotes(column_key) + " is missing";
      const element& cell = columns[static_cast<size_t>(column)];
      auto& slot = table[static_cast<size_t>(row * DataCode::STORY_TABLE_ROW + column)];
      if (!storeText(cell, slot))
        return stage_key + " " + rowName(row) + " " + std::string(column_key) + " is " +
               jsonKindName(cell.type()) + ", expected a string or null";
    }
  }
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
