/*
 * Turns voices into sample buffers, shapes those buffers and writes them as wav files. Render
 * samples a voice's pitch and level functions, for which the envelope and glide helpers supply the
 * curves. Filters, clipping, fades and echo then change the buffer in place, and Mix or MixLoop
 * layers several into one. Filter state lives only within a call, so each call starts from
 * silence. Samples may exceed 1 between steps; WriteWav clamps whatever is left.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace sfx {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// Note 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A state of zero would stay zero for good, so the sequence needs a nonzero start.
float Noise::Next() {
  // xorshift32
  m_State ^= m_State << 13;
  m_State ^= m_State >> 17;
  m_State ^= m_State << 5;
  return static_cast<float>(m_State / 4294967295.0 * 2.0 - 1.0);
}

Buffer Render(const Voice& v, double seconds) {
  size_t n = static_cast<size_t>(std::max(0.0, seconds) * kRate);
  Buffer out(n);
  Noise noise(v.seed);
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0.0;
    switch (v.wave) {
      case Wave::Sine: s = std::sin(kTwoPi * phase); break;
      case Wave::Square: s = phase < v.duty ? 1.0 : -1.0; break;
      case Wave::Saw: s = 2.0 * phase - 1.0; break;
      case Wave::Triangle: s = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
      case Wave::Noise: s = noise.Next(); break;
    }
    out[i] = static_cast<float>(s * v.level(t));
    // Adding up the phase in cycles keeps the wave continuous while the pitch moves. hz is called
    // for noise too, so every voice needs a callable one.
    phase += v.hz(t) / kRate;
    phase -= std::floor(phase);
  }
  return out;
}

// length is when the release begins, so the sound ends at length + r. With s 0.7, r 0.3 and length
// 0.5, the level at 0.65 s is 0.35.
double Adsr(double t, double a, double d, double s, double r, double length) {
  if (t < 0.0 || t > length + r) return 0.0;
  double v;
  if (t < a) v = t / a;
  else if (t < a + d) v = 1.0 - (1.0 - s) * (t - a) / d;
  else v = s;
  if (t > length) {
    // The level reached when the release begins, so a note let go during attack or decay fades
    // from there without a jump.
    double held = length < a ? length / a : (length < a + d ? 1.0 - (1.0 - s) * (length - a) / d : s);
    v = held * (1.0 - (t - length) / r);
  }
  return std::max(0.0, v);
}

double Decay(double t, double attack, double halfLife) {
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  return std::pow(0.5, (t - attack) / halfLife);
}

double Ramp(double t, double t0, double t1, double a, double b) {
  if (t <= t0) return a;
  if (t >= t1) return b;
  return a + (b - a) * (t - t0) / (t1 - t0);
}

// Moves by equal ratios, as pitch is heard: 300 to 1200 is at 600 halfway. Both ends must be above
// zero.
double Glide(double t, double time, double from, double to) {
  double u = std::clamp(t / time, 0.0, 1.0);
  return from * std::pow(to / from, u);
}

// State-variable filter (two integrators). Its tuning coefficient f must keep f^2 + 2*damp*f below 4,
// or the filter feeds back without bound (high cutoffs with strong damping did: the output went to
// infinity and the written file came out silent). The coefficient is held inside that range with a margin.
static double StableTuning(double fc, double damp) {
  double f = 2.0 * std::sin(3.141592653589793 * fc / kRate);
  // The root term solves f^2 + 2*damp*f = 4 for f. With damp 2 it is 0.828, and the margin makes
  // it 0.745.
  double limit = 0.9 * (std::sqrt(damp * damp + 4.0) - damp);
  return std::min(f, limit);
}

void LowPass(Buffer& b, const std::function<double(double)>& cutoff, double resonance) {
  double low = 0, band = 0;
  double damp = 1.0 / std::max(0.5, resonance);
  for (size_t i = 0; i < b.size(); ++i) {
    double fc = std::clamp(cutoff(static_cast<double>(i) / kRate), 20.0, kRate * 0.22);
    double f = StableTuning(fc, damp);
    // The order matters: low uses the previous band, high the new low, and band the new high.
    low += f * band;
    double high = b[i] - low - damp * band;
    band += f * high;
    b[i] = static_cast<float>(low);
  }
}

void HighPass(Buffer& b, double cutoff) {
  double rc = 1.0 / (kTwoPi * cutoff), dt = 1.0 / kRate, a = rc / (rc + dt);
  double prevIn = 0, prevOut = 0;
  for (float& s : b) {
    double out = a * (prevOut + s - prevIn);
    // prevIn was stored first, because s is overwritten here.
    prevIn = s;
    prevOut = out;
    s = static_cast<float>(out);
  }
}

void BandPass(Buffer& b, const std::function<double(double)>& centre, double q) {
  double low = 0, band = 0;
  double damp = 1.0 / std::max(0.5, q);
  for (size_t i = 0; i < b.size(); ++i) {
    double fc = std::clamp(centre(static_cast<double>(i) / kRate), 20.0, kRate * 0.22);
    double f = StableTuning(fc, damp);
    low += f * band;
    double high = b[i] - low - damp * band;
    band += f * high;
    b[i] = static_cast<float>(band);
  }
}

// Grows dst to fit, filling with silence; a negative offset counts as 0.
void Mix(Buffer& dst, const Buffer& src, double offset, float gain) {
  size_t start = static_cast<size_t>(std::max(0.0, offset) * kRate);
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i] * gain;
}

// Never changes the loop's length. In a loop of 1000 samples, 300 samples from 900 on put their
// last 200 at 0 to 199.
void MixLoop(Buffer& loop, const Buffer& src, double offset, float gain) {
  if (loop.empty()) return;
  size_t start = static_cast<size_t>(std::max(0.0, offset) * kRate);
  for (size_t i = 0; i < src.size(); ++i) loop[(start + i) % loop.size()] += src[i] * gain;
}

float Peak(const Buffer& b) {
  float m = 0;
  for (float s : b) m = std::max(m, std::fabs(s));
  return m;
}

bool AllFinite(const Buffer& b) {
  return std::all_of(b.begin(), b.end(), [](float s) { return std::isfinite(s); });
}

void Normalize(Buffer& b, float peak) {
  float m = Peak(b);
  // Silence is left alone, which avoids dividing by zero.
  if (m <= 1e-9f) return;
  for (float& s : b) s *= peak / m;
}

void SoftClip(Buffer& b, float drive) {
  float norm = std::tanh(drive);
  // Dividing by norm keeps an input of 1 at 1; drive must not be 0.
  for (float& s : b) s = std::tanh(s * drive) / norm;
}

void Edges(Buffer& b, double fadeIn, double fadeOut) {
  size_t in = std::min(b.size(), static_cast<size_t>(fadeIn * kRate));
  size_t out = std::min(b.size(), static_cast<size_t>(fadeOut * kRate));
  for (size_t i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void CrossfadeLoop(Buffer& b, double seconds) {
  size_t n = std::min(b.size() / 2, static_cast<size_t>(seconds * kRate));
  if (n == 0) return;
  size_t tail = b.size() - n;
  for (size_t i = 0; i < n; ++i) {
    float w = static_cast<float>(i) / static_cast<float>(n);
    // The first sample becomes b[tail], the one that followed the new last sample, so the seam is
    // continuous.
    b[i] = b[i] * w + b[tail + i] * (1.0f - w);
  }
  b.resize(tail);
}

void Echo(Buffer& b, double delay, float feedback, float mix) {
  size_t d = static_cast<size_t>(delay * kRate);
  if (d == 0) return;
  Buffer wet(b.size(), 0.0f);
  // Each repeat feeds the next: with feedback 0.35 and mix 0.4 they come at 0.14, then 0.049.
  for (size_t i = d; i < b.size(); ++i) wet[i] = (b[i - d] + wet[i - d]) * feedback;
  for (size_t i = 0; i < b.size(); ++i) b[i] += wet[i] * mix;
}

bool WriteWav(const std::string& path, const Buffer& b) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    char c[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    f.write(c, 4);
  };
  auto u16 = [&](uint16_t v) {
    char c[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    f.write(c, 2);
  };
  uint32_t bytes = static_cast<uint32_t>(b.size() * 2);
  f.write("RIFF", 4);
  // Counts everything after the first 8 bytes: 1000 samples are 2000 data bytes, so 2036.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (float s : b) {
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return static_cast<bool>(f);
}

}  // namespace sfx
