// A value or an error, for calls whose failure the caller must handle. It has the members of
// std::expected that the code uses, so that it can become an alias of it later.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

struct Error {
  int code = 0;      // a Windows, errno or interface result code, as the caller documents
  std::string text;  // for the log; never parsed
};

// Wraps an Error on its way into a Result, as std::unexpected does.
struct Unexpected {
  Error error;
};
inline Unexpected MakeError(int code, std::string text) { return Unexpected{Error{code, std::move(text)}}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(Unexpected e) : m_state(std::in_place_index<1>, std::move(e.error)) {}

  bool has_value() const { return m_state.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { assert(has_value()); return std::get<0>(m_state); }
  const T& value() const& { assert(has_value()); return std::get<0>(m_state); }
  T&& value() && { assert(has_value()); return std::get<0>(std::move(m_state)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  template <typename U>
  T value_or(U&& other) const& { return has_value() ? value() : static_cast<T>(std::forward<U>(other)); }

  const Error& error() const { assert(!has_value()); return std::get<1>(m_state); }

 private:
  std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Unexpected e) : m_error(std::move(e.error)), m_failed(true) {}

  bool has_value() const { return !m_failed; }
  explicit operator bool() const { return has_value(); }
  void value() const { assert(has_value()); }
  const Error& error() const { assert(m_failed); return m_error; }

 private:
  Error m_error;
  bool m_failed = false;
};
