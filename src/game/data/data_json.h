#pragma once
// The JSON side of reading a data file, shared by the loader and the checker: parsing the
// pre-passed text with simdjson's DOM, naming JSON kinds in messages, and placing a parse error
// on a line and column of the original file. simdjson's DOM reports only an error code, so the
// place is found again, on the failure path only, with its On Demand reader walking the whole
// document, or from the text itself for the errors found before any structure is known.

#include <simdjson.h>

#include <string>
#include <string_view>

#include "game/data/data_text.h"

namespace kaiwa::game {

static_assert(PrePassedText::kPadding >= simdjson::SIMDJSON_PADDING);

inline simdjson::error_code parseDataJson(simdjson::dom::parser& parser, const PrePassedText& text,
                                          simdjson::dom::element& root) {
  return parser.parse(text.data(), text.size(), false).get(root);
}

struct JsonErrorPlace {
  std::string message;   // simdjson's own words for the error
  bool located = false;  // false when no place could be found
  TextPosition position;
};

JsonErrorPlace placeJsonError(simdjson::error_code error, const PrePassedText& text,
                              std::string_view original);

// "a string", "an object", "a number", ... for messages about wrong kinds.
const char* jsonKindName(simdjson::dom::element_type type);

}  // namespace kaiwa::game
