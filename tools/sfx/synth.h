#pragma once
// A tiny offline synthesiser for the game's sound effects and music: oscillators, envelopes, filters,
// a note sequencer that renders into a looping buffer, and a 16-bit mono wav writer. Deterministic:
// the same build writes the same files.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sfx {

constexpr int kRate = 22050;
using Buffer = std::vector<float>;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

/// Frequency of a MIDI note (69 = A4 = 440 Hz).
double NoteHz(int midi);

/// Deterministic white noise in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed = 1) : m_State(seed ? seed : 1) {}
  float Next();

 private:
  uint32_t m_State;
};

/// One voice: a waveform whose frequency and level follow functions of time (seconds).
struct Voice {
  Wave wave = Wave::Sine;
  std::function<double(double)> hz = [](double) { return 440.0; };
  std::function<double(double)> level = [](double) { return 1.0; };
  double duty = 0.5;  ///< square waves
  uint32_t seed = 7;  ///< noise
};

/// Renders `seconds` of a voice.
Buffer Render(const Voice& v, double seconds);

// Envelopes (value at time t).
double Adsr(double t, double attack, double decay, double sustain, double release, double length);
double Decay(double t, double attack, double halfLife);
/// Linear ramp from a to b over [t0, t1], held outside.
double Ramp(double t, double t0, double t1, double a, double b);
/// Exponential glide between two frequencies over [0, time].
double Glide(double t, double time, double from, double to);

// Filters, in place. Cutoff may move with time (seconds).
void LowPass(Buffer& b, const std::function<double(double)>& cutoffHz, double resonance = 0.7);
void HighPass(Buffer& b, double cutoffHz);
void BandPass(Buffer& b, const std::function<double(double)>& centreHz, double q);

// Mixing.
/// Adds `src` into `dst` from `offset` seconds, times `gain`; grows dst as needed.
void Mix(Buffer& dst, const Buffer& src, double offset = 0.0, float gain = 1.0f);
/// Adds into a loop of fixed length: what runs past the end wraps to the start (seamless music).
void MixLoop(Buffer& loop, const Buffer& src, double offset, float gain = 1.0f);
/// Largest absolute sample.
float Peak(const Buffer& b);
/// No NaN or infinity (a filter that ran away leaves them).
bool AllFinite(const Buffer& b);
/// Scales the peak to `peak`.
void Normalize(Buffer& b, float peak = 0.89f);
/// Gentle saturation that keeps samples within -1..1.
void SoftClip(Buffer& b, float drive = 1.2f);
/// Short fades so one-shot sounds start and end without a click.
void Edges(Buffer& b, double fadeIn = 0.002, double fadeOut = 0.01);
/// Makes a buffer loop smoothly by blending its last `seconds` into its start, then dropping them.
void CrossfadeLoop(Buffer& b, double seconds);
/// Simple feedback echo.
void Echo(Buffer& b, double delay, float feedback, float mix);

/// Writes 16-bit mono PCM at kRate. Returns false when the file cannot be written.
bool WriteWav(const std::string& path, const Buffer& b);

}  // namespace sfx
