// The game's sound effects and music, written as wav files:
//   quellar_sfx <content root> <music output folder>
// Effects go to Assets/GameMain/Sounds and Assets/GameMain/UI/UISounds under the content root; the music
// tracks are written as wav into the music folder (make_sounds.sh encodes them to mp3 for the game).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "synth.h"

using namespace sfx;

namespace {

Voice Tone(Wave w, double hz, std::function<double(double)> level) {
  Voice v;
  v.wave = w;
  v.hz = [hz](double) { return hz; };
  v.level = std::move(level);
  return v;
}

/// A short note with a plucked envelope.
Buffer Pluck(Wave w, double hz, double length, double halfLife, float gain = 1.0f) {
  // After a 3 ms attack the level halves every halfLife: with 0.1 it is 0.5 at 0.103 s. It may
  // still be audible at the end, so Edges fades the last 10 ms to avoid a click.
  Buffer b = Render(Tone(w, hz, [=](double t) { return Decay(t, 0.003, halfLife) * (t < length ? 1.0 : 0.0); }), length);
  for (float& s : b) s *= gain;
  Edges(b, 0.002, 0.01);
  return b;
}

/// A bell: a few inharmonic partials decaying at different rates.
Buffer Bell(double hz, double length, float gain = 1.0f) {
  Buffer out;
  const double ratios[] = {1.0, 2.76, 5.4, 8.93};
  const double amps[] = {1.0, 0.45, 0.25, 0.12};
  for (int i = 0; i < 4; ++i) {
    // The half-life shrinks with the partial's index, so the high ones die first: a length of 0.6
    // gives 0.15, 0.075, 0.05 and 0.0375 s.
    double h = hz * ratios[i], a = amps[i], hl = length * 0.25 / (1 + i);
    Mix(out, Render(Tone(Wave::Sine, h, [=](double t) { return a * Decay(t, 0.002, hl); }), length));
  }
  for (float& s : out) s *= gain;
  Edges(out, 0.001, 0.02);
  return out;
}

// Noise that swells and fades as half a sine while a band-pass sweeps in two straight lines,
// reaching peakHz at mid-length. With 300, 3000 and 1500 Hz over 0.8 s, the centre at 0.2 s is
// 1650 Hz.
Buffer Whoosh(double length, double fromHz, double peakHz, double toHz, uint32_t seed) {
  Voice n;
  n.wave = Wave::Noise;
  n.seed = seed;
  n.level = [=](double t) { return std::sin(3.14159 * std::clamp(t / length, 0.0, 1.0)); };
  Buffer b = Render(n, length);
  BandPass(b, [=](double t) {
    double u = t / length;
    return u < 0.5 ? fromHz + (peakHz - fromHz) * u * 2 : peakHz + (toHz - peakHz) * (u - 0.5) * 2;
  }, 1.2);
  return b;
}

/// An engine hum that loops: every partial fits a whole number of cycles into `length`.
Buffer EngineLoop(double length, double baseHz, double cutoff, double wobbleHz, uint32_t seed) {
  // Rounds to the nearest multiple of 1 / length. For 2 s the steps are 0.5 Hz, so 42.3 becomes
  // 42.5, which is 85 whole cycles.
  auto fit = [&](double hz) { return std::round(hz * length) / length; };
  double f = fit(baseHz), w = fit(wobbleHz);
  // Two periods rendered and filtered, the second kept: the filter has settled, so the ends meet.
  Buffer two;
  Mix(two, Render(Tone(Wave::Saw, f, [=](double t) { return 0.55 + 0.15 * std::sin(6.2832 * w * t); }), 2 * length));
  Voice sq = Tone(Wave::Square, f * 2, [=](double t) { return 0.25 + 0.1 * std::sin(6.2832 * w * t + 1.0); });
  sq.duty = 0.3;
  Mix(two, Render(sq, 2 * length));
  // Half the pitch makes half the cycles, so f * length must be even for this sine to close: 95 Hz
  // over 2 s is 190 cycles, here 95.
  Mix(two, Render(Tone(Wave::Sine, f * 0.5, [](double) { return 0.5; }), 2 * length));
  LowPass(two, [=](double) { return cutoff; }, 0.8);
  Buffer out(two.begin() + static_cast<long>(two.size() / 2), two.end());
  // A little rasp, made loopable by blending its ends.
  Voice n;
  n.wave = Wave::Noise;
  n.seed = seed;
  n.level = [=](double t) { return 0.12 * (0.6 + 0.4 * std::sin(6.2832 * f * t)); };
  // The extra 0.2 s is what CrossfadeLoop cuts off again. The rasp then has the loop's own length,
  // so the Mix below does not make the loop longer.
  Buffer rasp = Render(n, length + 0.2);
  LowPass(rasp, [=](double) { return cutoff * 1.5; });
  CrossfadeLoop(rasp, 0.2);
  Mix(out, rasp);
  Normalize(out, 0.8f);
  return out;
}

// Checks, scales and writes one sound. The buffer is a copy, so scaling it leaves the caller's
// alone. A failure is reported and returned, not thrown, so main can go on with the next sound.
bool Save(const std::filesystem::path& dir, const std::string& name, Buffer b, float peak = 0.85f) {
  // A sound that ran away or came out empty is an error, never a silent file in the game.
  if (!AllFinite(b) || Peak(b) < 0.01f) {
    std::fprintf(stderr, "%s: the sound is %s\n", name.c_str(), AllFinite(b) ? "silent" : "not finite");
    return false;
  }
  // The final level is set here, so gains inside a recipe matter only for the balance between its
  // parts and for how hard SoftClip is driven.
  Normalize(b, peak);
  std::filesystem::create_directories(dir);
  std::string path = (dir / (name + ".wav")).string();
  if (!WriteWav(path, b)) {
    std::fprintf(stderr, "can not write %s\n", path.c_str());
    return false;
  }
  std::printf("%-40s %6.2f s\n", path.c_str(), static_cast<double>(b.size()) / kRate);
  return true;
}

// ---------------------------------------------------------------- effects

Buffer Coin() {
  Buffer b;
  // Two notes back to back: 988 Hz cut off at 0.07 s, then 1319 Hz starting exactly there and
  // ringing out, 0.37 s in all.
  Voice a = Tone(Wave::Square, NoteHz(83), [](double t) { return t < 0.07 ? 0.6 : 0.0; });
  a.duty = 0.25;
  Mix(b, Render(a, 0.07));
  Voice c = Tone(Wave::Square, NoteHz(88), [](double t) { return 0.6 * Decay(t, 0.002, 0.06); });
  c.duty = 0.25;
  Mix(b, Render(c, 0.3), 0.07);
  LowPass(b, [](double) { return 6000.0; });
  Edges(b);
  return b;
}

// Four bells start 55 ms apart and overlap, the last ending at 0.765 s. Echo does not lengthen the
// buffer, so its repeats must fit within that time.
Buffer Diamond() {
  Buffer b;
  const int notes[] = {84, 88, 91, 96};
  for (int i = 0; i < 4; ++i) Mix(b, Bell(NoteHz(notes[i]), 0.6, 0.6f), 0.055 * i);
  Mix(b, Pluck(Wave::Triangle, NoteHz(96), 0.5, 0.12, 0.3f), 0.22);
  Echo(b, 0.09, 0.35f, 0.4f);
  return b;
}

// Layers a noise burst whose low-pass closes from 7000 to 400 Hz, a falling sine thump and four
// bells of unrelated pitch. They sum well above 1 at the start, and SoftClip rounds that off
// instead of cutting it.
Buffer Crash() {
  Buffer b;
  Voice n;
  n.wave = Wave::Noise;
  n.seed = 11;
  n.level = [](double t) { return Decay(t, 0.002, 0.09); };
  Buffer noise = Render(n, 0.7);
  LowPass(noise, [](double t) { return Glide(t, 0.5, 7000.0, 400.0); }, 0.9);
  Mix(b, noise, 0, 1.0f);
  Voice thump = Tone(Wave::Sine, 0, [](double t) { return Decay(t, 0.002, 0.08); });
  thump.hz = [](double t) { return Glide(t, 0.25, 110.0, 40.0); };
  Mix(b, Render(thump, 0.5), 0, 1.2f);
  for (double hz : {523.0, 737.0, 1103.0, 1669.0}) Mix(b, Bell(hz, 0.6, 0.12f), 0.01);
  SoftClip(b, 1.5f);
  Edges(b);
  return b;
}

// Three triangles rise together from 300 to 1200 Hz, detuned by 0.7 percent, so they beat against
// each other: about 2 Hz apart at the start and 8 Hz at the end. A 12 Hz tremolo moves the level
// between 0.6 and 1.
Buffer Shield() {
  Buffer b;
  for (double detune : {1.0, 1.007, 0.993}) {
    Voice v = Tone(Wave::Triangle, 0, [](double t) { return Adsr(t, 0.05, 0.2, 0.7, 0.3, 0.5) * (0.8 + 0.2 * std::sin(6.2832 * 12 * t)); });
    v.hz = [detune](double t) { return Glide(t, 0.6, 300.0, 1200.0) * detune; };
    Mix(b, Render(v, 0.85), 0, 0.5f);
  }
  Mix(b, Bell(NoteHz(96), 0.5, 0.3f), 0.45);
  Echo(b, 0.07, 0.3f, 0.3f);
  Edges(b);
  return b;
}

Buffer Boost() {
  Buffer b = Whoosh(0.8, 300, 3000, 1500, 21);
  // Held 0.55 s and released over 0.25 s, the envelope reaches zero just at the 0.8 s the voice is
  // rendered for; change these together.
  Voice saw = Tone(Wave::Saw, 0, [](double t) { return 0.5 * Adsr(t, 0.02, 0.2, 0.6, 0.25, 0.55); });
  saw.hz = [](double t) { return Glide(t, 0.6, 90.0, 420.0); };
  Buffer s = Render(saw, 0.8);
  // The filter opens over the same 0.6 s as the pitch rises, so the saw gets brighter as it
  // climbs.
  LowPass(s, [](double t) { return Glide(t, 0.6, 600.0, 4000.0); });
  Mix(b, s, 0, 0.9f);
  SoftClip(b, 1.3f);
  Edges(b);
  return b;
}

// A sine falling from 130 to 45 Hz gives the weight, a much shorter burst of dull noise the
// contact. Launch mixes this in too, so a change here is heard in both sounds.
Buffer Land() {
  Buffer b;
  Voice thud = Tone(Wave::Sine, 0, [](double t) { return Decay(t, 0.003, 0.07); });
  thud.hz = [](double t) { return Glide(t, 0.2, 130.0, 45.0); };
  Mix(b, Render(thud, 0.4));
  Voice n;
  n.wave = Wave::Noise;
  n.seed = 5;
  n.level = [](double t) { return 0.6 * Decay(t, 0.001, 0.03); };
  Buffer grit = Render(n, 0.25);
  LowPass(grit, [](double) { return 900.0; });
  Mix(b, grit);
  Edges(b);
  return b;
}

Buffer Launch() {
  Buffer b = Whoosh(0.9, 400, 2500, 800, 33);
  Mix(b, Land(), 0.0, 0.4f);
  Edges(b);
  return b;
}

Buffer Perfect() {
  Buffer b;
  const int notes[] = {79, 84, 88, 91};
  for (int i = 0; i < 4; ++i) {
    Mix(b, Pluck(Wave::Triangle, NoteHz(notes[i]), 0.35, 0.1, 0.7f), 0.09 * i);
    Mix(b, Bell(NoteHz(notes[i] + 12), 0.4, 0.25f), 0.09 * i);
  }
  // Starts at 0.36 s, which is 4 * 0.09, so it falls where a fifth note of the run would.
  Mix(b, Pluck(Wave::Square, NoteHz(96), 0.6, 0.2, 0.25f), 0.36);
  Echo(b, 0.11, 0.3f, 0.35f);
  return b;
}

Buffer ReadyWhoosh() {
  Buffer b = Whoosh(1.2, 200, 1200, 300, 44);
  LowPass(b, [](double) { return 2500.0; });
  return b;
}

// ---------------------------------------------------------------- UI

Buffer Click() {
  // With a half-life of 8 ms the tone drops to under 2 percent within its 50 ms. The Edges fade-in
  // below is just 0.5 ms, as a longer one would eat the attack.
  Buffer b = Render(Tone(Wave::Sine, 1800, [](double t) { return Decay(t, 0.0005, 0.008); }), 0.05);
  Voice n;
  n.wave = Wave::Noise;
  n.seed = 3;
  n.level = [](double t) { return 0.3 * Decay(t, 0.0005, 0.004); };
  Mix(b, Render(n, 0.03));
  Edges(b, 0.0005, 0.005);
  return b;
}

Buffer Upgrade() {
  Buffer b;
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) Mix(b, Pluck(Wave::Square, NoteHz(notes[i]), 0.2, 0.06, 0.5f), 0.06 * i);
  LowPass(b, [](double) { return 5000.0; });
  Echo(b, 0.08, 0.25f, 0.3f);
  return b;
}

