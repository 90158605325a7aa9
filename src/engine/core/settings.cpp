/*
 * Takes settings in as text from a JSON object or a key=value string and hands them out as text,
 * numbers or booleans. Both ways in go through check, which asks the rule table first and then the
 * kinds that files gave their keys, and a value is stored only once it fits. Files therefore have
 * to be loaded before overrides that name keys without a rule. The getters do not consult the
 * rules again: they convert the whole stored text or return the caller's fallback.
 */
#include "engine/core/settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/json.h"
#include "engine/net/web_url.h"

namespace kaiwa {

namespace {

enum class Takes { Text, WebUrlOrNothing, WholeNumber, Choice };

// Both min and max are inclusive and count only for WholeNumber. The views must outlive the table,
// which string literals do.
struct Rule {
  std::string_view key;
  Takes takes;
  long long min = 0;
  long long max = 0;
  // For a choice: the words it takes besides nothing, and how they are named in a refusal.
  std::string_view first = {}, second = {};
};

// The settings the engine and the program read. The fetch cap stops at 1 GiB: a data file is
// read into memory whole, several times over while it is parsed.
constexpr Rule kRules[] = {
    {"data_url", Takes::WebUrlOrNothing},
    // The links the title opens in the browser.
    {"privacy_policy_url", Takes::WebUrlOrNothing},
    {"osusume_url_0", Takes::WebUrlOrNothing},
    {"osusume_url_1", Takes::WebUrlOrNothing},
    {"osusume_url_2", Takes::WebUrlOrNothing},
    {"osusume_url_3", Takes::WebUrlOrNothing},
    {"osusume_url_4", Takes::WebUrlOrNothing},
    {"font_family", Takes::Text},
    {"ca_file", Takes::Text},
    {"fetch_max_body_bytes", Takes::WholeNumber, 1, 1LL << 30},
    {"seed", Takes::WholeNumber, 0, std::numeric_limits<long long>::max()},
    {"window_width", Takes::WholeNumber, 64, 8192},
    {"window_height", Takes::WholeNumber, 64, 8192},
    // Checked with the others, so a bad value in a settings file costs that file, not the start.
    {"renderer", Takes::Choice, 0, 0, "gpu", "software"},
};

const Rule* ruleFor(std::string_view key) {
  for (const Rule& rule : kRules)
    if (rule.key == key) return &rule;
  return nullptr;
}

// Makes a refused value fit for one log line: cut after 60 bytes, with control characters such as
// a line break turned into '?'.
std::string shown(std::string_view value) {
  constexpr size_t kMax = 60;
  std::string text(value.substr(0, kMax));
  if (value.size() > kMax) text += "...";
  // The cast matters where char is signed: the bytes of UTF-8 text beyond ASCII would be negative
  // there, count as below 0x20 and turn into '?'.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return "'" + text + "'";
}

// from_chars also reads "inf" and "nan", which the isfinite test turns away; the end test refuses
// trailing text, as in "1.5x".
bool parsesAsNumber(std::string_view text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(v);
}

}  // namespace

std::optional<long long> parseWholeNumber(std::string_view text, long long min, long long max) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character that does not fit, so "12px" gives 12 with end at the
  // 'p' and is refused here. A number too large for long long comes back as an error in ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (v < min || v > max) return std::nullopt;
  return v;
}

