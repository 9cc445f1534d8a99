// Writes the game's synthesised sounds as WAV files:
//   audiogen <output directory>     (normally assets/resources/Audio)
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/audiogen/synth.h"

// Exits with 2 on a wrong argument count, 1 at the first directory or file that fails, leaving
// clips already written in place, and 0 once all are out.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  // With the error code, failure is reported here instead of thrown; a directory that already
  // exists is no error.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "audiogen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // The braced list synthesises all the clips before the first is written.
  for (const auto& clip : {audiogen::backgroundTrack(), audiogen::buttonClick(),
                           audiogen::coinPickup(), audiogen::lockOpen(), audiogen::heroDeath(),
                           audiogen::doorReached(), audiogen::springBounce()}) {
    std::filesystem::path file = dir / (clip.name + ".wav");
    std::string bytes = audiogen::wavFile(clip.samples);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so this one test after flushing catches
    // both.
    if (!out.flush()) {
      std::fprintf(stderr, "audiogen: cannot write %s\n", file.c_str());
      return 1;
    }
    // Mono, so samples over rate gives seconds: the track's 8 bars of 4 half-second beats print
    // 16.00.
    std::printf("%s: %zu samples, %.2f s\n", file.c_str(), clip.samples.size(),
                static_cast<double>(clip.samples.size()) / audiogen::kSampleRate);
  }
  return 0;
}
