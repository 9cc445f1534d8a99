#pragma once
// Developer log. Lines go to stderr and to an optional sink that tests read.
// Never log a key, passphrase, secret, identity number or real name.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void write(LogLevel level, std::string_view line);
  // Replaces the test sink; returns the previous one. Pass {} to remove.
  static Sink setSink(Sink sink);
  // stderr output can be silenced in tests that expect errors; the sink still sees them.
  // Returns the previous setting. Safe from any thread, like write.
  static bool setEcho(bool echo);
  static void setMinLevel(LogLevel level);
};

template <typename... Args>
void logError(fmt::format_string<Args...> f, Args&&... args) {
  Log::write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void logWarning(fmt::format_string<Args...> f, Args&&... args) {
  Log::write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void logInfo(fmt::format_string<Args...> f, Args&&... args) {
  Log::write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void logDebug(fmt::format_string<Args...> f, Args&&... args) {
  Log::write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}

// Captures every line logged while it lives; for tests.
class LogCapture {
 public:
  LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::string& text() const { return text_; }
  bool contains(std::string_view s) const { return text_.find(s) != std::string::npos; }
  int lines() const { return lines_; }
  void clear() {
    text_.clear();
    lines_ = 0;
  }

 private:
  std::string text_;
  int lines_ = 0;
  Log::Sink previous_;
  bool previousEcho_ = true;
};

}  // namespace eng
