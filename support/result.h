// A value, or the reason there is none: what every operation that can fail returns, so that
// the caller decides what a failure means and how to say it.
//
//   result<float> x = parse_coordinate(word, codeset);
//   if (!x) return failed(x.reason());
//   use(x.value());
//
// The reason is one line of text for a message, without the program's name or a final full
// stop ("No space left on device", "\"1,5\" is not a number").
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace support {

/// The reason an operation failed; converts to any result.
struct failure {
  std::string reason;
};

/// A failure with this reason.
inline failure failed(std::string reason) { return failure{std::move(reason)}; }

/// A T, or the failure that stands in its place.
template <class T>
class result {
 public:
  result(T value) : v_(std::move(value)) {}
  result(failure f) : v_(std::move(f)) {}

  /// True when there is a value.
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  /// The value; only when ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }

  /// Why there is no value; only when !ok().
  const std::string& reason() const { return std::get<1>(v_).reason; }

 private:
  std::variant<T, failure> v_;
};

/// An operation that gives nothing but success, or the failure.
template <>
class result<void> {
 public:
  result() = default;
  result(failure f) : failed_(true), reason_(std::move(f.reason)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& reason() const { return reason_; }

 private:
  bool failed_ = false;
  std::string reason_;
};

}  // namespace support
