#pragma once
// Composite formatting with a template chosen at run time, as translated texts need:
//   "{0}"        the argument as is
//   "{0,5}"      right-aligned in 5 characters ("{0,-5}" left-aligned)
//   "{0:D2}"     integer, at least 2 digits, zero-padded
//   "{0:F1}"     fixed point, 1 decimal (F alone: 2), halves rounded away from zero
//   "{0:N0}"     as F, with "," between thousands
//   "{{" "}}"    literal braces
// A bad template (unclosed brace, missing argument, unknown format) never throws: it is
// logged once and returned unchanged, so the player sees the raw text instead of a crash.
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class FormatArg {
 public:
  using Value = std::variant<int64_t, double, std::string>;

  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T v)
      : value_(static_cast<int64_t>(v)) {}
  FormatArg(bool v) : value_(std::string(v ? "True" : "False")) {}
  FormatArg(char c) : value_(std::string(1, c)) {}
  FormatArg(float v) : value_(static_cast<double>(v)) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}
  FormatArg(const std::string& v) : value_(v) {}
  FormatArg(std::string&& v) : value_(std::move(v)) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

std::string formatCompositeList(std::string_view templ, std::span<const FormatArg> args);

template <class... Args>
std::string formatComposite(std::string_view templ, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return formatCompositeList(templ, {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return formatCompositeList(templ, list);
  }
}

}  // namespace eng
