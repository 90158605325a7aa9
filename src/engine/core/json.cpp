/*
 * Turns JSON text into an owned tree of Json values, and writes strings back out as JSON. simdjson
 * parses the text, then convert copies the result recursively through the static builders, so the
 * tree depends on neither the parser nor the text. Lookups by index or key that miss return one
 * shared null value, so they can be chained without checks.
 */
#include "engine/core/json.h"

#include <simdjson.h>

#include "engine/core/file_io.h"

namespace kaiwa {

namespace {

// Static because operator[] returns it by reference: in j["a"]["b"] a missing "a" yields this
// value, whose own lookup of "b" yields it again.
const Json& nullJson() {
  static const Json n;
  return n;
}

Json convert(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::OBJECT: {
      std::vector<std::pair<std::string, Json>> members;
      for (auto field : simdjson::dom::object(e)) {
        members.emplace_back(std::string(field.key), convert(field.value));
      }
      return Json::object(std::move(members));
    }
    case element_type::ARRAY: {
      std::vector<Json> items;
      for (auto item : simdjson::dom::array(e)) items.push_back(convert(item));
      return Json::array(std::move(items));
    }
    case element_type::STRING:
      return Json::string(std::string(std::string_view(e)));
    case element_type::INT64:
      // Numbers are kept as double, so whole numbers beyond 2^53 may be rounded: 9007199254740993
      // becomes 9007199254740992.
      return Json::number(static_cast<double>(int64_t(e)));
    case element_type::UINT64:
      return Json::number(static_cast<double>(uint64_t(e)));
    case element_type::DOUBLE:
      return Json::number(double(e));
    case element_type::BOOL:
      return Json::boolean(bool(e));
    case element_type::NULL_VALUE:
      break;
  }
  return Json();
}

}  // namespace

Json Json::boolean(bool b) {
  Json j;
  j.kind_ = Kind::Bool;
  j.bool_ = b;
  return j;
}

Json Json::number(double d) {
  Json j;
  j.kind_ = Kind::Number;
  j.number_ = d;
  return j;
}

Json Json::string(std::string s) {
  Json j;
  j.kind_ = Kind::String;
  j.string_ = std::move(s);
  return j;
}

Json Json::array(std::vector<Json> items) {
  Json j;
  j.kind_ = Kind::Array;
  j.items_ = std::move(items);
  return j;
}

Json Json::object(std::vector<std::pair<std::string, Json>> members) {
  Json j;
  j.kind_ = Kind::Object;
  for (auto& [key, value] : members) {
    // Searches the keys kept so far, so {"a":1,"b":2,"a":3} ends with keys a, b and values 1, 2.
    // Key and value are skipped together, which keeps the two vectors parallel.
    if (j.find(key)) continue;  // the first of a repeated key counts
    j.keys_.push_back(std::move(key));
    j.items_.push_back(std::move(value));
  }
  return j;
}

const std::string& Json::asString() const {
  static const std::string empty;
  return isString() ? string_ : empty;
}

const Json& Json::operator[](size_t i) const {
  return i < items_.size() ? items_[i] : nullJson();
}

const Json& Json::operator[](std::string_view key) const {
  const Json* j = find(key);
  return j ? *j : nullJson();
}

// A linear scan. Only objects fill keys_, so for every other kind the result is null.
const Json* Json::find(std::string_view key) const {
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return &items_[i];
  return nullptr;
}

JsonResult parseJson(std::string_view text) {
  simdjson::dom::parser parser;
  // simdjson may read a little past the end of its input, so it gets a padded copy. The parsed
  // elements point into the parser's memory, hence the full conversion before returning.
  simdjson::padded_string padded(text);
  simdjson::dom::element root;
  auto error = parser.parse(padded).get(root);
  if (error) return {Json(), simdjson::error_message(error)};
  return {convert(root), {}};
}

JsonResult parseJsonFile(const std::string& path) {
  std::optional<std::string> text = readFile(path);
  if (!text) return {Json(), "cannot read " + path};
  JsonResult r = parseJson(*text);
  if (!r.ok()) r.error = path + ": " + r.error;
  return r;
}

void appendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    // Where char is signed, UTF-8 bytes are negative and would pass for control characters below
    // 0x20.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

std::string jsonQuoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  appendJsonString(out, s);
  return out;
}

}  // namespace kaiwa
