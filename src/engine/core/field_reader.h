#pragma once
// Reads a component's editor fields from its entry in a template or the main scene. Each
// `read` leaves the target untouched when the key is absent or has the wrong kind, so a
// component's defaults stand unless the content sets them. Keys nobody read are reported, so
// a misspelt field in content shows up in the log instead of silently doing nothing.
//
// A number a float cannot hold is refused like a value of the wrong kind, and the refusal is
// kept (naming the field) for the template reader to log; a component may add refusals of
// its own for values it cannot use.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/types.h"

namespace kaiwa {

class FieldReader {
 public:
  explicit FieldReader(const Json& fields) : fields_(fields) {}

  bool has(std::string_view key) const;
  bool read(std::string_view key, bool& out) const;
  bool read(std::string_view key, int& out) const;
  bool read(std::string_view key, float& out) const;
  bool read(std::string_view key, double& out) const;
  bool read(std::string_view key, std::string& out) const;
  bool read(std::string_view key, Vec2& out) const;   // [x, y]
  bool read(std::string_view key, Color& out) const;  // [r, g, b] or [r, g, b, a], or "#rrggbb[aa]"
  bool read(std::string_view key, ViewRect& out) const;  // [x, y, width, height]
  bool read(std::string_view key, std::vector<std::string>& out) const;
  const Json& raw(std::string_view key) const;

  // Keys present in the content that no read asked for ("type" excepted).
  std::vector<std::string> unreadKeys() const;
  // What was refused, one line each ("field 'size' is beyond the float range").
  const std::vector<std::string>& refusals() const { return refusals_; }
  void refuse(std::string line) const { refusals_.push_back(std::move(line)); }

 private:
  const Json* take(std::string_view key) const;
  bool number(const Json& n, std::string_view key, float& out) const;
  bool numbers(const Json& j, size_t min, size_t max, std::string_view key, float* out) const;
  const Json& fields_;
  mutable std::vector<std::string> read_;
  mutable std::vector<std::string> refusals_;
};

// `value` as a float when a float can hold it (the nearest float; tiny values become 0);
// false for a value beyond the float range or not a number, converting which is undefined.
bool toFloat(double value, float& out);

}  // namespace kaiwa