// Four plucked notes 70 ms apart lead into a held chord. The chord and the bell enter at 0.28 s,
// the next step after the note at 0.21 s, so the rhythm carries on.
Buffer Unlock() {
  Buffer b;
  const int arp[] = {67, 72, 76, 79};
  for (int i = 0; i < 4; ++i) Mix(b, Pluck(Wave::Triangle, NoteHz(arp[i]), 0.3, 0.08, 0.6f), 0.07 * i);
  for (int n : {72, 76, 79, 84}) {
    Voice v = Tone(Wave::Triangle, NoteHz(n), [](double t) { return 0.35 * Adsr(t, 0.02, 0.2, 0.6, 0.35, 0.45); });
    Mix(b, Render(v, 0.85), 0.28);
  }
  Mix(b, Bell(NoteHz(96), 0.7, 0.3f), 0.28);
  Echo(b, 0.1, 0.3f, 0.3f);
  Edges(b);
  return b;
}

Buffer Record() {
  Buffer b;
  const int notes[] = {84, 79, 84, 88, 91};
  const double at[] = {0.0, 0.1, 0.2, 0.3, 0.4};
  for (int i = 0; i < 5; ++i) {
    // The fifth note is rendered for 0.6 s instead of 0.15 and fades more slowly, so the phrase
    // ends on a held tone.
    Mix(b, Pluck(Wave::Square, NoteHz(notes[i]), i == 4 ? 0.6 : 0.15, i == 4 ? 0.2 : 0.05, 0.4f), at[i]);
    Mix(b, Bell(NoteHz(notes[i]), 0.5, 0.3f), at[i]);
  }
  LowPass(b, [](double) { return 6000.0; });
  Echo(b, 0.12, 0.3f, 0.35f);
  return b;
}

