#pragma once
// Small services of the operating system: the browser and the request to quit.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Only http:// and https:// addresses with a host and no spaces or control characters.
bool isOpenableUrl(std::string_view url);

// Opens the address in the system browser. The launcher gets the address as one argument,
// never through a shell. Returns false (and logs) for a refused address or a failed launch;
// true means the launcher started, not that a page appeared.
bool openUrl(std::string_view url);

// The program started by openUrl; "xdg-open" unless replaced (tests, other desktops).
void setUrlLauncher(std::filesystem::path program);

// Test seam: while set, accepted addresses go to the hook instead of a launcher.
using UrlOpener = std::function<bool(const std::string&)>;
UrlOpener setUrlOpener(UrlOpener opener);

// Records the addresses openUrl would have opened, for the life of the object.
class RecordingUrlOpener {
 public:
  RecordingUrlOpener();
  ~RecordingUrlOpener();
  RecordingUrlOpener(const RecordingUrlOpener&) = delete;
  RecordingUrlOpener& operator=(const RecordingUrlOpener&) = delete;
  const std::vector<std::string>& urls() const { return urls_; }

 private:
  std::vector<std::string> urls_;
  UrlOpener previous_;
};

// The frame loop polls the flag and ends the run at the end of the frame. Any thread.
void requestQuit();
bool quitRequested();
void clearQuitRequest();

}  // namespace eng
