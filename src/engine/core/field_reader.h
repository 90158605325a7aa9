#pragma once
// Reads a component's editor fields from its entry in a template or the main scene. Each
// `read` leaves the target untouched when the key is absent or has the wrong kind, so a
// component's defaults stand unless the content sets them. Keys nobody read are reported, so
// a misspelt field in content shows up in the log instead of silently doing nothing.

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
  bool read(std::string_view key, Vec2& out) const;     // [x, y]
  bool read(std::string_view key, Color& out) const;    // [r, g, b] or [r, g, b, a], or "#rrggbb[aa]"
  bool read(std::string_view key, ViewRect& out) const; // [x, y, width, height]
  bool read(std::string_view key, std::vector<std::string>& out) const;
  const Json& raw(std::string_view key) const;

  // Keys present in the content that no read asked for ("type" excepted).
  std::vector<std::string> unreadKeys() const;

 private:
  const Json* take(std::string_view key) const;
  const Json& fields_;
  mutable std::vector<std::string> read_;
};

}  // namespace kaiwa
