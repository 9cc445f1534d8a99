/*
 * Expands "{index,width:style}" templates in a single pass from left to right. formatCompositeList
 * copies literal text, hands each opening brace to parseItem, has render turn the chosen argument
 * into text, and pads the result. The first failure abandons the partial output, reports through
 * reportOnce and returns the template itself. Rounding and grouping work on decimal strings, not
 * on floating-point values. The set of reported templates is the one piece of state shared between
 * calls, and a mutex guards it.
 */
#include "engine/core/format.h"

#include <fmt/format.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <set>

#include "engine/core/log.h"

namespace eng {
namespace {

struct Item {
  size_t index = 0;
  int width = 0;  // negative: left-aligned
  std::string_view style;
};

// Rounds a plain decimal "ddd.dddd" to `decimals`, halves away from zero.
std::string roundDecimal(const std::string& magnitude, int decimals) {
  std::string digits = magnitude;
  size_t dot = digits.find('.');
  if (dot == std::string::npos) {
    digits += '.';
    dot = digits.size() - 1;
  }
  // One digit more than will be kept, so digits[cut] exists however short the input is. "2.5" with
  // 0 decimals becomes "2.50", cut is 2, the '5' there rounds up, and "2." becomes "3.".
  digits.append(static_cast<size_t>(decimals) + 1, '0');
  size_t cut = dot + 1 + static_cast<size_t>(decimals);
  bool up = digits[cut] >= '5';
  digits.resize(cut);
  if (up) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
      if (digits[i] == '.') continue;
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
    // The carry ran off the front because every kept digit was a 9: "9.96" to 1 decimal turns into
    // "0.0" and then "10.0".
    if (i < 0) digits.insert(digits.begin(), '1');
  }
  if (decimals == 0) digits.pop_back();  // the dot
  return digits;
}

// `magnitude` is a plain decimal without sign.
std::string fixed(std::string magnitude, bool negative, int decimals, bool grouped) {
  std::string s = roundDecimal(magnitude, decimals);
  if (grouped) {
    size_t intEnd = s.find('.');
    if (intEnd == std::string::npos) intEnd = s.size();
    // Works from the right so that an insertion does not shift the positions still to be visited:
    // "1234567" becomes "1234,567", then "1,234,567". With exactly three digits left the loop
    // stops, so no comma leads the number.
    for (size_t i = intEnd; i > 3; i -= 3) s.insert(i - 3, 1, ',');
  }
  // A value that rounds to zero drops its sign: -0.04 with 1 decimal gives "0.0", not "-0.0".
  bool zero = s.find_first_not_of("0.,") == std::string::npos;
  return (negative && !zero) ? "-" + s : s;
}

uint64_t magnitudeOf(int64_t i) {
  // Through unsigned so the most negative value has a magnitude.
  return i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
}

std::string plain(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return fmt::format("{}", v);
}

// Renders one argument, or nullopt when the format does not apply to it.
std::optional<std::string> render(const FormatArg::Value& value, std::string_view style) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;  // strings ignore formats
  if (style.empty()) {
    if (const auto* i = std::get_if<int64_t>(&value)) return fmt::format("{}", *i);
    return plain(std::get<double>(value));
  }
  char kind = style[0];
  std::optional<int> precision;
  if (style.size() > 1) {
    // One letter and at most two digits, so the precision ranges from 0 to 99.
    if (style.size() > 3) return std::nullopt;
    int p = 0;
    for (char c : style.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      p = p * 10 + (c - '0');
    }
    precision = p;
  }
  switch (kind) {
    case 'D':
    case 'd': {
      const auto* i = std::get_if<int64_t>(&value);
      if (!i) return std::nullopt;
      // The precision counts digits only and the sign goes in front, so -5 with "D2" gives "-05".
      // A double is refused above instead of being truncated.
      return fmt::format("{}{:0{}}", *i < 0 ? "-" : "", magnitudeOf(*i), precision.value_or(1));
    }
    case 'F':
    case 'f':
    case 'N':
    case 'n': {
      int decimals = precision.value_or(2);
      bool grouped = kind == 'N' || kind == 'n';
      if (const auto* i = std::get_if<int64_t>(&value)) {
        // Integers never pass through double, which would lose digits beyond 2^53.
        return fixed(fmt::format("{}", magnitudeOf(*i)), *i < 0, decimals, grouped);
      }
      double v = std::get<double>(value);
      if (std::isnan(v) || std::isinf(v)) return plain(v);
      // Twenty spare digits expose a double's exact expansion far enough to tell a true half.
      return fixed(fmt::format("{:.{}f}", std::fabs(v), decimals + 20), std::signbit(v), decimals,
                   grouped);
    }
    default:
      return std::nullopt;
  }
}

