#pragma once
// JSON records read and written by field name. A record lists its fields once, as a tuple of
// (name, member) pairs; declaring it needs no JSON header, so records can live in widely
// included headers while only the .cpp that reads or writes them includes this one:
//
//   struct CheckResult {
//     std::string msg;
//     int code = 0;
//     static constexpr auto jsonFields() {
//       return std::tuple{std::pair{"msg", &CheckResult::msg}, std::pair{"code",
//       &CheckResult::code}};
//     }
//   };
//
// A type that cannot be changed may instead have a free function found by argument-dependent
// lookup: `constexpr auto jsonFields(std::type_identity<T>)`.
//
// Field types: bool, integers (range-checked), float, double, std::string, std::vector and
// std::optional of those, and nested records. Reading keeps the default of an absent field,
// ignores unknown keys, and keeps the default of a field of the wrong type, reporting it.
#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/platform/guarded_read.h"

namespace eng {
namespace json_record_detail {

template <class T>
concept HasMemberFields = requires {
  T::jsonFields();
};
template <class T>
concept HasFreeFields = requires {
  jsonFields(std::type_identity<T>{});
};
template <class T>
concept Record = HasMemberFields<T> || HasFreeFields<T>;

template <class T>
constexpr auto fieldsOf() {
  if constexpr (HasMemberFields<T>) {
    return T::jsonFields();
  } else {
    return jsonFields(std::type_identity<T>{});
  }
}

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

template <class J>
const char* typeName(const J& j) {
  if (j.is_boolean()) return "a boolean";
  if (j.is_number_integer()) return "an integer";
  if (j.is_number_float()) return "a number";
  if (j.is_string()) return "a string";
  if (j.is_array()) return "an array";
  if (j.is_object()) return "an object";
  return "null";
}

template <class T>
const char* expected() {
  if constexpr (std::same_as<T, bool>) {
    return "true or false";
  } else if constexpr (Integer<T>) {
    return "an integer in range";
  } else if constexpr (std::floating_point<T>) {
    return "a number";
  } else if constexpr (std::same_as<T, std::string>) {
    return "a string";
  } else if constexpr (IsVector<T>::value) {
    return "an array";
  } else {
    return "an object";
  }
}

inline std::string lastSegment(const std::string& path) {
  size_t dot = path.find_last_of('.');
  std::string last = dot == std::string::npos ? path : path.substr(dot + 1);
  return last.substr(0, last.find('['));
}

template <class T, class J>
void report(const J& j, const std::string& path, std::vector<std::string>* errors) {
  if (!errors) return;
  std::string shown;
  if (isSecretName(lastSegment(path))) {
    shown = "(hidden)";
  } else {
    shown = boundedDump(j, 57);
  }
  errors->push_back("field \"" + path + "\": expected " + expected<T>() + ", found " + typeName(j) +
                    " " + shown + "; kept the default");
}

template <Integer T, class J>
bool integerFrom(const J& j, T& out) {
  if (j.is_number_unsigned()) {
    auto u = j.template get<uint64_t>();
    if (!std::in_range<T>(u)) return false;
    out = static_cast<T>(u);
    return true;
  }
  if (j.is_number_integer()) {
    auto i = j.template get<int64_t>();
    if (!std::in_range<T>(i)) return false;
    out = static_cast<T>(i);
    return true;
  }
  if (j.is_number_float()) {
    double d = j.template get<double>();
    // max + 1 is exact as a double even where max itself is not.
    double lo = static_cast<double>(std::numeric_limits<T>::min());
    double hiExclusive = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    if (!std::isfinite(d) || d != std::trunc(d) || d < lo || d >= hiExclusive) return false;
    out = static_cast<T>(d);
    return true;
  }
  return false;
}

template <class T, class J>
bool readValue(const J& j, T& out, const std::string& path, std::vector<std::string>* errors);

template <class T, class J>
void readFields(const J& obj, T& record, const std::string& prefix,
                std::vector<std::string>* errors) {
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              const auto& [name, member] = field;
              auto it = obj.find(name);
              if (it == obj.end()) return;
              std::string path = prefix.empty() ? std::string(name) : prefix + "." + name;
              readValue(*it, record.*member, path, errors);
            }(),
            ...);
      },
      fieldsOf<T>());
}

