#pragma once
// The one way to read text that comes from outside the program (content, settings, caches,
// scripts, replies): a size-limited read of a regular file, a JSON parse with a nesting limit,
// and error texts that show values only through a bounded writer and never show a secret.
// Errors name the file, and for JSON the line and byte; they never quote the input itself.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Settings;

// What a file is for decides how large it may be.
enum class InputKind { Content, Settings, RemoteCache, TouchScript };

// Bytes a file of the kind may hold: 16 MB for content, 1 MB for the others, unless the
// settings "read_limit.content", "read_limit.settings", "read_limit.remote_cache" or
// "read_limit.touch_script" said otherwise (see configureReadLimits).
size_t readLimit(InputKind kind);
// Takes the limits from the settings; absent, zero or negative values keep the current ones.
void configureReadLimits(const Settings& settings);
void setReadLimit(InputKind kind, size_t bytes);

// JSON deeper than this is refused before it reaches the parser or any recursive walk.
inline constexpr int kMaxJsonDepth = 64;

struct ReadError {
  enum class Code { Missing, NotAFile, TooLarge, Unreadable, NotJson, TooDeep };
  Code code = Code::Unreadable;
  std::string file;
  std::string reason;  // never holds text of the input
  size_t line = 0;     // from 1; 0 when the error is not about a place in the text
  size_t byte = 0;     // offset from the start of the text, from 1; 0 as for line
  // "file:line: byte B: reason", or "file: reason".
  std::string message() const;
};

// The whole file, at most readLimit(kind) bytes. Refuses what is not a regular file after
// following links (directories, devices, pipes) without blocking on it.
std::optional<ReadError> readInputFile(const std::filesystem::path& file, InputKind kind,
                                       std::string& text);

struct JsonOptions {
  bool ignoreComments = false;
};
// Parses `text` (named `file` in errors) into `out`; on error `out` is left as it was.
std::optional<ReadError> parseJson(std::string_view text, const std::string& file,
                                   nlohmann::json& out, JsonOptions options = {});
std::optional<ReadError> parseJson(std::string_view text, const std::string& file,
                                   nlohmann::ordered_json& out, JsonOptions options = {});
// readInputFile, then parseJson.
std::optional<ReadError> readJsonFile(const std::filesystem::path& file, InputKind kind,
                                      nlohmann::json& out, JsonOptions options = {});
std::optional<ReadError> readJsonFile(const std::filesystem::path& file, InputKind kind,
                                      nlohmann::ordered_json& out, JsonOptions options = {});

// True for names whose values must never reach a log or a message: a dot-separated segment
// has a word (split at '_', '-' and lower-to-upper case changes) that is key, secret,
// passphrase, iv, password or token, in any case. "cipher.iv" and "ads.app_key" are secret;
// "ads.placement.native" is not.
bool isSecretName(std::string_view name);

// Values in error texts: the writer stops after `maxBytes` of output and marks the cut with
// "...", so a huge or deep value costs no more than a short one.
inline constexpr size_t kShownValueBytes = 60;
std::string boundedDump(const nlohmann::json& value, size_t maxBytes = kShownValueBytes);
std::string boundedDump(const nlohmann::ordered_json& value, size_t maxBytes = kShownValueBytes);
// A string shown as a JSON string literal, cut the same way.
std::string boundedQuote(std::string_view text, size_t maxBytes = kShownValueBytes);
// The value as boundedDump shows it, or "(hidden)" when `name` is a secret name.
std::string shownValue(std::string_view name, const nlohmann::json& value,
                       size_t maxBytes = kShownValueBytes);
std::string shownValue(std::string_view name, const nlohmann::ordered_json& value,
                       size_t maxBytes = kShownValueBytes);

}  // namespace eng
