/*
 * Reads whole files under a byte limit chosen by their kind, parses JSON under a nesting limit,
 * and writes values into messages with a bounded length. readJsonFile runs readInputFile and then
 * parseAny, which scans the nesting before the parser sees the text. A returned nullopt means
 * success, and the output argument is assigned only then. The limits live in one shared table that
 * configureReadLimits changes, so a change applies to reads that start afterwards.
 */
#include "engine/platform/guarded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/platform/settings.h"

namespace eng {
namespace fs = std::filesystem;
namespace {

constexpr size_t kMB = 1024 * 1024;
// Indexed by the value of InputKind, so the entries must stay in the order of that enum. Atomic,
// so a limit can change while another thread reads.
std::array<std::atomic<size_t>, 4> gLimits{16 * kMB, 1 * kMB, 1 * kMB, 1 * kMB};

const char* limitKey(InputKind kind) {
  switch (kind) {
    case InputKind::Content:
      return "read_limit.content";
    case InputKind::Settings:
      return "read_limit.settings";
    case InputKind::RemoteCache:
      return "read_limit.remote_cache";
    case InputKind::TouchScript:
      return "read_limit.touch_script";
  }
  return "";
}

ReadError fail(ReadError::Code code, const std::string& file, std::string reason) {
  ReadError e;
  e.code = code;
  e.file = file;
  e.reason = std::move(reason);
  return e;
}

size_t lineOf(std::string_view text, size_t byte) {
  size_t end = std::min(byte, text.size());
  size_t line = 1;
  for (size_t i = 0; i < end; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// Finds the first place where arrays and objects nest deeper than the limit, ignoring
// brackets inside strings and comments. Returns the 0-based offset, or npos.
size_t tooDeepAt(std::string_view text, bool comments) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return std::string_view::npos;
      i = end + 1;
    } else if (c == '[' || c == '{') {
      // Both bracket kinds share one counter, and mismatched pairs are left to the parser. With
      // the limit of 64, the 65th open bracket is the one reported.
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      // Stray closing brackets must not push the depth below zero, or they would make room for
      // extra levels later.
      if (depth > 0) --depth;
    }
  }
  return std::string_view::npos;
}

// The parser's message without its id, its own place and what it last read: the last read
// text is the input itself, which may be a secret.
std::string parserReason(const char* what) {
  std::string s = what;
  if (!s.empty() && s[0] == '[') {
    size_t end = s.find("] ");
    s.erase(0, end == std::string::npos ? s.size() : end + 2);
  }
  if (s.rfind("parse error", 0) == 0) {
    size_t colon = s.find(": ");
    s.erase(0, colon == std::string::npos ? s.size() : colon + 2);
  }
  size_t quoted = s.find("; last read");
  if (quoted != std::string::npos) s.erase(quoted);
  size_t number = s.find(" parsing '");
  if (number != std::string::npos) s.erase(number);
  return s.empty() ? "not valid JSON" : s;
}

template <class J>
std::optional<ReadError> parseAny(std::string_view text, const std::string& file, J& out,
                                  JsonOptions options) {
  if (size_t at = tooDeepAt(text, options.ignoreComments); at != std::string_view::npos) {
    ReadError e = fail(ReadError::Code::TooDeep, file,
                       "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    e.byte = at + 1;
    e.line = lineOf(text, at);
    return e;
  }
  try {
    // A throw happens before the assignment, so out keeps its old value on failure. The nullptr
    // means no parser callback.
    out = J::parse(text, nullptr, /*allow_exceptions=*/true, options.ignoreComments);
  } catch (const typename J::parse_error& ex) {
    ReadError e =
        fail(ReadError::Code::NotJson, file, "not valid JSON: " + parserReason(ex.what()));
    // The parser counts the byte after the one it stopped at.
    e.byte = std::max<size_t>(1, std::min<size_t>(ex.byte, text.size() + 1));
    // The byte is held between 1 and size + 1, so input that ends too early, say after 5 bytes, is
    // reported at byte 6 and lineOf gets offset 5.
    e.line = lineOf(text, e.byte - 1);
    return e;
  } catch (const typename J::exception& ex) {
    // Reached for library errors other than syntax, such as a number too large for a double. They
    // carry no byte, so the message names just the file.
    return fail(ReadError::Code::NotJson, file, "not valid JSON: " + parserReason(ex.what()));
  }
  return std::nullopt;
}

// Appends to `out` until `budget` bytes are spent, then sets `cut`.
struct Bounded {
  std::string out;
  // Output bytes still allowed. The final "..." is not counted, so a result can be three bytes
  // longer than the maximum.
  size_t budget;
  bool cut = false;

  bool room() const { return !cut; }
  void put(std::string_view s) {
    if (cut) return;
    if (s.size() > budget) {
      out.append(s.substr(0, budget));
      budget = 0;
      cut = true;
      return;
    }
    out.append(s);
    budget -= s.size();
  }
  // Escapes are never cut in half.
  void whole(std::string_view s) {
    if (s.size() > budget) cut = true;
    put(s);
  }
  void quote(std::string_view s) {
    put("\"");
    for (size_t i = 0; i < s.size() && !cut;) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == '"' || c == '\\') {
        whole(c == '"' ? "\\\"" : "\\\\");
        ++i;
      } else if (c < 0x20 || c == 0x7f) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", c);
        whole(esc);
        ++i;
      } else if (c < 0x80) {
        put(std::string_view(&s[i], 1));
        ++i;
      } else {
        // The lead byte tells the length of a UTF-8 character: 0xc3 gives 2, 0xe2 gives 3, and a
        // continuation byte without a lead, such as 0x80, gives 0.
        size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
        bool valid = n > 0 && c < 0xf5 && i + n <= s.size();
        for (size_t k = 1; valid && k < n; ++k)
          valid = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
        if (!valid) {
          whole("\\ufffd");
          ++i;
        } else if (n > budget) {
          cut = true;  // never half a character
        } else {
          put(s.substr(i, n));
          i += n;
        }
      }
    }
    put("\"");
  }
  // Walks the value recursively and stops once the output is cut, so the rest of a large array is
  // not visited. [1,2,3] with 4 bytes writes "[1,2", is cut at the next comma and ends as
  // "[1,2...".
  template <class J>
  void value(const J& j) {
    if (cut) return;
    switch (j.type()) {
      case J::value_t::object: {
        put("{");
        bool first = true;
        for (auto it = j.begin(); it != j.end() && room(); ++it) {
          if (!first) put(",");
          first = false;
          quote(it.key());
          put(":");
          value(*it);
        }
        put("}");
        break;
      }
      case J::value_t::array: {
        put("[");
        bool first = true;
        for (auto it = j.begin(); it != j.end() && room(); ++it) {
          if (!first) put(",");
          first = false;
          value(*it);
        }
        put("]");
        break;
      }
      case J::value_t::string:
        // A reference, so a long string is not copied. quote also copes with bytes that are not
        // UTF-8, where dump would throw.
        quote(j.template get_ref<const typename J::string_t&>());
        break;
      case J::value_t::binary:
        put("(binary)");
        break;
      default:
        put(j.dump());  // numbers, booleans and null are short
    }
  }
  std::string finish() {
    if (cut) out += "...";
    return std::move(out);
  }
};