Buffer Reward() {
  Buffer b;
  const int notes[] = {88, 91, 86, 93, 89, 96};
  // The coins alternate between gain 0.5 and 0.55, so neighbours are not equally loud. Each is
  // 0.37 s long but they start 0.07 s apart, so they pile up until Save scales the sum.
  for (int i = 0; i < 6; ++i) Mix(b, Coin(), 0.07 * i, 0.5f + 0.05f * static_cast<float>(i % 2));
  for (int i = 0; i < 6; ++i) Mix(b, Bell(NoteHz(notes[i]), 0.3, 0.15f), 0.07 * i + 0.02);
  return b;
}

Buffer Error() {
  Buffer b;
  for (int i = 0; i < 2; ++i) {
    // The tone stops at 0.12 s in a 0.13 s buffer and the second starts at 0.14 s, which leaves a
    // 20 ms gap between the two falling notes.
    Voice v = Tone(Wave::Square, i == 0 ? 220.0 : 185.0, [](double t) { return t < 0.12 ? 0.5 : 0.0; });
    Mix(b, Render(v, 0.13), 0.14 * i);
  }
  LowPass(b, [](double) { return 1800.0; });
  Edges(b);
  return b;
}

// ---------------------------------------------------------------- music

struct Song {
  // Beats per minute, with four beats to a bar.
  double bpm;
  // Sets the loop length. The arpeggio gets louder and the melody joins from bar bars / 2 on.
  int bars;
  // Must not be empty, as the bar number is taken modulo its size. Each chord needs at least two
  // notes, because the melody reads chord[1].
  std::vector<std::vector<int>> chords;  // one chord (MIDI notes) per bar, repeating
  bool drive;                            // the run's track: driving bass and drums
};

