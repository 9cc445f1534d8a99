// The committed sounds are what the generator writes, and they are well-formed WAV files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Wav {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

// Reads a little-endian number: bytes 22 56 (hex) give 0x5622 = 22050. Going through uint8_t keeps
// a char above 0x7f from spreading its sign bit into the higher bytes.
uint32_t le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

bool parseWav(const std::string& s, Wav& w) {
  // Accepts just the plain 44-byte header, with "data" directly after a 16-byte format block. A
  // file with further chunks in between is refused; compare() is non-zero on a difference.
  if (s.size() < 44 || s.compare(0, 4, "RIFF") || s.compare(8, 8, "WAVEfmt ") ||
      s.compare(36, 4, "data"))
    return false;
  // Both stored sizes must match the file: 1000 samples take 2000 bytes, so a 2044-byte file
  // stores 2036 and 2000.
  if (le(s, 4, 4) != s.size() - 8 || le(s, 40, 4) != s.size() - 44) return false;
  w.format = static_cast<uint16_t>(le(s, 20, 2));
  w.channels = static_cast<uint16_t>(le(s, 22, 2));
  w.rate = le(s, 24, 4);
  w.bits = static_cast<uint16_t>(le(s, 34, 2));
  for (size_t i = 44; i + 1 < s.size(); i += 2)
    w.samples.push_back(static_cast<int16_t>(le(s, i, 2)));
  return true;
}

fs::path generator() {
  const char* dir = std::getenv("BEAMHAND_BIN_DIR");
  // A non-empty environment variable wins over the path compiled in.
  return fs::path(dir && *dir ? dir : BEAMHAND_BIN_DIR) / "tools" / "audiogen" / "audiogen";
}

TEST(AudioGen, TheCommittedClipsAreWhatTheGeneratorWrites) {
  ASSERT_TRUE(fs::exists(generator())) << "build the audiogen tool first: " << generator();
  std::string tmpl = (fs::temp_directory_path() / "bh-audiogen-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(tmpl.data()));
  fs::path out = tmpl;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    execl(generator().c_str(), "audiogen", out.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child without running the test program's exit
    // handlers, and 127 makes the parent's status check fail.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  fs::path assets = fs::path(BEAMHAND_ASSETS) / "resources" / "Audio";
  struct Expect {
    const char* name;
    double minSeconds, maxSeconds;
  };
  // The limits are seconds: at 22050 samples per second, "button" must hold between 441 and 11025
  // samples.
  for (const Expect& e : {Expect{"bg_normal", 8, 60}, Expect{"button", 0.02, 0.5},
                          Expect{"coin", 0.1, 1}, Expect{"unlock", 0.1, 1}, Expect{"death", 0.1, 1},
                          Expect{"door", 0.1, 1}, Expect{"spring", 0.1, 1}}) {
    SCOPED_TRACE(e.name);
    Wav made, committed;
    ASSERT_TRUE(parseWav(readFile(out / (std::string(e.name) + ".wav")), made));
    ASSERT_TRUE(parseWav(readFile(assets / (std::string(e.name) + ".wav")), committed));
    EXPECT_EQ(committed.format, 1);
    EXPECT_EQ(committed.channels, 1);
    EXPECT_EQ(committed.bits, 16);
    EXPECT_EQ(committed.rate, 22050u);
    double seconds = static_cast<double>(committed.samples.size()) / committed.rate;
    EXPECT_GE(seconds, e.minSeconds);
    EXPECT_LE(seconds, e.maxSeconds);
    // Fatal on a mismatch, because the loop below indexes both clips by the same i.
    ASSERT_EQ(made.samples.size(), committed.samples.size());
    // Another maths library may round a sine differently in its last bit.
    int worst = 0, peak = 0;
    for (size_t i = 0; i < made.samples.size(); ++i) {
      // The samples are promoted to int before subtracting, so even -32768 - 32767 does not
      // overflow.
      worst = std::max(worst, std::abs(made.samples[i] - committed.samples[i]));
      peak = std::max(peak, std::abs(int{committed.samples[i]}));
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(peak, 8000) << "audible";
    EXPECT_LT(peak, 32767) << "not clipped";
  }
  // The track loops: its end runs into its start without a jump.
  Wav bg;
  ASSERT_TRUE(parseWav(readFile(assets / "bg_normal.wav"), bg));
  // 1000 is about 3% of the 16-bit peak.
  EXPECT_LT(std::abs(bg.samples.front() - bg.samples.back()), 1000);
  fs::remove_all(out);
}

}  // namespace