std::optional<std::string> Settings::check(std::string_view key, std::string_view value) const {
  const std::string named = "setting '" + std::string(key) + "' ";
  // A rule wins over the kind a file gave: window_width given as "wide" is recorded as Text, yet
  // must still be a whole number from 64 to 8192.
  if (const Rule* rule = ruleFor(key)) {
    switch (rule->takes) {
      case Takes::Text:
        return std::nullopt;
      case Takes::WebUrlOrNothing:
        if (value.empty() || webUrlProblem(value).empty()) return std::nullopt;
        return named + "takes an http or https URL, or nothing, not " + shown(value) + " (" +
               webUrlProblem(value) + ")";
      case Takes::WholeNumber:
        if (parseWholeNumber(value, rule->min, rule->max)) return std::nullopt;
        return named + "takes a whole number from " + std::to_string(rule->min) + " to " +
               std::to_string(rule->max) + ", not " + shown(value);
      case Takes::Choice:
        if (value.empty() || value == rule->first || value == rule->second) return std::nullopt;
        return named + "takes " + std::string(rule->first) + " or " + std::string(rule->second) +
               ", not " + shown(value);
    }
  }
  const auto file_kind = file_kinds_.find(key);
  if (file_kind == file_kinds_.end()) return "unknown setting '" + std::string(key) + "'";
  switch (file_kind->second) {
    case Kind::Text:
      return std::nullopt;
    case Kind::Number:
      if (parsesAsNumber(value)) return std::nullopt;
      return named + "takes a number, not " + shown(value);
    case Kind::Switch:
      if (value == "true" || value == "false" || value == "1" || value == "0") return std::nullopt;
      return named + "takes true or false, not " + shown(value);
  }
  return std::nullopt;
}

Result<> Settings::loadFile(const std::string& path, Keys keys) {
  const bool any_key = keys == Keys::Any;
  JsonResult r = parseJsonFile(path);
  if (!r.ok()) return fail(r.error);
  if (!r.value.isObject()) return fail(path + ": the settings must be one JSON object");
  for (size_t i = 0; i < r.value.size(); ++i) {
    const std::string& key = r.value.keys()[i];
    const Json& v = r.value[i];
    std::string text;
    switch (v.kind()) {
      case Json::Kind::String:
        text = v.asString();
        // Recorded before check runs, so a key without a rule is already known there. With
        // Keys::Known nothing is recorded, and a new key is refused as unknown.
        if (any_key) file_kinds_[key] = Kind::Text;
        break;
      case Json::Kind::Bool:
        text = v.asBool() ? "true" : "false";
        if (any_key) file_kinds_[key] = Kind::Switch;
        break;
      case Json::Kind::Number: {
        char buf[64];
        // Writes the shortest text that reads back as the same double, so 0.1 is stored as "0.1"
        // and getDouble returns the same value.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.asNumber());
        text = ec == std::errc() ? std::string(buf, end) : std::to_string(v.asNumber());
        if (any_key) file_kinds_[key] = Kind::Number;
        break;
      }
      // A null leaves the setting as it was and does not make its key known.
      case Json::Kind::Null:
        continue;
      default:
        return fail(path + ": setting '" + key + "' must be a string, number or boolean");
    }
    if (auto problem = check(key, text)) return fail(path + ": " + *problem);
    values_[key] = std::move(text);
  }
  return success();
}

Result<> Settings::applyOverride(std::string_view assignment) {
  // Only the first '=' splits, so "a=b=c" gives key a and value "b=c". An empty value gets past
  // the test below and is left to check.
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0)
    return fail("expected key=value, got " + shown(assignment));
  const std::string_view key = assignment.substr(0, eq);
  const std::string_view value = assignment.substr(eq + 1);
  if (auto problem = check(key, value)) return fail(*problem);
  values_[std::string(key)] = std::string(value);
  return success();
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

long long Settings::getInt(std::string_view key, long long fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  long long v = 0;
  const std::string& s = it->second;
  // The whole text has to be an integer: "12.5" stops at the point and gives the fallback, not 12.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() ? v : fallback;
}

double Settings::getDouble(std::string_view key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  double v = 0;
  const std::string& s = it->second;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() ? v : fallback;
}

// Matches the four spellings exactly, so "TRUE" or "yes" gives the fallback.
bool Settings::getBool(std::string_view key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (it->second == "true" || it->second == "1") return true;
  if (it->second == "false" || it->second == "0") return false;
  return fallback;
}

}  // namespace kaiwa
