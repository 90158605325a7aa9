#pragma once
// What libc++ 14 lacks of the C++20 library the game uses, included ahead of every source of
// the browser build: floating-point std::from_chars and std::to_chars (shortest form),
// std::make_unique_for_overwrite, std::bit_cast, and glibc's malloc_trim (nothing to give back
// there).
// Compiled only there; the desktop's library has them all.

#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
// The compiler has it; the library of this release does not yet name it.
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}
#endif

namespace kaiwa_compat {
// Decimal and "inf"/"nan" text as std::chars_format::general takes it: no leading space, no
// '+', no hexadecimal (a "0x" reads as the 0 before it, as the standard function does).
template <class F>
from_chars_result parseFloat(const char* first, const char* last, F& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                     *p == 'I' || *p == 'n' || *p == 'N'))
    return {first, errc::invalid_argument};
  std::string text(first, last);
  if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    text.resize(static_cast<size_t>(p + 1 - first));
  char* end = nullptr;
  errno = 0;
  const long double parsed = std::strtold(text.c_str(), &end);
  const auto used = end - text.c_str();
  if (used == 0) return {first, errc::invalid_argument};
  const bool finite = parsed == parsed && parsed != numeric_limits<long double>::infinity() &&
                      parsed != -numeric_limits<long double>::infinity();
  if (errno == ERANGE ||
      (finite && (parsed > numeric_limits<F>::max() || parsed < numeric_limits<F>::lowest())))
    return {first + used, errc::result_out_of_range};
  value = static_cast<F>(parsed);
  return {first + used, errc()};
}
}  // namespace kaiwa_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return kaiwa_compat::parseFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return kaiwa_compat::parseFloat(first, last, value);
}

// The shortest text that reads back as the same double, as std::to_chars writes it.
inline to_chars_result to_chars(char* first, char* last, double value) {
  char buf[40];
  int n = 0;
  for (int precision = 1; precision <= 17; ++precision) {
    n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value || value != value) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = buf[i];
  return {first + n, errc()};
}

template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
template <class T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite() {
  return unique_ptr<T>(new T);
}

}  // namespace std

inline int malloc_trim(size_t) {
  return 0;
}
