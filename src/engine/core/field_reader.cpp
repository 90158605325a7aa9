/*
 * Reads typed values by key from a set of JSON fields. Every read notes its key through take, even
 * when the key is missing or has the wrong type, so unreadKeys can later list the keys nobody
 * asked for. A read that returns false leaves the caller's variable as it was, so defaults set
 * beforehand survive.
 */
#include "engine/core/field_reader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kaiwa {

const Json* FieldReader::take(std::string_view key) const {
  if (std::find(read_.begin(), read_.end(), key) == read_.end()) read_.emplace_back(key);
  return fields_.find(key);
}

// One number a float can hold; a refusal is kept for a number beyond the float range.
bool FieldReader::number(const Json& n, std::string_view key, float& out) const {
  if (!n.isNumber()) return false;
  if (toFloat(n.asNumber(), out)) return true;
  refuse("field '" + std::string(key) + "' is beyond the float range");
  return false;
}

// An array of `min` to `max` such numbers; `out` is untouched unless every one fits.
bool FieldReader::numbers(const Json& j, size_t min, size_t max, std::string_view key,
                          float* out) const {
  // The local array holds four floats, so a `max` above 4 is refused outright.
  if (!j.isArray() || j.size() < min || j.size() > max || max > 4) return false;
  float v[4];
  for (size_t i = 0; i < j.size(); ++i)
    if (!number(j[i], key, v[i])) return false;
  std::copy(v, v + j.size(), out);
  return true;
}

// Does not go through take, so a key that is only tested here still counts as unread.
bool FieldReader::has(std::string_view key) const {
  return fields_.find(key) != nullptr;
}

bool FieldReader::read(std::string_view key, bool& out) const {
  const Json* j = take(key);
  if (!j || !j->isBool()) return false;
  out = j->asBool();
  return true;
}

bool FieldReader::read(std::string_view key, int& out) const {
  const Json* j = take(key);
  if (!j || !j->isNumber()) return false;
  double d = j->asNumber();
  // Checked before the cast, which is undefined for a value outside int's range; NaN fails the
  // test too. A fraction is cut toward zero: 2.9 reads as 2 and -2.9 as -2.
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) return false;
  out = static_cast<int>(d);
  return true;
}

// Compares as doubles before narrowing, so 1e39, the infinities and NaN are refused with `out`
// untouched. A value in range may still be rounded to the nearest float.
bool toFloat(double value, float& out) {
  if (!(value >= -static_cast<double>(FLT_MAX) && value <= static_cast<double>(FLT_MAX)))
    return false;
  out = static_cast<float>(value);
  return true;
}

bool FieldReader::read(std::string_view key, float& out) const {
  const Json* j = take(key);
  return j && number(*j, key, out);
}

bool FieldReader::read(std::string_view key, double& out) const {
  const Json* j = take(key);
  if (!j || !j->isNumber()) return false;
  out = j->asNumber();
  return true;
}

bool FieldReader::read(std::string_view key, std::string& out) const {
  const Json* j = take(key);
  if (!j || !j->isString()) return false;
  out = j->asString();
  return true;
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool FieldReader::read(std::string_view key, Vec2& out) const {
  const Json* j = take(key);
  float v[2];
  if (!j || !numbers(*j, 2, 2, key, v)) return false;
  out = {v[0], v[1]};
  return true;
}

// Takes "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers. Array values are used as they
// are, neither divided by 255 nor clamped.
bool FieldReader::read(std::string_view key, Color& out) const {
  const Json* j = take(key);
  if (!j) return false;
  if (j->isString()) {
    const std::string& s = j->asString();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Each pass reads one pair of digits: "#FF8000" gives 1, 128/255 (about 0.502) and 0, and the
    // alpha keeps its preset 1 because there is no fourth pair.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
      if (hi < 0 || lo < 0) return false;
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  // With three numbers only the first three slots are overwritten, so the alpha stays 1.
  float v[4] = {1, 1, 1, 1};
  if (!numbers(*j, 3, 4, key, v)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool FieldReader::read(std::string_view key, ViewRect& out) const {
  const Json* j = take(key);
  float v[4];
  if (!j || !numbers(*j, 4, 4, key, v)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool FieldReader::read(std::string_view key, std::vector<std::string>& out) const {
  const Json* j = take(key);
  if (!j || !j->isArray()) return false;
  // Built aside and moved in, so the list replaces the old contents instead of adding to them.
  std::vector<std::string> v;
  for (const Json& item : j->items()) v.push_back(item.asString());
  out = std::move(v);
  return true;
}

// Marks the key as read but checks nothing inside it; that is left to the caller. A missing key
// yields a shared static null, so the returned reference is valid either way.
const Json& FieldReader::raw(std::string_view key) const {
  const Json* j = take(key);
  static const Json null;
  return j ? *j : null;
}

std::vector<std::string> FieldReader::unreadKeys() const {
  std::vector<std::string> out;
  for (const std::string& k : fields_.keys()) {
    // "type" is not reported even when no read asked for it.
    if (k == "type") continue;
    if (std::find(read_.begin(), read_.end(), k) == read_.end()) out.push_back(k);
  }
  return out;
}

}  // namespace kaiwa