// Reads one value into `out`; on a mismatch leaves `out` as it was, reports, returns false.
template <class T, class J>
bool readValue(const J& j, T& out, const std::string& path, std::vector<std::string>* errors) {
  if constexpr (std::same_as<T, bool>) {
    if (!j.is_boolean()) return report<T>(j, path, errors), false;
    out = j.template get<bool>();
  } else if constexpr (Integer<T>) {
    if (!integerFrom(j, out)) return report<T>(j, path, errors), false;
  } else if constexpr (std::floating_point<T>) {
    if (!j.is_number()) return report<T>(j, path, errors), false;
    out = static_cast<T>(j.template get<double>());
  } else if constexpr (std::same_as<T, std::string>) {
    if (!j.is_string()) return report<T>(j, path, errors), false;
    out = j.template get<std::string>();
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    typename T::value_type v = out.value_or(typename T::value_type{});
    if (!readValue(j, v, path, errors)) return false;
    out = std::move(v);
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return report<T>(j, path, errors), false;
    T items;
    items.reserve(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      typename T::value_type v{};
      ok &= readValue(j[i], v, path + "[" + std::to_string(i) + "]", errors);
      items.push_back(std::move(v));
    }
    if (!ok) return false;  // a list is taken whole or not at all
    out = std::move(items);
  } else if constexpr (Record<T>) {
    if (!j.is_object()) return report<T>(j, path, errors), false;
    readFields(j, out, path, errors);
  } else {
    static_assert(sizeof(T) == 0, "unsupported field type in a JSON record");
  }
  return true;
}

template <class T>
nlohmann::ordered_json writeValue(const T& v) {
  using J = nlohmann::ordered_json;
  if constexpr (std::same_as<T, float>) {
    // Through the float's shortest text, so 0.1f is written 0.1, not 0.10000000149011612.
    if (!std::isfinite(v)) return J(nullptr);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return J(d);
  } else if constexpr (IsOptional<T>::value) {
    return v ? writeValue(*v) : J(nullptr);
  } else if constexpr (IsVector<T>::value) {
    J arr = J::array();
    for (const auto& e : v) arr.push_back(writeValue(e));
    return arr;
  } else if constexpr (Record<T>) {
    J obj = J::object();
    std::apply(
        [&](const auto&... field) {
          ((obj[std::get<0>(field)] = writeValue(v.*(std::get<1>(field)))), ...);
        },
        fieldsOf<T>());
    return obj;
  } else {
    return J(v);
  }
}

template <class T, class J>
bool readTop(const J& j, T& record, std::vector<std::string>* errors) {
  if (!j.is_object()) {
    if (errors) errors->push_back(std::string("expected a JSON object, found ") + typeName(j));
    return false;
  }
  readFields(j, record, "", errors);
  return true;
}

}  // namespace json_record_detail

// Fills `record` from a JSON object. False (record untouched) when the input is not a JSON
// object; field problems are appended to `errors` and do not make the read fail.
template <json_record_detail::Record T>
bool readRecord(const nlohmann::json& json, T& record, std::vector<std::string>* errors = nullptr) {
  return json_record_detail::readTop(json, record, errors);
}
template <json_record_detail::Record T>
bool readRecord(const nlohmann::ordered_json& json, T& record,
                std::vector<std::string>* errors = nullptr) {
  return json_record_detail::readTop(json, record, errors);
}
// From text; anything that converts to std::string_view.
template <json_record_detail::Record T, class Text>
requires std::convertible_to<const Text&, std::string_view> &&
    (!nlohmann::detail::is_basic_json<Text>::value) bool readRecord(
        const Text& text, T& record, std::vector<std::string>* errors = nullptr) {
  nlohmann::json j;
  if (auto e = parseJson(std::string_view(text), "(text)", j)) {
    if (errors) errors->push_back(e->message());
    return false;
  }
  return json_record_detail::readTop(j, record, errors);
}

// The record as a JSON object with its fields in the listed order.
template <json_record_detail::Record T>
nlohmann::ordered_json writeRecord(const T& record) {
  return json_record_detail::writeValue(record);
}
// As text; invalid UTF-8 in strings is replaced rather than thrown over.
template <json_record_detail::Record T>
std::string writeRecordText(const T& record, int indent = -1) {
  return writeRecord(record).dump(indent, ' ', false,
                                  nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace eng
