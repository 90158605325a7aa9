#pragma once
// An owned, immutable JSON tree for content files (templates, the main scene, settings).
// Parsed once with simdjson and then read many times when templates are cloned, so lookups
// are plain member access. Object members keep their file order; a key written twice keeps
// its first value.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kaiwa {

// Appends `s` as a JSON string, quotes included: quote, backslash and control characters
// escaped, everything else (UTF-8 included) as it is.
void appendJsonString(std::string& out, std::string_view s);
// `s` as a JSON string, quotes included.
std::string jsonQuoted(std::string_view s);

class Json {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Json() = default;
  static Json boolean(bool b);
  static Json number(double d);
  static Json string(std::string s);
  static Json array(std::vector<Json> items);
  static Json object(std::vector<std::pair<std::string, Json>> members);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  bool asBool(bool fallback = false) const { return isBool() ? bool_ : fallback; }
  double asNumber(double fallback = 0.0) const { return isNumber() ? number_ : fallback; }
  const std::string& asString() const;  // empty unless a string

  // Array items, or object members' values in file order.
  const std::vector<Json>& items() const { return items_; }
  const std::vector<std::string>& keys() const { return keys_; }
  size_t size() const { return items_.size(); }
  const Json& operator[](size_t i) const;
  // Member by key; a null Json when absent or when this is not an object.
  const Json& operator[](std::string_view key) const;
  const Json* find(std::string_view key) const;

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  double number_ = 0.0;
  std::string string_;
  std::vector<Json> items_;
  std::vector<std::string> keys_;  // objects only, parallel to items_
};

struct JsonResult {
  Json value;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

JsonResult parseJson(std::string_view text);
JsonResult parseJsonFile(const std::string& path);

}  // namespace kaiwa
