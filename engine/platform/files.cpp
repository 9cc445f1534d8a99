/*
 * Reads, replaces and deletes files, and chooses the directory for the app's data. A write goes to
 * a temporary file that takes the target's name once its contents have been flushed, so a failed
 * write leaves the old file untouched. Write errors come back as a message in FileStatus, and
 * success as a default one.
 */
#include "engine/platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/settings.h"

namespace eng {
namespace fs = std::filesystem;
namespace {

FileStatus failure(const fs::path& file, std::string_view what, int err) {
  return {"cannot write " + file.string() + ": " + std::string(what) + ": " + std::strerror(err)};
}

// write may accept fewer bytes than asked, so the rest is offered again; an interrupted call is
// retried. On false, errno still holds the cause.
bool writeFully(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool fileExists(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// nullopt means the read failed; an empty file that was read gives an empty string.
std::optional<std::string> readAllText(const fs::path& file, InputKind kind) {
  std::string text;
  if (readInputFile(file, kind, text)) return std::nullopt;
  return text;
}

FileStatus writeAllText(const fs::path& file, std::string_view text) {
  if (file.filename().empty()) return {"cannot write " + file.string() + ": not a file name"};
  fs::path dir = file.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
      return {"cannot write " + file.string() + ": creating " + dir.string() + ": " + ec.message()};
  }
  // Process id and counter together keep the temporary names of concurrent writers apart. The file
  // sits beside its target because rename cannot cross file systems.
  static std::atomic<unsigned> counter{0};
  fs::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return failure(file, "creating a temporary file", errno);
  // The flush must precede the rename, or a crash could leave the final name on incomplete data.
  if (!writeFully(fd, text) || ::fsync(fd) != 0) {
    // Saved first, since close and unlink may overwrite errno.
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return failure(file, "writing", err);
  }
  // close can still report a delayed write error, so it is checked before the old file is
  // replaced.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return failure(file, "closing", err);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return failure(file, "replacing", err);
  }
  // Make the rename itself durable; failing here loses nothing already written.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

bool deleteFile(const fs::path& file) {
  std::error_code ec;
  // Looks at a symbolic link itself, not its target, so a dangling link can be deleted.
  auto st = fs::symlink_status(file, ec);
  if (!fs::exists(st) || fs::is_directory(st)) return false;
  if (!fs::remove(file, ec)) {
    // remove returning false without an error means the file had already gone, which is not
    // logged.
    if (ec) logError("files: cannot delete {}: {}", file.string(), ec.message());
    return false;
  }
  return true;
}

// The first source that is set wins: command line, "data.dir", XDG_DATA_HOME, then the home
// directory. The first two are used as they are, while the others get the folder name appended:
// HOME=/home/u and "app" give /home/u/.local/share/app.
fs::path resolveDataDirectory(const fs::path& commandLine, const Settings& settings,
                              const EnvLookup& env) {
  auto get = [&](const char* name) -> std::string {
    const char* v = env ? env(name) : std::getenv(name);
    return v ? v : "";
  };
  auto absolute = [](const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    return (ec ? p : a).lexically_normal();
  };
  if (!commandLine.empty()) return absolute(commandLine);
  std::string fromSettings = settings.getString("data.dir");
  if (!fromSettings.empty()) return absolute(fromSettings);

  std::string folder = settings.getString("data.folder", "app");
  // Keeps the folder a single path component, so joining it cannot lead out of the base directory.
  if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos) {
    logError("files: \"data.folder\" = \"{}\" is not a folder name; using \"app\"", folder);
    folder = "app";
  }
  // The base directory rules: an XDG path must be absolute, else it is ignored.
  fs::path xdg = get("XDG_DATA_HOME");
  if (xdg.is_absolute()) return (xdg / folder).lexically_normal();
  fs::path home = get("HOME");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  // With no home directory at all, the folder goes under the current directory.
  if (home.empty()) return absolute(fs::path(".") / folder);
  return (home / ".local" / "share" / folder).lexically_normal();
}

}  // namespace eng
