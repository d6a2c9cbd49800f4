// The replay writer: what it is asked to write is on disk, in the order asked, once Wait returns
// (or the writer is gone), and a write that fails comes back as a line for the main thread to log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "framework/setting/setting_file.h"
#include "game/replay/replay_writer.h"

using namespace Quellar;

namespace {

std::shared_ptr<const ReplayFile> WithSeed(uint64_t seed) {
  auto r = std::make_shared<ReplayFile>();
  r->buildId = ReplayBuildId();
  r->seed = seed;
  r->settings = framework::setting_file::Encode({{"GameMoney", 120}});
  r->frames.resize(3);
  r->runStartFrame = 0;
  r->poses.resize(2);
  r->outcome.distance = static_cast<int>(seed);
  return r;
}

struct Folder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quellar-replay-writer-" + std::to_string(getpid()));
  Folder() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

uint64_t SeedOf(const std::filesystem::path& p) {
  ReplayFile r;
  std::string error;
  EXPECT_TRUE(ReplayFile::Read(p.string(), r, error)) << p << ": " << error;
  return r.seed;
}

}  // namespace

TEST(ReplayWriterTest, WritesInTheOrderAskedAndReportsFailures) {
  Folder folder;
  // A plain file where a folder should be: nothing can be written under it.
  std::ofstream(folder.path / "blocked") << "x";
  struct Case {
    const char* path;
    bool writes;
  };
  const Case cases[] = {
      {"replays/last.qreplay", true},
      {"replays/last.qreplay", true},  // again: the later one is what the file holds
      {"blocked/last.qreplay", false},
      {"best.qreplay", true},
  };
  ReplayWriter writer;
  uint64_t seed = 1;
  for (const Case& c : cases) writer.Write((folder.path / c.path).string(), WithSeed(seed++), std::string(c.path) + ": ");
  writer.Wait();
  EXPECT_EQ(SeedOf(folder.path / "replays/last.qreplay"), 2u);
  EXPECT_EQ(SeedOf(folder.path / "best.qreplay"), 4u);
  const auto failures = writer.TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("blocked/last.qreplay: ", 0), 0u) << failures[0];
  EXPECT_GT(failures[0].size(), std::string("blocked/last.qreplay: ").size()) << "the reason follows";
  EXPECT_TRUE(writer.TakeFailures().empty()) << "each failure is handed over once";
}

TEST(ReplayWriterTest, WhatIsAskedForIsWrittenBeforeTheWriterIsGone) {
  Folder folder;
  {
    ReplayWriter writer;
    for (uint64_t seed = 1; seed <= 5; ++seed)
      writer.Write((folder.path / ("r" + std::to_string(seed) + ".qreplay")).string(), WithSeed(seed), "");
  }
  for (uint64_t seed = 1; seed <= 5; ++seed) EXPECT_EQ(SeedOf(folder.path / ("r" + std::to_string(seed) + ".qreplay")), seed);
}
