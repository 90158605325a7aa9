#include "game/data/data_json.h"

namespace kaiwa::game {

namespace {

namespace od = simdjson::ondemand;

// Touches every value so that the first malformed one stops the walk where it stands.
simdjson::error_code walkValue(od::value value) {
  od::json_type type;
  if (auto e = value.type().get(type)) return e;
  switch (type) {
    case od::json_type::object: {
      od::object object;
      if (auto e = value.get_object().get(object)) return e;
      for (auto field : object) {
        std::string_view key;
        if (auto e = field.unescaped_key().get(key)) return e;
        od::value child;
        if (auto e = field.value().get(child)) return e;
        if (auto e = walkValue(child)) return e;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::array: {
      od::array array;
      if (auto e = value.get_array().get(array)) return e;
      for (auto item : array) {
        od::value child;
        if (auto e = item.get(child)) return e;
        if (auto e = walkValue(child)) return e;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::string: {
      std::string_view s;
      return value.get_string().get(s);
    }
    case od::json_type::number: {
      od::number n;
      return value.get_number().get(n);
    }
    case od::json_type::boolean: {
      bool b;
      return value.get_bool().get(b);
    }
    case od::json_type::null: {
      bool is_null;
      if (auto e = value.is_null().get(is_null)) return e;
      return is_null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
    }
  }
  return simdjson::SUCCESS;
}

// Offset in `text` of the error found by a full On Demand walk, or npos.
size_t walkForErrorOffset(const PrePassedText& text) {
  od::parser parser;
  od::document doc;
  simdjson::padded_string_view json(text.data(), text.size(),
                                    text.size() + PrePassedText::kPadding);
  if (parser.iterate(json).get(doc)) return std::string_view::npos;
  simdjson::error_code error = simdjson::SUCCESS;
  od::value root;
  error = doc.get_value().get(root);
  if (!error) error = walkValue(root);
  const char* location = nullptr;
  if (!error) {
    // The walk found nothing wrong in the value; anything left after it is the fault.
    if (doc.current_location().get(location)) return std::string_view::npos;
  } else if (doc.current_location().get(location)) {
    return text.size();
  }
  if (location < text.data() || location > text.data() + text.size()) return text.size();
  return static_cast<size_t>(location - text.data());
}

}  // namespace

JsonErrorPlace placeJsonError(simdjson::error_code error, const PrePassedText& text,
                              std::string_view original) {
  JsonErrorPlace place;
  place.message = simdjson::error_message(error);
  size_t offset = std::string_view::npos;
  switch (error) {
    case simdjson::EMPTY:
      offset = text.size();
      break;
    case simdjson::UTF8_ERROR:
      offset = firstInvalidUtf8(text.view());
      break;
    case simdjson::UNCLOSED_STRING:
      offset = text.view().rfind('"');
      break;
    default:
      offset = walkForErrorOffset(text);
      break;
  }
  if (offset != std::string_view::npos) {
    place.located = true;
    place.position = textPosition(original, text.originalOffset(offset));
  }
  return place;
}

const char* jsonKindName(simdjson::dom::element_type type) {
  using T = simdjson::dom::element_type;
  switch (type) {
    case T::ARRAY:
      return "an array";
    case T::OBJECT:
      return "an object";
    case T::INT64:
    case T::UINT64:
    case T::DOUBLE:
      return "a number";
    case T::STRING:
      return "a string";
    case T::BOOL:
      return "true or false";
    case T::NULL_VALUE:
      return "null";
  }
  return "a value";
}

}  // namespace kaiwa::game
