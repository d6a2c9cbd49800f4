/*
 * Drives a sound component against a backend that plays nothing but keeps its channels open to
 * inspection. A request names a clip and a group and gets a serial id at once; the outcome arrives
 * on a later frame, as a success or failure event and as a channel on the backend. The tests
 * therefore step frames between a request and its checks, and follow a sound from its id to its
 * agent and on to the agent's channel. Clips are generated in memory and written to the fixture's
 * content, and the last test feeds the same bytes straight to the backend's length reader.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/audio_backend.h"
#include "framework/sound/sound_component.h"
#include "tests/framework/resource/content_fixture.h"

using framework::PlaySoundErrorCode;
using framework::PlaySoundFailureEventArgs;
using framework::PlaySoundParams;
using framework::PlaySoundSuccessEventArgs;
using framework::SoundComponent;

namespace {

// A mono 16-bit wav of `seconds` of silence at 8 kHz.
std::string Wav(float seconds) {
  // Two bytes a sample make 16000 bytes a second, so 1.0 s gives 16000 bytes of data and 0.25 s
  // gives 4000.
  const uint32_t rate = 8000, byteRate = rate * 2;
  const uint32_t dataSize = static_cast<uint32_t>(seconds * static_cast<float>(byteRate));
  std::string w;
  // Lowest byte first, as the format demands, whatever the byte order of the machine.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
  auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
  w += "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk, 8 of the
  // data chunk's header, then the samples. One second gives 16036.
  u32(36 + dataSize);
  w += "WAVEfmt ";
  // The fmt chunk is 16 bytes long: PCM, one channel, the two rates, 2 bytes per sample frame, 16
  // bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(byteRate);
  u16(2);
  u16(16);
  w += "data";
  u32(dataSize);
  w.append(dataSize, '\0');
  return w;
}

class SoundTest : public quellar_test::ContentFixture {
 protected:
  void SetUp() override {
    // The base goes first: the world and root used below come from it.
    ContentFixture::SetUp();
    backend = world->AddSystem(std::make_unique<engine::NullAudioBackend>());
    sound = root->AddComponent<SoundComponent>();
    // The group sizes matter to the tests: "Music" can hold two sounds at once, the other two just
    // one. The extra flag on "UISound" keeps a sound of equal priority from replacing the one
    // playing.
    sound->AddSoundGroup("Music", 2);
    sound->AddSoundGroup("Sound", 1);
    sound->AddSoundGroup("UISound", 1, true);
    Write("Assets/GameMain/Sounds/hit.wav", Wav(1.0f));
    Write("Assets/GameMain/Music/menu.mp3", "ID3 not really an mp3");
    // Watching starts before any test makes a request, so the lists hold every such event of the
    // test.
    ok = Watch<PlaySoundSuccessEventArgs>();
    failed = Watch<PlaySoundFailureEventArgs>();
  }
  // Steps three frames so that the request has started or failed on return. The id comes back in
  // both cases, so callers check IsPlayingSound or the failure list.
  int Play(const std::string& group, int priority, float volume = 1.0f, bool loop = false,
           const std::string& asset = "Assets/GameMain/Sounds/hit.wav") {
    PlaySoundParams p;
    p.priority = priority;
    p.volumeInSoundGroup = volume;
    p.loop = loop;
    int id = sound->PlaySound(asset, group, 30, p);
    Frames(3);
    return id;
  }
  // -1 means no agent or no channel, which keeps a sound that is gone apart from a muted one at 0.
  float VolumeOf(int serialId) {
    auto* agent = sound->FindAgent(serialId);
    if (!agent) return -1.0f;
    auto* ch = backend->GetChannel(agent->Channel());
    return ch ? ch->params.volume : -1.0f;
  }
  // Not owned here: SetUp hands the backend over to the world and keeps the pointer it gets back.
  engine::NullAudioBackend* backend = nullptr;
  SoundComponent* sound = nullptr;
  std::shared_ptr<std::vector<quellar_test::Seen<PlaySoundSuccessEventArgs>>> ok;
  std::shared_ptr<std::vector<quellar_test::Seen<PlaySoundFailureEventArgs>>> failed;
};

TEST_F(SoundTest, PlaySoundGivesSerialIdsAndStartsOnALaterFrame) {
  Frames(1);
  const int64_t requested = Frame();
  int first = sound->PlaySound("Assets/GameMain/Sounds/hit.wav", "Sound", 30, {}, nullptr, std::any(4));
  int second = sound->PlaySound("Assets/GameMain/Sounds/hit.wav", "Nowhere");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2) << "a failed request still takes an id";
  EXPECT_TRUE(sound->IsLoadingSound(first));
  // Still the frame of the request: the clip is loading and nothing has reached the device.
  EXPECT_EQ(backend->PlayCount(), 0);
  Frames(3);
  EXPECT_FALSE(sound->IsLoadingSound(first));
  EXPECT_TRUE(sound->IsPlayingSound(first));
  ASSERT_EQ(ok->size(), 1u);
  EXPECT_GT(ok->front().frame, requested);
  EXPECT_EQ(ok->front().event.SerialId(), first);
  // The value passed as user data with the request comes back unchanged in its event.
  EXPECT_EQ(std::any_cast<int>(ok->front().event.UserData()), 4);
  ASSERT_EQ(failed->size(), 1u);
  EXPECT_EQ(failed->front().event.ErrorCode(), PlaySoundErrorCode::SoundGroupNotExist);
  EXPECT_EQ(failed->front().event.SerialId(), second);

  Play("Sound", 0);
  EXPECT_EQ(resource->FileReadCount(), 1) << "a clip is read and decoded once";
  EXPECT_EQ(backend->ClipCount(), 1);
}

TEST_F(SoundTest, GroupMuteAndVolumeScaleEverySound) {
  // Looped, so the sound outlasts all the steps below.
  int music = Play("Music", 0, 0.4f, true);
  auto* group = sound->GetSoundGroup("Music");
  struct Step {
    // The expected volume is the sound's own 0.4 times the group volume clamped to 0..1, or 0 when
    // muted: 0.4 x 0.5 = 0.2, and 3.0 counts as 1 and gives 0.4.
    const char* what;
    bool mute;
    float volume;
    float expected;
  } steps[] = {
      {"full group volume", false, 1.0f, 0.4f},
      {"half group volume", false, 0.5f, 0.2f},
      {"muted", true, 0.5f, 0.0f},
      {"unmuted keeps the volume", false, 0.5f, 0.2f},
      {"volume clamps above 1", false, 3.0f, 0.4f},
      {"volume clamps below 0", false, -1.0f, 0.0f},
  };
  for (const auto& s : steps) {
    group->SetMute(s.mute);
    group->SetVolume(s.volume);
    EXPECT_FLOAT_EQ(VolumeOf(music), s.expected) << s.what;
  }
  // The last step left the group at volume 0. Without this the muted sound below would read 0 for
  // the wrong reason.
  group->SetVolume(1.0f);
  PlaySoundParams muted;
  muted.muteInSoundGroup = true;
  int quiet = sound->PlaySound("Assets/GameMain/Sounds/hit.wav", "Music", 0, muted);
  Frames(3);
  EXPECT_FLOAT_EQ(VolumeOf(quiet), 0.0f);
  EXPECT_FALSE(sound->HasSoundGroup("Voice"));
  EXPECT_FALSE(sound->AddSoundGroup("Music", 1)) << "names are unique";
  EXPECT_FALSE(sound->AddSoundGroup("Voice", 0)) << "a group needs an agent";
}

TEST_F(SoundTest, ABusyGroupReplacesOnlyLowerPriority) {
  struct Case {
    const char* group;
    int first;
    int second;
    bool replaced;
  } cases[] = {
      {"Sound", 5, 7, true},    {"Sound", 5, 3, false},
      {"Sound", 5, 5, true},    // equal priority replaces by default
      {"UISound", 5, 5, false}, // this group avoids it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.first) + " then " + std::to_string(c.second));
    // Frees the group's single agent from the case before; clearing the failures makes the count
    // below this case's own.
    sound->StopAllLoadedSounds();
    failed->clear();
    // Looped, so the first sound still holds the agent when the second asks for it.
    int a = Play(c.group, c.first, 1.0f, true);
    int b = Play(c.group, c.second, 1.0f, true);
    // Exactly one of the two plays: 7 takes the agent from 5, while 3 is refused and 5 plays on.
    EXPECT_EQ(sound->IsPlayingSound(a), !c.replaced);
    EXPECT_EQ(sound->IsPlayingSound(b), c.replaced);
    if (!c.replaced) {
      ASSERT_EQ(failed->size(), 1u);
      EXPECT_EQ(failed->front().event.ErrorCode(), PlaySoundErrorCode::IgnoredDueToLowPriority);
    }
  }
}

TEST_F(SoundTest, ACappedGroupLetsOnlyTheNewestCopiesOfAClipPlay) {
  // Four agents, at most two copies of one clip: a burst of one pickup sound keeps the two newest
  // copies, whatever their priority, and leaves the other clips alone.
  ASSERT_TRUE(sound->AddSoundGroup("Pickups", 4));
  sound->GetSoundGroup("Pickups")->SetSameClipLimit(2);
  Write("Assets/GameMain/Sounds/ding.wav", Wav(1.0f));
  const std::string ding = "Assets/GameMain/Sounds/ding.wav";
  // This clip and the two copies after it take three of the four agents. The third copy could have
  // the free one, so it is the cap, and not a full group, that ends the first copy.
  int hit = Play("Pickups", 5, 1.0f, true);
  int first = Play("Pickups", 9, 1.0f, true, ding);
  int second = Play("Pickups", 9, 1.0f, true, ding);
  // Kept now, because once the copy is replaced its id no longer leads to the channel.
  const engine::AudioChannel firstChannel = sound->FindAgent(first)->Channel();
  PlaySoundParams low;
  low.priority = 1;
  low.loop = true;
  int third = sound->PlaySound(ding, "Pickups", 30, low);
  // Goes frame by frame and stops as soon as the copy plays. The first copy's fade is short, and
  // further frames could end it before the checks below see it.
  for (int i = 0; i < 3 && !sound->IsPlayingSound(third); ++i) Frames(1);
  EXPECT_FALSE(sound->IsPlayingSound(first)) << "the oldest copy gives up its agent";
  EXPECT_TRUE(sound->IsPlayingSound(second));
  EXPECT_TRUE(sound->IsPlayingSound(third)) << "a lower priority does not matter between copies";
  EXPECT_TRUE(sound->IsPlayingSound(hit)) << "another clip is not a copy";
  EXPECT_TRUE(failed->empty());
  // The three are hit, second and third.
  EXPECT_EQ(sound->GetSoundGroup("Pickups")->PlayingCount(), 3) << "a free agent stays free";
  // The replaced copy is faded out on the device, not cut (a cut clicks), and is gone soon after.
  const auto* cut = backend->GetChannel(firstChannel);
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->fadingOut);
  Frames(10);
  EXPECT_EQ(backend->GetChannel(firstChannel), nullptr);

  // A copy fading out to stop no longer counts against the cap.
  EXPECT_TRUE(sound->StopSound(second, 1.0f));
  // The second copy is still in its one-second fade here, so the third and fourth are the two that
  // count.
  int fourth = Play("Pickups", 9, 1.0f, true, ding);
  EXPECT_TRUE(sound->IsPlayingSound(third));
  EXPECT_TRUE(sound->IsPlayingSound(fourth));
}

TEST_F(SoundTest, StopWithFadeLowersTheVolumeInRealTimeThenStops) {
  int id = Play("Music", 64, 1.0f, true);
  world->SetTimeScale(0.0f);  // a paused game still fades
  ASSERT_TRUE(sound->StopSound(id, 1.0f));
  // 30 frames of 1/60 s are half of the one-second fade, so the volume is near 0.5 and the sound
  // still counts as playing.
  world->StepFrames(30, 1.0 / 60.0);
  EXPECT_TRUE(sound->IsPlayingSound(id));
  EXPECT_NEAR(VolumeOf(id), 0.5f, 0.05f);
  // 70 frames in all, about 1.17 s, are past the end of the fade: the sound and its channel are
  // gone.
  world->StepFrames(40, 1.0 / 60.0);
  EXPECT_FALSE(sound->IsPlayingSound(id));
  EXPECT_TRUE(backend->Channels().empty());
  EXPECT_FALSE(sound->StopSound(id)) << "stopping twice finds nothing";
}

TEST_F(SoundTest, FadeInRisesToTheFullVolume) {
  PlaySoundParams p;
  p.loop = true;
  p.fadeInSeconds = 1.0f;
  p.volumeInSoundGroup = 0.8f;
  int id = sound->PlaySound("Assets/GameMain/Sounds/hit.wav", "Music", 20, p);
  // Three frames are 0.05 s of a one-second rise to 0.8, about 0.04 if it is even.
  world->StepFrames(3, 1.0 / 60.0);
  EXPECT_LT(VolumeOf(id), 0.1f);
  world->StepFrames(70, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(VolumeOf(id), 0.8f);
}

TEST_F(SoundTest, ANonLoopingClipEndsAndFreesItsAgent) {
  int once = Play("Sound", 0);
  int looped = Play("Music", 0, 1.0f, true);
  // About 1.17 s. The looped sound shows that it is the clip's end, and not the time passed, that
  // frees an agent.
  world->StepFrames(70, 1.0 / 60.0);  // past the one-second clip
  EXPECT_FALSE(sound->IsPlayingSound(once));
  EXPECT_TRUE(sound->IsPlayingSound(looped));
  EXPECT_EQ(sound->GetSoundGroup("Sound")->PlayingCount(), 0);
}

TEST_F(SoundTest, PauseAndResume) {
  int id = Play("Music", 0, 1.0f, true);
  ASSERT_TRUE(sound->PauseSound(id));
  auto* agent = sound->FindAgent(id);
  EXPECT_TRUE(backend->GetChannel(agent->Channel())->paused);
  // Pausing a sound that is already paused reports false and changes nothing.
  EXPECT_FALSE(sound->PauseSound(id));
  ASSERT_TRUE(sound->ResumeSound(id));
  EXPECT_FALSE(backend->GetChannel(agent->Channel())->paused);
}

TEST_F(SoundTest, LoadFailuresNameTheAsset) {
  // The file exists but has no bytes: reading it works and making a clip of it does not, which
  // gives a different error from the missing file in the first case.
  Write("Assets/GameMain/Sounds/empty.wav", "");
  struct Case {
    std::string asset;
    PlaySoundErrorCode code;
    std::string messagePart;
  } cases[] = {{"Assets/GameMain/Sounds/none.wav", PlaySoundErrorCode::LoadAssetFailure, "none.wav"},
               {"Assets/GameMain/Sounds/empty.wav", PlaySoundErrorCode::SetSoundAssetFailure, "empty.wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    failed->clear();
    int id = sound->PlaySound(c.asset, "Sound");
    Frames(3);
    ASSERT_EQ(failed->size(), 1u);
    EXPECT_EQ(failed->front().event.SerialId(), id);
    EXPECT_EQ(failed->front().event.ErrorCode(), c.code);
    EXPECT_NE(failed->front().event.ErrorMessage().find(c.messagePart), std::string::npos);
  }
}

TEST_F(SoundTest, StoppingWhileLoadingCancels) {
  int id = sound->PlaySound("Assets/GameMain/Sounds/hit.wav", "Sound");
  // Stopping succeeds although no sound exists yet: it cancels the request, and then neither a
  // play nor a success event follows.
  EXPECT_TRUE(sound->StopSound(id));
  Frames(4);
  EXPECT_FALSE(sound->IsPlayingSound(id));
  EXPECT_EQ(backend->PlayCount(), 0);
  EXPECT_TRUE(ok->empty());
}

TEST_F(SoundTest, ABoundSoundFollowsItsObjectAndSurvivesItsDestruction) {
  engine::GameObject* car = world->CreateObject("Car");
  PlaySoundParams p;
  p.loop = true;
  p.spatialBlend = 1.0f;
  int id = sound->PlaySound("Assets/GameMain/Sounds/hit.wav", "Sound", 0, p, car);
  Frames(3);
  car->GetTransform().SetPosition({0, 0, 50});
  // The new position reaches the channel when the frame is stepped, not when the object moves.
  Frames(1);
  auto* agent = sound->FindAgent(id);
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(backend->GetChannel(agent->Channel())->params.position.z, 50.0f);
  world->Destroy(car);
  Frames(2);
  // The agent found above is still good to use below, since the sound plays on without its object.
  EXPECT_TRUE(sound->IsPlayingSound(id));
  EXPECT_EQ(backend->GetChannel(agent->Channel())->params.position.z, 50.0f) << "stays where the object was";
}

TEST(NullAudioBackend, WavLengthFromTheHeader) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  EXPECT_FLOAT_EQ(engine::NullAudioBackend::WavLength(bytes(Wav(1.0f))), 1.0f);
  EXPECT_FLOAT_EQ(engine::NullAudioBackend::WavLength(bytes(Wav(0.25f))), 0.25f);
  // The 44-byte header still announces 16000 bytes but only 8000 follow, so the length has to come
  // from the bytes present: 8000 / 16000 = 0.5 s.
  std::string truncated = Wav(1.0f).substr(0, 44 + 8000);
  EXPECT_FLOAT_EQ(engine::NullAudioBackend::WavLength(bytes(truncated)), 0.5f);
  // Bytes without a wav header, or no bytes at all, give a length of 0.
  EXPECT_FLOAT_EQ(engine::NullAudioBackend::WavLength(bytes("ID3 mp3 data")), 0.0f);
  EXPECT_FLOAT_EQ(engine::NullAudioBackend::WavLength({}), 0.0f);
}

}  // namespace
