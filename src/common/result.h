// Result<T>: a value or one failure.
//
// Every operation of the back end answers either its value or the exact text a page receives when it
// fails; no exception crosses a command boundary. A failure may also carry a code, for callers that
// act on the kind of failure rather than show it: the OS seam puts the system's error number there
// (or a code of its own that its header names). Build a failure with `yx::fail("text")` or
// `yx::fail("text", code)`.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace yx {

// The failure half of a Result: the error text exactly as a page will receive it, and its code.
struct Failure {
  std::string text;
  int code = 0;  // 0: the failure has no code
};

inline Failure fail(std::string text, int code = 0) { return Failure{std::move(text), code}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Failure f) : v_(std::in_place_index<1>, std::move(f)) {}    // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { assert(!ok()); return std::get<1>(v_).text; }
  int code() const { assert(!ok()); return std::get<1>(v_).code; }
  const Failure& failure() const { assert(!ok()); return std::get<1>(v_); }
  Failure take_failure() && { assert(!ok()); return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Failure> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure f) : failed_(true), failure_(std::move(f)) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { assert(failed_); return failure_.text; }
  int code() const { assert(failed_); return failure_.code; }
  const Failure& failure() const { assert(failed_); return failure_; }
  Failure take_failure() && { return std::move(failure_); }

 private:
  bool failed_ = false;
  Failure failure_;
};

using Status = Result<void>;

}  // namespace yx
