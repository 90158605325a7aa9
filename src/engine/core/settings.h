#pragma once
// The implementer's settings (data URL, font, fetch cap, random seed, trusted certificates...):
// read from content/settings.json, overridden by `--set key=value` on the command line. Values
// are kept as text and converted on read, so an override never changes a setting's kind by
// accident.
//
// Every value is checked where it comes in, against what its setting takes: the settings this
// engine reads have a rule each (a whole number in a range, an http or https URL, a text); a
// key only the file names takes what the file gave it (a number, a boolean or a text). A value
// that does not fit, or an override of a key that names no setting, is refused with a message
// naming the setting and what it takes, rather than silently falling back to a default.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace kaiwa {

class Settings {
 public:
  // Loads a flat JSON object of strings, numbers and booleans; fails, saying why, when it
  // cannot or a value does not fit its setting. With Keys::Known (a user's file over the
  // game's own) every key must already name a setting, and takes what it takes there.
  enum class Keys { Any, Known };
  Result<> loadFile(const std::string& path, Keys keys = Keys::Any);
  // "key=value"; fails, saying why, when there is no '=', the key names no setting, or the
  // value does not fit it.
  Result<> applyOverride(std::string_view assignment);
  // Unchecked: for values the program itself decides.
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  long long getInt(std::string_view key, long long fallback) const;
  double getDouble(std::string_view key, double fallback) const;
  bool getBool(std::string_view key, bool fallback) const;

 private:
  enum class Kind { Text, Number, Switch };
  std::optional<std::string> check(std::string_view key, std::string_view value) const;

  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, Kind, std::less<>> file_kinds_;  // keys the file named, by JSON kind
};

// `text` as a decimal whole number in [min, max]: digits with an optional leading '-', nothing
// else (no '+', no spaces, no "0x"); nullopt otherwise.
std::optional<long long> parseWholeNumber(std::string_view text, long long min, long long max);

}  // namespace kaiwa
