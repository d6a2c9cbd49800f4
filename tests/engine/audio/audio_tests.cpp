/*
 * Runs the SDL audio backend on SDL's dummy driver, so the tests need no sound hardware. SineWav
 * builds sounds in memory, which are loaded either as clips for the mix channels or as streams for
 * the single music stream. Tests move fades along by passing time to Update, but the device
 * consumes sound in real time, so checks on a sound's natural end have to sleep or poll with
 * WaitFor. The spatial test calls a static function and needs no device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL_mixer.h>

#include "engine/audio/sdl_audio_backend.h"

using namespace engine;

namespace {

/// A mono 16-bit wav of a sine tone.
std::vector<uint8_t> SineWav(float seconds, int rate = 22050) {
  // Number of samples, each two bytes: 0.5 s at 22050 Hz gives 11025 samples and 22050 bytes of
  // sound after the 44-byte header.
  int n = static_cast<int>(seconds * static_cast<float>(rate));
  std::vector<uint8_t> b;
  // WAV fields are little-endian, so the lowest byte goes first whatever the byte order of the
  // machine.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte chunk header, so it is the other 36 header bytes plus
  // the samples.
  u32(36 + static_cast<uint32_t>(n) * 2);
  tag("WAVE");
  tag("fmt ");
  // The format block is 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per
  // sample frame and bits per sample. The byte rate is rate * 2 because a mono 16-bit frame takes
  // 2 bytes.
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(static_cast<uint32_t>(n) * 2);
  // A 440 Hz tone with peak 8000, well inside the 16-bit range. Going through int16_t first keeps
  // the bit pattern of negative samples.
  for (int i = 0; i < n; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(6.2831853 * 440.0 * i / rate))));
  return b;
}

// A file that cannot be opened gives an empty vector, which the backend then refuses with id 0.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct AudioFixture : ::testing::Test {
  std::unique_ptr<SdlAudioBackend> audio;
  AudioFixture() {
    // SDL reads this variable when audio is initialised, so it has to be set before Open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioBackend::Options o;
    // Four voices are few enough for a test to fill them.
    o.mixChannels = 4;
    // Open can return null, so the tests using this fixture assert on audio before they use it.
    audio = SdlAudioBackend::Open(o);
  }
  /// Polls (the dummy device consumes sound in real time) until `done` or 3 s passed.
  template <typename F>
  bool WaitFor(F&& done) {
    for (int i = 0; i < 300; ++i) {
      // The time passed to Update matches the 10 ms sleep, which keeps the backend's clock close
      // to the device's.
      audio->Update(0.01f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
};
}  // namespace

TEST_F(AudioFixture, OpensTheDummyDeviceWithWavAndMp3Decoders) {
  ASSERT_TRUE(audio);
  auto decoders = SdlAudioBackend::Decoders();
  EXPECT_NE(std::find(decoders.begin(), decoders.end(), "WAVE"), decoders.end());
  EXPECT_NE(std::find(decoders.begin(), decoders.end(), "MP3"), decoders.end());
  // The fixture's backend is still open here, so this second Open has to fail.
  EXPECT_EQ(SdlAudioBackend::Open(), nullptr) << "one device at a time";
}

TEST_F(AudioFixture, PlaysStopsFadesAndEnds) {
  ASSERT_TRUE(audio);
  AudioClipId clip = audio->LoadClip("tone", SineWav(0.5f));
  ASSERT_NE(clip, 0);
  EXPECT_NEAR(audio->ClipLength(clip), 0.5f, 0.01f);

  AudioPlayParams loop;
  loop.loop = true;
  AudioChannel a = audio->Play(clip, loop);
  ASSERT_NE(a, 0);
  EXPECT_TRUE(audio->IsPlaying(a));
  // No sleep follows, so the fade moves only by the times given to Update: 0.1 s is inside the 0.2
  // s fade, and 0.25 s in total is past it.
  audio->Stop(a, 0.2f);
  audio->Update(0.1f);
  EXPECT_TRUE(audio->IsPlaying(a)) << "fading out";
  audio->Update(0.15f);
  EXPECT_FALSE(audio->IsPlaying(a));

  AudioClipId shortClip = audio->LoadClip("blip", SineWav(0.05f));
  AudioChannel b = audio->Play(shortClip, {});
  EXPECT_TRUE(WaitFor([&] { return !audio->IsPlaying(b); })) << "a one-shot sound ends by itself";

  AudioChannel c = audio->Play(shortClip, loop);
  // 150 ms is three times the clip's 50 ms, so a sound that did not loop would have ended by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  audio->Update(0.15f);
  EXPECT_TRUE(audio->IsPlaying(c)) << "a loop keeps playing past its length";
  audio->Pause(c);
  // A paused sound still counts as playing and keeps its handle.
  EXPECT_TRUE(audio->IsPlaying(c));
  audio->UnloadClip(shortClip);
  EXPECT_FALSE(audio->IsPlaying(c)) << "unloading a clip stops its sounds";
}

TEST_F(AudioFixture, ChannelsRunOutAndHandlesAreNeverReused) {
  ASSERT_TRUE(audio);
  AudioClipId clip = audio->LoadClip("tone", SineWav(0.5f));
  AudioPlayParams loop;
  loop.loop = true;
  std::vector<AudioChannel> h;
  for (int i = 0; i < 4; ++i) h.push_back(audio->Play(clip, loop));
  for (AudioChannel x : h) EXPECT_NE(x, 0);
  // With the four voices taken, Play returns 0 instead of cutting off a sound that is running.
  EXPECT_EQ(audio->Play(clip, loop), 0) << "every voice busy";
  audio->Stop(h[1]);
  // The only free voice is the one h[1] had, so a handle made from the voice number alone would be
  // the same as the old one.
  AudioChannel fresh = audio->Play(clip, loop);
  EXPECT_NE(fresh, 0);
  EXPECT_NE(fresh, h[1]);
  EXPECT_FALSE(audio->IsPlaying(h[1])) << "the old handle does not see the new sound on its voice";
  audio->Stop(h[1]);  // stopping a dead handle leaves the new sound alone
  EXPECT_TRUE(audio->IsPlaying(fresh));
  // Three of the first sounds and the new one are still running.
  EXPECT_EQ(audio->PlayingCount(), 4);
  audio->SetMuted(true);
  audio->SetMasterVolume(0.5f);
  EXPECT_TRUE(audio->IsPlaying(fresh)) << "muting keeps sounds running";
}

// Music goes through the mixer's one music stream, decoded as it plays.
TEST_F(AudioFixture, StreamsPlayLoopObeyVolumeAndTakeTurnsOnTheMusicStream) {
  ASSERT_TRUE(audio);
  AudioClipId menu = audio->LoadStream("menu", SineWav(0.3f));
  AudioClipId main = audio->LoadStream("main", SineWav(0.3f));
  ASSERT_NE(menu, 0);
  ASSERT_NE(main, 0);
  EXPECT_NEAR(audio->ClipLength(menu), 0.3f, 0.02f);

  AudioPlayParams loop;
  loop.loop = true;
  loop.volume = 0.5f;
  AudioChannel a = audio->Play(menu, loop);
  ASSERT_NE(a, 0);
  EXPECT_EQ(audio->StreamOwner(), a);
  // Passing -1 reads the mixer's volume without changing it. The full volume is 128, so 0.5 gives
  // 64.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  audio->Update(0.4f);
  EXPECT_TRUE(audio->IsPlaying(a)) << "a looping stream keeps playing past its length";

  audio->SetVolume(a, 0.25f);
  // The volume set on the channel replaces the 0.5 given to Play: 0.25 * 128 = 32.
  EXPECT_EQ(Mix_VolumeMusic(-1), 32);
  audio->SetMuted(true);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  audio->SetMuted(false);
  audio->SetMasterVolume(0.5f);
  // The master volume multiplies the channel's own: 0.25 * 0.5 * 128 = 16.
  EXPECT_EQ(Mix_VolumeMusic(-1), 16);
  audio->SetMasterVolume(1.0f);
  audio->Pause(a);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  audio->Resume(a);
  EXPECT_EQ(Mix_PausedMusic(), 0);

  // The next music waits while the first one fades out, then takes the stream.
  AudioChannel b = audio->Play(main, loop);
  ASSERT_NE(b, 0);
  EXPECT_TRUE(audio->IsPlaying(b)) << "waiting counts as playing";
  EXPECT_EQ(audio->StreamOwner(), a);
  EXPECT_EQ(Mix_VolumeMusic(-1), 32) << "a waiting stream leaves the playing one's volume alone";
  audio->Stop(a, 0.2f);
  // Passes the end of the 0.2 s fade, and the same Update hands the stream over to b.
  audio->Update(0.25f);
  EXPECT_FALSE(audio->IsPlaying(a));
  EXPECT_EQ(audio->StreamOwner(), b);
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN) << "the waiting stream comes in over a fade";
  EXPECT_EQ(audio->PlayingCount(), 1);

  // A waiting stream can be stopped before it plays; a one-shot stream ends by itself.
  AudioChannel c = audio->Play(menu, loop);
  // The stream c is still waiting behind b, so it has to be dropped without touching the music
  // that plays.
  audio->Stop(c);
  EXPECT_FALSE(audio->IsPlaying(c));
  AudioPlayParams once;
  AudioChannel d = audio->Play(main, once);
  // Without a fade the stop takes effect at once, and d becomes the owner with no Update in
  // between.
  audio->Stop(b);
  EXPECT_EQ(audio->StreamOwner(), d);
  EXPECT_TRUE(WaitFor([&] { return !audio->IsPlaying(d); })) << "a one-shot stream ends by itself";
  // An owner of 0 means that no music is playing or waiting.
  EXPECT_EQ(audio->StreamOwner(), 0);

  AudioChannel e = audio->Play(menu, loop);
  audio->UnloadClip(menu);
  EXPECT_FALSE(audio->IsPlaying(e)) << "unloading a stream stops it";
  EXPECT_EQ(audio->StreamOwner(), 0);
  EXPECT_EQ(audio->LoadStream("junk", {'n', 'o', 'p', 'e'}), 0);
  EXPECT_EQ(audio->LoadStream("empty", {}), 0);
}

TEST_F(AudioFixture, BadDataIsRefusedWithoutCrashing) {
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->LoadClip("empty", {}), 0);
  EXPECT_EQ(audio->LoadClip("junk", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'}), 0);
  std::vector<uint8_t> truncated = SineWav(0.2f);
  // 30 bytes end inside the format block, before any sample data, so the decoder sees a valid
  // beginning and then runs out.
  truncated.resize(30);
  EXPECT_EQ(audio->LoadClip("truncated", truncated), 0);
  EXPECT_EQ(audio->Play(0, {}), 0);
  // An id that was never handed out is refused like 0, and stopping an unknown channel has no
  // effect.
  EXPECT_EQ(audio->Play(12345, {}), 0);
  audio->Stop(999);
  EXPECT_FALSE(audio->IsPlaying(999));
}

TEST(AudioSpatial, DistanceAttenuationAndPanning) {
  struct Case {
    const char* label;
    float blend;
    Vector3 pos;
    float gain, left, right;
  };
  // Gain is 1 - blend * distance / 100, stopping at 0. In the last case, 50 units at blend 0.5
  // give 1 - 0.5 * 0.5 = 0.75, and the far ear loses half of its level because the panning is
  // blended too.
  const Case cases[] = {
      {"flat sound ignores position", 0.0f, {500, 0, 0}, 1.0f, 1.0f, 1.0f},
      {"at the listener", 1.0f, {0, 0, 0}, 1.0f, 1.0f, 1.0f},
      {"half way to the limit, in front", 1.0f, {0, 0, 50}, 0.5f, 1.0f, 1.0f},
      {"to the right", 1.0f, {10, 0, 0}, 0.9f, 0.0f, 1.0f},
      {"to the left", 1.0f, {-10, 0, 0}, 0.9f, 1.0f, 0.0f},
      {"beyond the limit", 1.0f, {0, 0, 150}, 0.0f, 1.0f, 1.0f},
      {"half positional on the right", 0.5f, {50, 0, 0}, 0.75f, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    AudioPlayParams p;
    p.spatialBlend = c.blend;
    p.position = c.pos;
    p.maxDistance = 100.0f;
    // The listener is at the origin with +x as its right side, so the sign of x decides which ear
    // is quieter, and a sound straight ahead stays centred.
    auto s = SdlAudioBackend::ComputeSpatial(p, Vector3(0), Vector3(1, 0, 0));
    EXPECT_NEAR(s.gain, c.gain, 1e-4f) << c.label;
    EXPECT_NEAR(s.left, c.left, 1e-4f) << c.label;
    EXPECT_NEAR(s.right, c.right, 1e-4f) << c.label;
  }
}

TEST_F(AudioFixture, EveryGeneratedGameSoundDecodes) {
  ASSERT_TRUE(audio);
  namespace fs = std::filesystem;
  fs::path root = fs::path(QUELLAR_TEST_DATA_DIR) / "../../../content/Assets/GameMain";
  int decoded = 0;
  for (const char* dir : {"Sounds", "UI/UISounds", "Music"}) {
    // A missing folder is skipped here; the count at the end catches the case where too little was
    // found.
    if (!fs::exists(root / dir)) continue;
    for (const auto& e : fs::directory_iterator(root / dir)) {
      std::string ext = e.path().extension().string();
      if (ext != ".wav" && ext != ".mp3") continue;
      // The game streams its music and decodes its effects whole.
      const bool music = std::string(dir) == "Music";
      const std::string name = e.path().filename().string();
      AudioClipId id = music ? audio->LoadStream(name, ReadFile(e.path())) : audio->LoadClip(name, ReadFile(e.path()));
      // Uses EXPECT so that one bad file does not hide the others, and prints the path to show
      // which one failed.
      EXPECT_NE(id, 0) << e.path();
      EXPECT_GT(audio->ClipLength(id), 0.02f) << e.path();
      // Unloading after each file keeps the decoded sounds from piling up in memory.
      audio->UnloadClip(id);
      ++decoded;
    }
  }
  EXPECT_GT(decoded, 10);
}
