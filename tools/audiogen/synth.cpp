#include "tools/audiogen/synth.h"

#include <algorithm>
#include <cmath>

namespace audiogen {
namespace {

constexpr double kPi = 3.14159265358979323846;

double midiHz(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A repeatable noise source for the hats and the click's transient.
class Lcg {
 public:
  double next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
  }

 private:
  uint64_t state_ = 0x5eed;
};

// Mixes into a ring: a note that runs past the end wraps to the start, so the loop is seamless.
class Ring {
 public:
  explicit Ring(size_t n) : buf_(n, 0.0) {}
  void add(size_t at, double v) { buf_[at % buf_.size()] += v; }
  size_t size() const { return buf_.size(); }
  const std::vector<double>& data() const { return buf_; }

 private:
  std::vector<double> buf_;
};

// A bell-like tone: a few harmonics with their own decays and a soft attack.
void bell(Ring& out, double startSec, int note, double gain, double decaySec) {
  const double hz = midiHz(note);
  const size_t start = static_cast<size_t>(startSec * kSampleRate);
  const size_t len = static_cast<size_t>(decaySec * 6 * kSampleRate);
  const double harmonics[][2] = {{1, 1.0}, {2, 0.35}, {3, 0.12}, {4.2, 0.05}};
  for (size_t i = 0; i < len; ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double attack = std::min(1.0, t / 0.004);
    double v = 0;
    for (const auto& h : harmonics)
      v += h[1] * std::sin(2 * kPi * hz * h[0] * t) * std::exp(-t * h[0] / decaySec);
    out.add(start + i, gain * attack * v);
  }
}

// A round bass note with a short release.
void bass(Ring& out, double startSec, double lengthSec, int note, double gain) {
  const double hz = midiHz(note);
  const size_t start = static_cast<size_t>(startSec * kSampleRate);
  const size_t len = static_cast<size_t>((lengthSec + 0.08) * kSampleRate);
  for (size_t i = 0; i < len; ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double env = std::min(1.0, t / 0.01) * std::exp(-t / 0.9);
    if (t > lengthSec) env *= std::max(0.0, 1.0 - (t - lengthSec) / 0.08);
    double v = std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t);
    out.add(start + i, gain * env * v);
  }
}

void hat(Ring& out, double startSec, double gain, Lcg& noise) {
  const size_t start = static_cast<size_t>(startSec * kSampleRate);
  const size_t len = static_cast<size_t>(0.05 * kSampleRate);
  double prev = 0;
  for (size_t i = 0; i < len; ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double n = noise.next();
    double high = n - prev;  // a first difference keeps the hiss bright
    prev = n;
    out.add(start + i, gain * high * std::exp(-t / 0.012));
  }
}

std::vector<int16_t> toPcm(const std::vector<double>& mix, double peakDb) {
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  double scale = peak > 0 ? std::pow(10.0, peakDb / 20.0) * 32767.0 / peak : 0.0;
  std::vector<int16_t> pcm(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * scale, -32768.0, 32767.0)));
  return pcm;
}

void putLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

Clip backgroundTrack() {
  constexpr double kBeat = 0.5;  // 120 beats a minute
  constexpr int kBars = 8;
  Ring mix(static_cast<size_t>(kBars * 4 * kBeat * kSampleRate));
  Lcg noise;

  // C, A minor, F, G, twice: root (for the bass) and the chord's tones (for the arpeggio).
  const int roots[] = {48, 45, 41, 43};
  const int chords[][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
  // The tune, one entry per beat; 0 holds the previous note.
  const int melody[kBars * 4] = {76, 0, 79, 76, 72, 0, 74, 76, 77, 0, 76, 74, 74, 0, 71, 0,
                                 76, 0, 79, 81, 79, 0, 76, 72, 74, 0, 72, 69, 71, 0, 67, 0};
  for (int bar = 0; bar < kBars; ++bar) {
    int chord = bar % 4;
    double barStart = bar * 4 * kBeat;
    bass(mix, barStart, 1.8 * kBeat, roots[chord], 0.55);
    bass(mix, barStart + 2 * kBeat, 1.8 * kBeat, roots[chord] + (bar % 2 ? 7 : 0), 0.45);
    for (int eighth = 0; eighth < 8; ++eighth) {
      const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 1};
      bell(mix, barStart + eighth * kBeat / 2, chords[chord][pattern[eighth]], 0.16, 0.22);
      if (eighth % 2 == 1) hat(mix, barStart + eighth * kBeat / 2, 0.05, noise);
    }
    for (int beat = 0; beat < 4; ++beat) {
      int note = melody[bar * 4 + beat];
      if (note) bell(mix, barStart + beat * kBeat, note, 0.32, 0.45);
    }
  }
  return {"bg_normal", toPcm(mix.data(), -3.0)};
}

