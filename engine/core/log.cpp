#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
Log::Sink& sink() {
  static Log::Sink s;
  return s;
}
bool gEcho = true;
LogLevel gMin = LogLevel::Info;
const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "D";
    case LogLevel::Info:
      return "I";
    case LogLevel::Warning:
      return "W";
    case LogLevel::Error:
      return "E";
  }
  return "?";
}
}  // namespace

void Log::write(LogLevel level, std::string_view line) {
  std::lock_guard lock(logMutex());
  if (sink()) sink()(level, line);
  if (gEcho && level >= gMin) {
    std::fprintf(stderr, "%s %.*s\n", levelName(level), static_cast<int>(line.size()), line.data());
  }
}

Log::Sink Log::setSink(Sink s) {
  std::lock_guard lock(logMutex());
  Sink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

void Log::setEcho(bool echo) {
  gEcho = echo;
}
void Log::setMinLevel(LogLevel level) {
  gMin = level;
}

LogCapture::LogCapture(bool echo) {
  previous_ = Log::setSink([this](LogLevel, std::string_view line) {
    text_.append(line);
    text_.push_back('\n');
    ++lines_;
  });
  if (!echo) Log::setEcho(false);
}

LogCapture::~LogCapture() {
  Log::setSink(std::move(previous_));
  Log::setEcho(true);
}

}  // namespace eng
