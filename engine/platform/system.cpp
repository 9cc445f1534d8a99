/*
 * Hands accepted web addresses to a launcher program and keeps an atomic quit flag. openUrl()
 * checks the address, copies the hook and the program under a lock, then calls the hook if one is
 * set or else spawns the launcher. The setters change the same locked state, and
 * RecordingUrlOpener uses the hook to collect addresses.
 */
#include "engine/platform/system.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace eng {
namespace {

std::atomic<bool> gQuit{false};

struct Launch {
  std::mutex mutex;
  UrlOpener hook;
  std::filesystem::path program = "xdg-open";
};
Launch& launch() {
  static Launch l;
  return l;
}

// `prefix` must be lower case, since only `s` is folded.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool spawnLauncher(const std::filesystem::path& program, const std::string& url) {
  std::string prog = program.string();
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of setting errno.
  int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    logError("system: cannot start {}: {}", prog, std::strerror(rc));
    return false;
  }
  // Reap the launcher so it does not linger as a zombie; it exits once the browser has it.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
  size_t rest;
  if (startsWithNoCase(url, "http://")) {
    rest = 7;
  } else if (startsWithNoCase(url, "https://")) {
    rest = 8;
  } else {
    return false;
  }
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') {
    return false;  // no host
  }
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    std::string shown(url.substr(0, 200));
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    logError("system: refused to open \"{}\": only http and https addresses", shown);
    return false;
  }
  // Working on copies lets the hook run unlocked, so it may call setUrlOpener() without a
  // deadlock.
  std::string u(url);
  UrlOpener hook;
  std::filesystem::path program;
  {
    Launch& l = launch();
    std::lock_guard lock(l.mutex);
    hook = l.hook;
    program = l.program;
  }
  if (hook) return hook(u);
  return spawnLauncher(program, u);
}

void setUrlLauncher(std::filesystem::path program) {
  Launch& l = launch();
  std::lock_guard lock(l.mutex);
  l.program = std::move(program);
}

UrlOpener setUrlOpener(UrlOpener opener) {
  Launch& l = launch();
  std::lock_guard lock(l.mutex);
  std::swap(l.hook, opener);
  return opener;
}

// The hook captures `this`, so the object must outlive its installation; nested recorders must end
// in reverse order for each to restore the right hook.
RecordingUrlOpener::RecordingUrlOpener() {
  previous_ = setUrlOpener([this](const std::string& url) {
    urls_.push_back(url);
    return true;
  });
}

RecordingUrlOpener::~RecordingUrlOpener() {
  setUrlOpener(std::move(previous_));
}

void requestQuit() {
  gQuit.store(true);
}
bool quitRequested() {
  return gQuit.load();
}
void clearQuitRequest() {
  gQuit.store(false);
}

}  // namespace eng