// Counts UTF-8 lead bytes by skipping continuation bytes (10xxxxxx), so a two-byte letter fills
// one column when padding. A combining mark still counts as a character of its own.
size_t codePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Parses the item after its "{"; `pos` ends just past the closing "}".
const char* parseItem(std::string_view t, size_t& pos, Item& item) {
  size_t start = pos;
  size_t index = 0;
  while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
    index = index * 10 + static_cast<size_t>(t[pos] - '0');
    // Checked after each digit, so a long run of digits cannot overflow index.
    if (index > 1'000'000) return "index too large";
    ++pos;
  }
  if (pos == start) return "missing argument index";
  item.index = index;
  while (pos < t.size() && t[pos] == ' ') ++pos;
  if (pos < t.size() && t[pos] == ',') {
    ++pos;
    while (pos < t.size() && t[pos] == ' ') ++pos;
    bool left = pos < t.size() && t[pos] == '-';
    if (left) ++pos;
    size_t digits = pos;
    int width = 0;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
      width = width * 10 + (t[pos] - '0');
      if (width > 1000) return "alignment too large";
      ++pos;
    }
    if (pos == digits) return "missing alignment";
    item.width = left ? -width : width;
    while (pos < t.size() && t[pos] == ' ') ++pos;
  }
  if (pos < t.size() && t[pos] == ':') {
    // The style is everything up to the next brace, spaces included, and is a view into the
    // template. An opening brace ends it too and is then rejected below, so a style cannot contain
    // braces.
    size_t styleStart = ++pos;
    while (pos < t.size() && t[pos] != '}' && t[pos] != '{') ++pos;
    item.style = t.substr(styleStart, pos - styleStart);
  }
  if (pos >= t.size()) return "unclosed '{'";
  if (t[pos] != '}') return "unexpected character in a format item";
  ++pos;
  return nullptr;
}

void reportOnce(std::string_view templ, std::string_view reason) {
  static std::mutex m;
  static std::set<std::string, std::less<>> seen;
  std::lock_guard lock(m);
  // Keyed by template alone: a second, different reason for the same template stays silent. The
  // set stops growing at 256 entries, and templates beyond that are logged at every use.
  if (seen.count(templ)) return;
  if (seen.size() < 256) seen.emplace(templ);
  logError("format: bad template \"{}\": {}", templ, reason);
}

}  // namespace

std::string formatCompositeList(std::string_view t, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(t.size() + 16);
  size_t pos = 0;
  while (pos < t.size()) {
    char c = t[pos];
    if (c == '}') {
      if (pos + 1 < t.size() && t[pos + 1] == '}') {
        out += '}';
        pos += 2;
        continue;
      }
      reportOnce(t, "unmatched '}'");
      return std::string(t);
    }
    if (c != '{') {
      out += c;
      ++pos;
      continue;
    }
    if (pos + 1 < t.size() && t[pos + 1] == '{') {
      out += '{';
      pos += 2;
      continue;
    }
    ++pos;
    Item item;
    if (const char* err = parseItem(t, pos, item)) {
      reportOnce(t, err);
      return std::string(t);
    }
    // Only indexes that are too high fail; arguments that no item refers to are ignored.
    if (item.index >= args.size()) {
      reportOnce(t, fmt::format("argument {} missing ({} given)", item.index, args.size()));
      return std::string(t);
    }
    std::optional<std::string> text = render(args[item.index].value(), item.style);
    if (!text) {
      reportOnce(
          t, fmt::format("format \"{}\" does not apply to argument {}", item.style, item.index));
      return std::string(t);
    }
    size_t width = static_cast<size_t>(item.width < 0 ? -item.width : item.width);
    size_t len = codePoints(*text);
    // Text longer than the width is never cut. "{0,5}" with 42 puts three spaces before it,
    // "{0,-5}" puts them after.
    if (len < width && item.width > 0) out.append(width - len, ' ');
    out += *text;
    if (len < width && item.width < 0) out.append(width - len, ' ');
  }
  return out;
}

}  // namespace eng