Buffer Kick() {
  Voice v = Tone(Wave::Sine, 0, [](double t) { return Decay(t, 0.001, 0.06); });
  v.hz = [](double t) { return Glide(t, 0.12, 140.0, 45.0); };
  return Render(v, 0.3);
}
Buffer Snare(uint32_t seed) {
  Voice n;
  n.wave = Wave::Noise;
  n.seed = seed;
  n.level = [](double t) { return Decay(t, 0.001, 0.04); };
  Buffer b = Render(n, 0.2);
  BandPass(b, [](double) { return 2500.0; }, 0.8);
  Mix(b, Render(Tone(Wave::Triangle, 190, [](double t) { return 0.5 * Decay(t, 0.001, 0.03); }), 0.15));
  return b;
}
Buffer Hat(uint32_t seed) {
  Voice n;
  n.wave = Wave::Noise;
  n.seed = seed;
  n.level = [](double t) { return 0.5 * Decay(t, 0.0005, 0.012); };
  Buffer b = Render(n, 0.06);
  HighPass(b, 6000);
  return b;
}

// Builds a loop of fixed length and adds every part with MixLoop, so tails that run past the end
// sound at the start and the track repeats without a gap. At 100 bpm a bar is 2.4 s and 8 bars are
// 19.2 s; at 128 bpm 16 bars are 30 s.
Buffer Music(const Song& s) {
  const double beat = 60.0 / s.bpm, bar = beat * 4;
  Buffer loop(static_cast<size_t>(bar * s.bars * kRate), 0.0f);
  // Counts up with each snare and hat, so no two hits share the same noise, yet every run of the
  // tool gives the same track.
  uint32_t seed = 100;
  for (int b = 0; b < s.bars; ++b) {
    const auto& chord = s.chords[static_cast<size_t>(b) % s.chords.size()];
    double t0 = b * bar;
    // Pad: the chord held through the bar.
    for (int n : chord) {
      // Held until 0.2 s before the bar's end and released over 0.4 s, so the old chord fades
      // under the attack of the next.
      Voice v = Tone(Wave::Triangle, NoteHz(n), [=](double t) { return 0.12 * Adsr(t, 0.25, 0.3, 0.8, 0.4, bar - 0.2); });
      Buffer pad = Render(v, bar + 0.3);
      LowPass(pad, [](double) { return 1800.0; });
      MixLoop(loop, pad, t0);
    }
    // Bass.
    int root = chord[0] - 24;
    int steps = s.drive ? 8 : 4;
    for (int i = 0; i < steps; ++i) {
      double len = bar / steps;
      // In the drive track the fourth and eighth notes of the bar jump up an octave.
      int note = root + ((s.drive && i % 4 == 3) ? 12 : 0);
      Voice v = Tone(s.drive ? Wave::Saw : Wave::Sine, NoteHz(note), [=](double t) { return 0.35 * Adsr(t, 0.005, 0.1, 0.6, 0.05, len * 0.8); });
      Buffer bass = Render(v, len);
      LowPass(bass, [](double) { return 700.0; });
      MixLoop(loop, bass, t0 + i * len);
    }
    // Arpeggio up and down the chord, an octave up, in sixteenths (drive) or eighths.
    int arpSteps = s.drive ? 16 : 8;
    for (int i = 0; i < arpSteps; ++i) {
      double len = bar / arpSteps;
      static const int order[] = {0, 1, 2, 1, 2, 3, 2, 1};
      // A triad gives indices 0 to 3, where 3 stands for the root two octaves up. The chord 60,
      // 64, 67 plays 72, 76, 79, 76, 79, 84, 79, 76.
      int idx = order[i % 8] % static_cast<int>(chord.size() + 1);
      int note = idx < static_cast<int>(chord.size()) ? chord[static_cast<size_t>(idx)] + 12 : chord[0] + 24;
      float g = (b >= s.bars / 2) ? 0.22f : 0.16f;  // the second half lifts
      MixLoop(loop, Pluck(s.drive ? Wave::Square : Wave::Triangle, NoteHz(note), len * 1.6, len * 0.35, g), t0 + i * len);
    }
    // Melody in the second half: chord tones on beats 1 and 3, a passing note on 4.
    if (b >= s.bars / 2) {
      int top = chord.back() + 12;
      MixLoop(loop, Pluck(Wave::Triangle, NoteHz(top), beat * 1.8, beat * 0.6, 0.22f), t0);
      MixLoop(loop, Pluck(Wave::Triangle, NoteHz(chord[1] + 12), beat * 1.5, beat * 0.5, 0.2f), t0 + 2 * beat);
      MixLoop(loop, Pluck(Wave::Triangle, NoteHz(chord[0] + 14), beat * 0.9, beat * 0.3, 0.16f), t0 + 3 * beat);
    }
    // Drums.
    for (int q = 0; q < 4; ++q) {
      double tb = t0 + q * beat;
      // The drive track has a kick on all four beats, the calm one on beats 1 and 3; the snare
      // takes 2 and 4 in both.
      if (s.drive || q % 2 == 0) MixLoop(loop, Kick(), tb, s.drive ? 0.8f : 0.5f);
      if (q % 2 == 1) MixLoop(loop, Snare(seed++), tb, s.drive ? 0.45f : 0.25f);
      MixLoop(loop, Hat(seed++), tb + beat * 0.5, s.drive ? 0.35f : 0.2f);
      if (s.drive) MixLoop(loop, Hat(seed++), tb, 0.15f);
    }
  }
  // The summed parts can go beyond 1. Clipping first tames the loud hits, so Normalize need not
  // turn the whole track down for them.
  SoftClip(loop, 1.1f);
  Normalize(loop, 0.8f);
  return loop;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <content root> <music output folder>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path root = fs::path(argv[1]) / "Assets/GameMain";
  fs::path sounds = root / "Sounds", ui = root / "UI/UISounds", music = argv[2];
  bool ok = true;
  // &= does not short-circuit, so the remaining sounds are still written after a failure, and one
  // failure is enough for exit status 1.
  ok &= Save(sounds, "coin", Coin());
  ok &= Save(sounds, "diamond", Diamond());
  ok &= Save(sounds, "crash", Crash());
  ok &= Save(sounds, "shield", Shield());
  ok &= Save(sounds, "boost", Boost());
  ok &= Save(sounds, "land", Land());
  ok &= Save(sounds, "launch", Launch());
  ok &= Save(sounds, "perfect", Perfect());
  ok &= Save(sounds, "ready_whoosh", ReadyWhoosh(), 0.7f);
  ok &= Save(sounds, "ready_idle", EngineLoop(2.0, 42.0, 320.0, 3.0, 51), 0.6f);
  ok &= Save(sounds, "engine_loop", EngineLoop(2.0, 95.0, 1100.0, 7.0, 52), 0.75f);
  ok &= Save(ui, "click", Click(), 0.7f);
  // Square-wave notes, bought one after another on the ready screen: at the others' peak they stood out.
  ok &= Save(ui, "upgrade", Upgrade(), 0.45f);
  ok &= Save(ui, "unlock", Unlock());
  ok &= Save(ui, "record", Record());
  ok &= Save(ui, "reward", Reward());
  ok &= Save(ui, "error", Error(), 0.7f);
  // I-vi-IV-V for the garage and menu; a minor drive for the run.
  ok &= Save(music, "menu_theme", Music({100, 8, {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, false}), 0.8f);
  ok &= Save(music, "main_theme", Music({128, 16, {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}}, true}), 0.8f);
  return ok ? 0 : 1;
}