template <class J>
std::string dumpAny(const J& value, size_t maxBytes) {
  Bounded b{{}, maxBytes};
  b.value(value);
  return b.finish();
}

bool secretWord(std::string_view w) {
  static constexpr std::array<std::string_view, 6> kWords{"key", "secret",   "passphrase",
                                                          "iv",  "password", "token"};
  // The longest word, passphrase, has 10 letters, so longer input is turned away without a copy.
  if (w.empty() || w.size() > 10) return false;
  std::string low(w);
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view k : kWords)
    if (low == k) return true;
  return false;
}

}  // namespace

size_t readLimit(InputKind kind) {
  return gLimits[static_cast<size_t>(kind)].load();
}

void setReadLimit(InputKind kind, size_t bytes) {
  gLimits[static_cast<size_t>(kind)] = bytes;
}

void configureReadLimits(const Settings& settings) {
  for (InputKind kind :
       {InputKind::Content, InputKind::Settings, InputKind::RemoteCache, InputKind::TouchScript}) {
    // 0 stands for an absent setting, and the test below also stops a negative value from turning
    // into a huge size_t.
    int64_t v = settings.getInt64(limitKey(kind), 0);
    if (v > 0) setReadLimit(kind, static_cast<size_t>(v));
  }
}

std::string ReadError::message() const {
  if (line == 0) return file + ": " + reason;
  return file + ":" + std::to_string(line) + ": byte " + std::to_string(byte) + ": " + reason;
}