Clip buttonClick() {
  const size_t len = static_cast<size_t>(0.06 * kSampleRate);
  std::vector<double> mix(len, 0.0);
  Lcg noise;
  double phase = 0;
  for (size_t i = 0; i < len; ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    // A quick downward sweep, like a tap on glass.
    double hz = 900.0 + 700.0 * std::exp(-t / 0.01);
    phase += 2 * kPi * hz / kSampleRate;
    double tone = std::sin(phase) * std::exp(-t / 0.014);
    double tick = t < 0.002 ? noise.next() * (1.0 - t / 0.002) * 0.5 : 0.0;
    mix[i] = tone + tick;
  }
  return {"button", toPcm(mix, -6.0)};
}

namespace {

// A short ring that fits in `seconds`, for the effect sounds.
std::vector<double> ringFor(double seconds) {
  return std::vector<double>(static_cast<size_t>(seconds * kSampleRate), 0.0);
}

void tone(std::vector<double>& out, double startSec, double hz, double gain, double decaySec,
          double sweepTo = 0) {
  const size_t start = static_cast<size_t>(startSec * kSampleRate);
  double phase = 0;
  for (size_t i = start; i < out.size(); ++i) {
    double t = static_cast<double>(i - start) / kSampleRate;
    double f = sweepTo > 0 ? hz + (sweepTo - hz) * std::min(1.0, t / decaySec) : hz;
    phase += 2 * kPi * f / kSampleRate;
    double attack = std::min(1.0, t / 0.003);
    out[i] +=
        gain * attack * std::exp(-t / decaySec) * (std::sin(phase) + 0.25 * std::sin(2 * phase));
  }
}

}  // namespace

Clip coinPickup() {
  // Two bright notes a fourth apart: the classic pick-up chirp.
  auto mix = ringFor(0.3);
  tone(mix, 0.0, midiHz(83), 0.7, 0.05);
  tone(mix, 0.06, midiHz(88), 1.0, 0.09);
  return {"coin", toPcm(mix, -8.0)};
}

Clip lockOpen() {
  // A metallic double click, then a light rising note as the hero sets off.
  auto mix = ringFor(0.35);
  Lcg noise;
  for (double at : {0.0, 0.045}) {
    const size_t start = static_cast<size_t>(at * kSampleRate);
    for (size_t i = 0; i < static_cast<size_t>(0.012 * kSampleRate); ++i) {
      double t = static_cast<double>(i) / kSampleRate;
      mix[start + i] += noise.next() * std::exp(-t / 0.003) * 0.8;
    }
    tone(mix, at, 2400, 0.35, 0.01);
  }
  tone(mix, 0.09, midiHz(72), 0.6, 0.08, midiHz(79));
  return {"unlock", toPcm(mix, -8.0)};
}

Clip heroDeath() {
  // A dull thud under a falling tone: plainly a loss, not harsh.
  auto mix = ringFor(0.6);
  tone(mix, 0.0, 90, 1.0, 0.08, 50);
  tone(mix, 0.02, midiHz(64), 0.5, 0.18, midiHz(52));
  return {"death", toPcm(mix, -6.0)};
}

Clip doorReached() {
  // A rising major arpeggio.
  auto mix = ringFor(0.8);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) tone(mix, 0.08 * i, midiHz(notes[i]), 0.7, 0.16);
  return {"door", toPcm(mix, -7.0)};
}

Clip springBounce() {
  // A quick upward sweep with a wobble: a coil letting go.
  auto mix = ringFor(0.3);
  const size_t len = mix.size();
  double phase = 0;
  for (size_t i = 0; i < len; ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double hz = 220 + 900 * (t / 0.3) + 60 * std::sin(2 * kPi * 28 * t);
    phase += 2 * kPi * hz / kSampleRate;
    mix[i] = std::sin(phase) * std::min(1.0, t / 0.004) * std::exp(-t / 0.09);
  }
  return {"spring", toPcm(mix, -9.0)};
}

std::string wavFile(const std::vector<int16_t>& samples, int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string s = "RIFF";
  putLe(s, 36 + dataBytes, 4);
  s += "WAVEfmt ";
  putLe(s, 16, 4);  // chunk size
  putLe(s, 1, 2);   // PCM
  putLe(s, 1, 2);   // mono
  putLe(s, static_cast<uint32_t>(sampleRate), 4);
  putLe(s, static_cast<uint32_t>(sampleRate * 2), 4);  // bytes a second
  putLe(s, 2, 2);                                      // bytes a frame
  putLe(s, 16, 2);                                     // bits a sample
  s += "data";
  putLe(s, dataBytes, 4);
  for (int16_t v : samples) putLe(s, static_cast<uint16_t>(v), 2);
  return s;
}

}  // namespace audiogen
