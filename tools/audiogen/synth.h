#pragma once
// The game's own sounds, synthesised from code: the looping background track, the button
// click and the moments of play. Pure arithmetic with no randomness, so a build gives the same
// samples every time.
#include <cstdint>
#include <string>
#include <vector>

namespace audiogen {

constexpr int kSampleRate = 22050;

struct Clip {
  std::string name;              // resource name below "Audio/"
  std::vector<int16_t> samples;  // mono
};

// 16 s of music at 120 beats a minute that loops without a seam: notes that ring past the end
// continue at the start.
Clip backgroundTrack();
// A short, soft tick.
Clip buttonClick();
// The moments of play, each under a second: a coin taken, a lock opened, the hero's death,
// the door reached, a spring's bounce.
Clip coinPickup();
Clip lockOpen();
Clip heroDeath();
Clip doorReached();
Clip springBounce();

// A RIFF/WAVE file: PCM, 16-bit, mono.
std::string wavFile(const std::vector<int16_t>& samples, int sampleRate = kSampleRate);

}  // namespace audiogen
