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

// Under the lock: another thread may be writing a line that reads them.
bool Log::setEcho(bool echo) {
  std::lock_guard lock(logMutex());
  bool old = gEcho;
  gEcho = echo;
  return old;
}
void Log::setMinLevel(LogLevel level) {
  std::lock_guard lock(logMutex());
  gMin = level;
}

LogCapture::LogCapture(bool echo) {
  previous_ = Log::setSink([this](LogLevel, std::string_view line) {
    text_.append(line);
    text_.push_back('\n');
    ++lines_;
  });
  // Nested captures and a silenced run get their echo setting back at the end.
  previousEcho_ = Log::setEcho(false);
  if (echo) Log::setEcho(previousEcho_);
}

LogCapture::~LogCapture() {
  Log::setSink(std::move(previous_));
  Log::setEcho(previousEcho_);
}

}  // namespace eng
