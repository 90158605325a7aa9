#pragma once
// Conversions from the texts of the data file to numbers. Content numbers are written as text
// ("12", " 7 ", "0.5"), and a value that only looks like a number must not slip through:
// these accept the plain decimal forms and nothing more, so "inf", "nan", hex, a second point
// or trailing text are failures rather than a silently different value.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kaiwa::game {

// A decimal integer in the signed 32-bit range: an optional sign, then digits only. Blanks
// (space or tab) may stand before and after.
std::optional<int32_t> parseInt32(std::string_view text);

// A decimal number read into a float: an optional sign, digits with at most one point among
// or around them ("0.5", ".5", "5.", "5"), blanks around as for integers. No exponent. A value
// too large or too small in magnitude for a float fails instead of becoming infinity or zero.
std::optional<float> parseFloat32(std::string_view text);

}  // namespace kaiwa::game
