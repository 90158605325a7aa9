#pragma once
// The outcome of fallible work (files, the store, the server, libraries loaded at run time,
// settings): the value, or the reason the work failed, in one sentence fit for a log line.
// The type is [[nodiscard]], so a call whose failure would be lost does not compile; a caller
// that really has nothing to do on failure says so with `ignore()`.
//
//   Result<int> port = parsePort(text);
//   if (!port) return fail("bad --port: " + port.reason());
//   use(*port);
//
// Not for broken invariants (those assert) and not for "nothing there" answers that are no
// failure (those are std::optional).

#include <optional>
#include <string>
#include <utility>

namespace kaiwa {

// The reason of a failed Result; converts to a Result of any type.
struct Failure {
  std::string reason;
};

inline Failure fail(std::string reason) {
  return Failure{std::move(reason)};
}

template <class T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit, as a return value
  Result(Failure failure) : reason_(std::move(failure.reason)) {}  // NOLINT: as above

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Empty on success.
  const std::string& reason() const { return reason_; }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The value, or `fallback` on failure.
  T valueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
  void ignore() const {}

 private:
  std::optional<T> value_;
  std::string reason_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : ok_(false), reason_(std::move(failure.reason)) {}  // NOLINT

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& reason() const { return reason_; }
  void ignore() const {}

 private:
  bool ok_ = true;
  std::string reason_;
};

// The success of a Result<void>, for a return statement that reads as one.
inline Result<void> success() {
  return {};
}

}  // namespace kaiwa
