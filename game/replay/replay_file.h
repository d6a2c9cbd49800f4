#pragma once
// A recorded run: what decides it and what it gave. A run depends on everything the game did since
// it started (props turned, bodies added to the physics world in some order, the ready screen's
// waits), so a replay holds the whole session up to the run's end: the save the game started from,
// the seed, the local date, and each frame's input and length from the first frame on. Played again
// from a fresh start it is the same session frame for frame. Of the run itself it holds the frame
// it started in, the car's pose after each of its frames and its outcome (distance, money, prop
// contacts). A small binary file, versioned, with a checksum; reading refuses damaged or hostile
// files with an error text and never trusts a length.
//
//   ReplayFile r;  std::string error;
//   if (!ReplayFile::Read(path, r, error)) Log::Error("...", error);
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace Quellar {

struct ReplayPose {
  engine::Vector3 position{0.0f};
  engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool operator==(const ReplayPose&) const = default;
};

struct ReplayFrame {
  /// Real seconds of the frame, as the clock gave them (the window's step varies).
  float realSeconds = 0.0f;
  std::vector<engine::InputEvent> events;
};

/// What a run gave; a replay must end with the same.
struct ReplayOutcome {
  int distance = 0;   ///< metres on the road sign
  int reward = 0;     ///< money of the reward dialog, before any video multiplier
  int coins = 0;      ///< money picked up during the run
  int diamonds = 0;   ///< diamonds picked up during the run
  int contacts = 0;   ///< prop contacts
  uint64_t contactHash = 0;  ///< of each contact's frame and prop kind, in order
  bool operator==(const ReplayOutcome&) const = default;
  std::string ToString() const;
};

struct ReplayFile {
  static constexpr uint32_t kVersion = 1;
  /// Larger files are refused unread.
  static constexpr uint64_t kMaxBytes = 32ull << 20;
  /// Four hours at 60 frames a second.
  static constexpr uint32_t kMaxFrames = 864000;
  static constexpr uint32_t kMaxEventsPerFrame = 256;

  /// Of the game build and the content the run reads: a replay made elsewhere can not play the same.
  std::string buildId;
  uint64_t contentHash = 0;
  uint64_t seed = 0;
  std::string localTime;  ///< "yyyy-MM-dd HH:mm:ss" when the game started
  int screenWidth = 720, screenHeight = 1280;
  std::string settings;   ///< the saved settings the game started from, in the settings file's format
  /// Every frame of the session from the first one to the run's last.
  std::vector<ReplayFrame> frames;
  /// The frame (index into frames) the run started in; its frames are the ones after it.
  uint32_t runStartFrame = 0;
  float angle = 0.0f;     ///< the indicator's angle at the start press
  /// The car after each frame of the run (frames[runStartFrame + 1 + i]).
  std::vector<ReplayPose> poses;
  ReplayOutcome outcome;

  std::string Encode() const;
  /// False with `error` set when `bytes` is not an intact replay of this version.
  static bool Decode(const std::string& bytes, ReplayFile& out, std::string& error);
  /// Writes durably (a temporary file renamed over the old one).
  bool Write(const std::string& path, std::string& error) const;
  static bool Read(const std::string& path, ReplayFile& out, std::string& error);

  /// Game seconds from the run's start to the end of each of its frames (poses[i]).
  std::vector<double> RunTimes() const;
};

/// The build this game is (compiler, architecture, build type, replay format).
std::string ReplayBuildId();
/// FNV-1a 64 over the content files a run reads (configuration, tables, scenes, objects, clips),
/// in path order; images, sounds and fonts are left out. 0 when the folder can not be read.
uint64_t ReplayContentHash(const std::string& contentDir);

}  // namespace Quellar