std::optional<ReadError> readInputFile(const fs::path& file, InputKind kind, std::string& text) {
  const std::string name = file.string();
  // Non-blocking, so a pipe or device named here cannot stall the open.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR)
      return fail(ReadError::Code::Missing, name, "no such file");
    return fail(ReadError::Code::Unreadable, name,
                std::string("cannot open: ") + std::strerror(err));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor and not the path, so the checks hold for the file that is then read
  // even if the path changes meanwhile.
  if (::fstat(fd, &st) != 0)
    return fail(ReadError::Code::Unreadable, name,
                std::string("cannot read: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail(ReadError::Code::NotAFile, name, "is a directory");
  if (!S_ISREG(st.st_mode)) return fail(ReadError::Code::NotAFile, name, "is not a regular file");
  const size_t limit = readLimit(kind);
  auto tooLarge = [&] {
    return fail(ReadError::Code::TooLarge, name,
                "larger than the limit of " + std::to_string(limit) + " bytes");
  };
  if (static_cast<uint64_t>(st.st_size) > limit) return tooLarge();
  std::string buf;
  buf.resize(static_cast<size_t>(st.st_size) + 1);  // one more shows a file that grew
  size_t got = 0;
  for (;;) {
    // The buffer must have room before each read: a read of 0 bytes returns 0 and would look like
    // the end of the file. A file that reported 10 bytes starts with 11, and if those fill up the
    // buffer grows to 11 * 2 + 4096 = 4118, or to limit + 1 if that is less.
    if (got == buf.size()) {
      if (buf.size() > limit) return tooLarge();
      buf.resize(std::min(limit + 1, buf.size() * 2 + 4096));
    }
    ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ReadError::Code::Unreadable, name,
                  std::string("cannot read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (got > limit) return tooLarge();
  }
  buf.resize(got);
  // The caller's string is touched only here, so it is unchanged after an error.
  text = std::move(buf);
  return std::nullopt;
}

std::optional<ReadError> parseJson(std::string_view text, const std::string& file,
                                   nlohmann::json& out, JsonOptions options) {
  return parseAny(text, file, out, options);
}
std::optional<ReadError> parseJson(std::string_view text, const std::string& file,
                                   nlohmann::ordered_json& out, JsonOptions options) {
  return parseAny(text, file, out, options);
}

std::optional<ReadError> readJsonFile(const fs::path& file, InputKind kind, nlohmann::json& out,
                                      JsonOptions options) {
  std::string text;
  if (auto e = readInputFile(file, kind, text)) return e;
  return parseAny(text, file.string(), out, options);
}
std::optional<ReadError> readJsonFile(const fs::path& file, InputKind kind,
                                      nlohmann::ordered_json& out, JsonOptions options) {
  std::string text;
  if (auto e = readInputFile(file, kind, text)) return e;
  return parseAny(text, file.string(), out, options);
}

bool isSecretName(std::string_view name) {
  size_t start = 0;
  // Runs one step past the last character, which counts as a separator, so the last word is tested
  // too.
  for (size_t i = 0; i <= name.size(); ++i) {
    bool end = i == name.size();
    char c = end ? '\0' : name[i];
    bool sep = end || c == '.' || c == '_' || c == '-';
    // "appKey": a word starts at an upper-case letter after a lower-case one.
    bool camel = !sep && i > start && std::isupper(static_cast<unsigned char>(c)) &&
                 std::islower(static_cast<unsigned char>(name[i - 1]));
    if (sep || camel) {
      // In "appKey" the K at index 3 closes "app", and the end closes "Key", which matches.
      if (secretWord(name.substr(start, i - start))) return true;
      start = sep ? i + 1 : i;
    }
  }
  return false;
}

std::string boundedDump(const nlohmann::json& value, size_t maxBytes) {
  return dumpAny(value, maxBytes);
}
std::string boundedDump(const nlohmann::ordered_json& value, size_t maxBytes) {
  return dumpAny(value, maxBytes);
}

std::string boundedQuote(std::string_view text, size_t maxBytes) {
  Bounded b{{}, maxBytes};
  b.quote(text);
  return b.finish();
}

std::string shownValue(std::string_view name, const nlohmann::json& value, size_t maxBytes) {
  // The name decides before the value is looked at, so a hidden value is not written even in part.
  return isSecretName(name) ? "(hidden)" : dumpAny(value, maxBytes);
}
std::string shownValue(std::string_view name, const nlohmann::ordered_json& value,
                       size_t maxBytes) {
  return isSecretName(name) ? "(hidden)" : dumpAny(value, maxBytes);
}

}  // namespace eng
