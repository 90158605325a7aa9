#include "engine/core/settings.h"

#include <charconv>
#include <cstdio>

#include "engine/core/json.h"

namespace kaiwa {

std::optional<std::string> Settings::loadFile(const std::string& path) {
  JsonResult r = parseJsonFile(path);
  if (!r.ok()) return r.error;
  if (!r.value.isObject()) return path + ": the settings must be one JSON object";
  for (size_t i = 0; i < r.value.size(); ++i) {
    const std::string& key = r.value.keys()[i];
    const Json& v = r.value[i];
    switch (v.kind()) {
      case Json::Kind::String: values_[key] = v.asString(); break;
      case Json::Kind::Bool: values_[key] = v.asBool() ? "true" : "false"; break;
      case Json::Kind::Number: {
        char buf[64];
        double d = v.asNumber();
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
        values_[key] = ec == std::errc() ? std::string(buf, end) : std::to_string(d);
        break;
      }
      case Json::Kind::Null: break;
      default: return path + ": setting '" + key + "' must be a string, number or boolean";
    }
  }
  return std::nullopt;
}

std::optional<std::string> Settings::applyOverride(std::string_view assignment) {
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) return "expected key=value, got '" + std::string(assignment) + "'";
  values_[std::string(assignment.substr(0, eq))] = std::string(assignment.substr(eq + 1));
  return std::nullopt;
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

bool Settings::getBool(std::string_view key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (it->second == "true" || it->second == "1") return true;
  if (it->second == "false" || it->second == "0") return false;
  return fallback;
}

}  // namespace kaiwa
