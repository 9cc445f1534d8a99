#pragma once
// Sounds made in code for the audio tests: WAV files of known samples, and a scratch folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audiotest {

// A 16-bit PCM WAV file of interleaved samples.
inline std::vector<char> wav16(const std::vector<int16_t>& samples, int channels, int rate) {
  std::vector<char> out;
  auto put = [&](const void* p, size_t n) {
    out.insert(out.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
  };
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto u16 = [&](uint16_t v) { put(&v, 2); };
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  put("RIFF", 4);
  u32(36 + data);
  put("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  put("data", 4);
  u32(data);
  put(samples.data(), data);
  return out;
}

// Stereo frames that never repeat within 20000 frames and are never zero, so what was played
// can be found again in a recording and told apart from silence.
inline std::vector<int16_t> rampStereo(int frames) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; ++i) {
    int16_t v = static_cast<int16_t>(i % 20000 + 1);
    s.push_back(v);
    s.push_back(static_cast<int16_t>(-v));
  }
  return s;
}

inline void writeFile(const std::filesystem::path& p, const std::vector<char>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder below the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "beamhand-audio-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the scope and puts back what was there.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    setenv(name, value, 1);
  }
  ~EnvVar() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

}  // namespace audiotest
