// What a player hears over whole runs on the shipped content: every sound the game asks for is
// found and played, the landing after the flight is heard once per run, and a burst of coins does not
// stack up copies of the coin.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "framework/event/event_component.h"
#include "framework/sound/sound_component.h"
#include "framework/sound/sound_group.h"
#include "tests/scenario/autoplay.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;

TEST(RunSounds, TwoBotRunsPlayEverySoundTheyAskForAndLandOncePerRun) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([] { return GameEntry::Event() != nullptr; }, 1.0));
  std::map<std::string, int> played;
  std::vector<std::string> order;
  std::vector<std::string> failed;
  GameEntry::Event()->Subscribe(framework::PlaySoundSuccessEventArgs::EventId,
                                [&](engine::Component*, const framework::GameEventArgs& e) {
                                  const auto& ne = static_cast<const framework::PlaySoundSuccessEventArgs&>(e);
                                  ++played[ne.SoundAssetName()];
                                  order.push_back(ne.SoundAssetName());
                                });
  GameEntry::Event()->Subscribe(framework::PlaySoundFailureEventArgs::EventId,
                                [&](engine::Component*, const framework::GameEventArgs& e) {
                                  const auto& f = static_cast<const framework::PlaySoundFailureEventArgs&>(e);
                                  failed.push_back(f.SoundAssetName() + ": " + f.ErrorMessage());
                                });
  auto bot = InstallBot(s, 2);
  // A row of coins taken at speed asks for a coin every few frames: no more than two play at once.
  const std::string coin = "Assets/GameMain/Sounds/coin.wav";
  int mostCoins = 0;
  auto coinsPlaying = [&] {
    int n = 0;
    for (const auto& agent : GameEntry::Sound()->GetSoundGroup("Sound")->Agents())
      if (agent->SerialId() && agent->SoundAssetName() == coin) ++n;
    return n;
  };
  ASSERT_TRUE(s.RunUntil([&] {
    mostCoins = std::max(mostCoins, coinsPlaying());
    return bot->Finished();
  }, 400.0)) << s.CurrentProcedureName();
  s.Advance(0.5);
  EXPECT_TRUE(failed.empty()) << (failed.empty() ? "" : failed.front());
  EXPECT_GE(played[coin], 3);
  EXPECT_EQ(mostCoins, 2) << "coin bursts overlap, two copies at most";

  const std::string sounds = "Assets/GameMain/Sounds/", ui = "Assets/GameMain/UI/UISounds/";
  EXPECT_EQ(played[sounds + "land.wav"], 2) << "one landing per run";
  // Each landing comes after that run's launch kick, not on the run-up.
  bool kicked = false;
  for (const std::string& asset : order) {
    if (asset == sounds + "ready_idle.wav") kicked = false;
    if (asset == sounds + "land.wav") {
      EXPECT_TRUE(kicked) << "a landing before the kick";
    }
    if (asset == sounds + "boost.wav") kicked = true;
  }
  // The beats of every run (start, launch, the perfect first start, the ready screen, a pickup, the
  // reward) and of the break between them (the bot buys an upgrade).
  for (const std::string& asset :
       {sounds + "engine_loop.wav", sounds + "boost.wav", sounds + "perfect.wav", sounds + "ready_whoosh.wav",
        sounds + "ready_idle.wav", sounds + "coin.wav", ui + "reward.wav", ui + "record.wav"})
    EXPECT_GE(played[asset], 1) << asset;
  EXPECT_FALSE(bot->Runs()[1].bought.empty());
}

// Music is long: the game streams it (decoded as it plays) and decodes only the short effects whole.
TEST(RunSounds, MusicIsStreamedAndEffectsAreDecodedWhole) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([] { return GameEntry::Sound() && GameEntry::Sound()->GetSoundGroup("Music") &&
                                     GameEntry::Sound()->GetSoundGroup("Music")->PlayingCount() > 0; }, 30.0))
      << s.CurrentProcedureName();
  auto* backend = dynamic_cast<engine::NullAudioBackend*>(GameEntry::Sound()->Backend());
  ASSERT_NE(backend, nullptr);
  auto bot = InstallBot(s, 1);
  std::map<std::string, bool> streamed;  // clip name -> streamed, over every sound heard
  ASSERT_TRUE(s.RunUntil([&] {
    for (const auto& [channel, c] : backend->Channels()) streamed[backend->ClipName(c.clip)] = backend->IsStream(c.clip);
    return bot->Finished();
  }, 400.0));
  int music = 0, effects = 0;
  for (const auto& [name, isStream] : streamed) {
    const bool isMusic = name.find("/Music/") != std::string::npos;
    EXPECT_EQ(isStream, isMusic) << name;
    (isMusic ? music : effects) += 1;
  }
  EXPECT_GE(music, 1);
  EXPECT_GE(effects, 5);
  EXPECT_TRUE(GameEntry::Sound()->GetSoundGroup("Music")->Streamed());
  EXPECT_FALSE(GameEntry::Sound()->GetSoundGroup("Sound")->Streamed());
}
