#pragma once
// The implementer's settings (data URL, font, ad-unit identifiers, links...): read from
// content/settings.json, overridden by `--set key=value` on the command line. Values are kept
// as text and converted on read, so an override never changes a setting's kind by accident.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kaiwa {

class Settings {
 public:
  // Loads a flat JSON object of strings, numbers and booleans; an error text when it fails.
  std::optional<std::string> loadFile(const std::string& path);
  // "key=value"; an error text when there is no '='.
  std::optional<std::string> applyOverride(std::string_view assignment);
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  long long getInt(std::string_view key, long long fallback) const;
  double getDouble(std::string_view key, double fallback) const;
  bool getBool(std::string_view key, bool fallback) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace kaiwa
