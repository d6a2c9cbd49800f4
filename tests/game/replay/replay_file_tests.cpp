// The replay file: what is written reads back the same, and a damaged or made-up file is refused
// with a reason, never read past its end or trusted for a length.
#include <ostream>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "framework/setting/setting_file.h"
#include "game/replay/replay_file.h"

using namespace Quellar;

namespace {

// A small valid replay built in memory is the starting point for nearly every test here. One test
// writes it to disk and reads it back. The refusal cases encode it, spoil one thing and expect
// Decode to fail with a matching reason. Damage meant to get past the checksum is either patched
// into the bytes and sealed again, or made in a copy of the replay that is then encoded. The
// remaining tests cover run timing, the build id and the file size limit.
ReplayFile Sample() {
  ReplayFile r;
  r.buildId = ReplayBuildId();
  r.contentHash = 0x1234567890abcdefull;
  r.seed = 11;
  r.localTime = "2026-12-24 09:00:00";
  r.settings = framework::setting_file::Encode({{"GameMoney", 120}, {"Guide1", 1}});
  for (int i = 0; i < 5; ++i) {
    ReplayFrame f;
    f.realSeconds = 1.0f / 60.0f;
    // The events sit in frames 2 and 3, so frames 0 and 1 stay at their smallest encoded size;
    // UnknownEventKind counts on that for its offset.
    if (i == 2) f.events.push_back({engine::InputEvent::Type::PointerDown, 0, {360.0f, 900.0f}, engine::KeyCode::None});
    if (i == 3) f.events.push_back({engine::InputEvent::Type::PointerUp, 0, {361.0f, 900.5f}, engine::KeyCode::None});
    r.frames.push_back(f);
  }
  r.runStartFrame = 2;
  r.angle = -3.5f;
  // Two poses for five frames with the run starting at frame 2: one each for frames 3 and 4.
  r.poses = {ReplayPose{{0.1f, 0.2f, 80.5f}, {1, 0, 0, 0}}, ReplayPose{{0.2f, 3.0f, 95.0f}, {0.9f, 0.1f, 0.0f, 0.1f}}};
  r.outcome = {502, 1004, 9100, 1, 10, 0xfeedull};
  return r;
}

// Rewrites the checksum so that only the change under test is wrong (a hostile file, not a torn one).
std::string Resealed(std::string bytes) {
  // This must give the same result as the encoder's checksum, or every resealed case would stop at
  // "damaged" before reaching its own check.
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i + 8 < bytes.size(); ++i) {
    // Without the unsigned cast a byte of 0x80 or more could be sign-extended and change the upper
    // bits of the hash too.
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 1099511628211ull;
  }
  // The checksum is the last 8 bytes and does not cover itself. The input must hold at least 8
  // bytes, or this offset wraps around.
  std::memcpy(bytes.data() + bytes.size() - 8, &h, 8);
  return bytes;
}

// Offset of the frame count: magic, version, then the texts and numbers before it.
size_t FrameCountOffset(const ReplayFile& r) {
  // Each text is a 4-byte length followed by its characters, so the 19-character local time takes
  // 23 bytes. A field added before the frame count must be added here too.
  return 8 + 4 + (4 + r.buildId.size()) + 8 + 8 + (4 + r.localTime.size()) + 4 + 4 + (4 + r.settings.size());
}

// T sets how many bytes are overwritten, so callers name it: With<uint32_t>(b, 8, 2) replaces all
// four version bytes, and the caller's string stays as it was.
template <typename T>
std::string With(std::string bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
  return Resealed(bytes);
}

}  // namespace

TEST(ReplayFileTest, ReadsBackWhatItWrote) {
  ReplayFile r = Sample();
  auto path = std::filesystem::temp_directory_path() / "quellar-replay-test" / "sub" / "x.qreplay";
  // Clears what an earlier run left, so Write has to create both folders itself.
  std::filesystem::remove_all(path.parent_path().parent_path());
  std::string error;
  ASSERT_TRUE(r.Write(path.string(), error)) << error;
  ReplayFile back;
  ASSERT_TRUE(ReplayFile::Read(path.string(), back, error)) << error;
  // Comparing encodings covers all that is stored, but a field that Encode left out would still
  // match, hence the direct checks below.
  EXPECT_EQ(back.Encode(), r.Encode());
  EXPECT_EQ(back.frames[2].events.size(), 1u);
  EXPECT_EQ(back.frames[3].events[0].position, engine::Vector2(361.0f, 900.5f));
  EXPECT_EQ(back.poses[1], r.poses[1]);
  EXPECT_EQ(back.outcome, r.outcome);
  std::filesystem::remove_all(path.parent_path().parent_path());
}

TEST(ReplayFileTest, RunTimesFollowTheRecordedFrameLengths) {
  ReplayFile r = Sample();
  r.frames[3].realSeconds = 0.05f;
  r.frames[4].realSeconds = 2.0f;  // a stall: the world caps a frame at a third of a second
  std::vector<double> t = r.RunTimes();
  // The run starts at frame 2, so only frames 3 and 4 give a time, each counted from the start of
  // the run.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_DOUBLE_EQ(t[0], static_cast<double>(0.05f));
  EXPECT_DOUBLE_EQ(t[1], static_cast<double>(0.05f) + static_cast<double>(1.0f / 3.0f));
}

struct BadFile {
  const char* name;
  // Gets the replay as well as its encoded bytes: some cases need its text lengths to find an
  // offset, others change a copy and encode that.
  std::function<std::string(const ReplayFile&, std::string)> damage;
  const char* reason;  // a part of the error text
};
// Test output names the case, not its bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class ReplayFileRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(ReplayFileRefuses, WithAReason) {
  ReplayFile r = Sample();
  std::string bytes = GetParam().damage(r, r.Encode());
  ReplayFile out;
  // A value other than the default, so that the zero expected below shows Decode reset the output.
  out.seed = 99;
  std::string error;
  EXPECT_FALSE(ReplayFile::Decode(bytes, out, error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(out.seed, 0u) << "a refused file leaves nothing half read";
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Damaged, ReplayFileRefuses,
    ::testing::Values(
        BadFile{"Empty", [](const ReplayFile&, std::string) { return std::string(); }, "not a replay"},
        BadFile{"OtherFile", [](const ReplayFile&, std::string) { return std::string("{\"values\": []}xxxxxxxxxxxx"); },
                "not a replay"},
        BadFile{"NewerVersion", [](const ReplayFile&, std::string b) { return With<uint32_t>(b, 8, 2); },
                "format version 2"},
        BadFile{"Truncated", [](const ReplayFile&, std::string b) { return b.substr(0, b.size() / 2); }, "damaged"},
        BadFile{"OneByteFlipped",
                [](const ReplayFile&, std::string b) {
                  // Flipping a bit always changes the byte, and the old checksum is kept on
                  // purpose.
                  b[b.size() / 2] ^= 0x40;
                  return b;
                },
                "damaged"},
        BadFile{"HugeFrameCount",
                [](const ReplayFile& r, std::string b) { return With<uint32_t>(b, FrameCountOffset(r), 0xffffffffu); },
                "more frames"},
        BadFile{"FrameCountPastTheEnd",
                [](const ReplayFile& r, std::string b) { return With<uint32_t>(b, FrameCountOffset(r), 800000u); },
                "ends early"},
        BadFile{"HugeText", [](const ReplayFile&, std::string b) { return With<uint32_t>(b, 12, 0x7fffffffu); },
                "too long"},
        BadFile{"NaNFrameLength",
                [](const ReplayFile& r, std::string b) { return With<float>(b, FrameCountOffset(r) + 4, kNaN); },
                "frame's length"},
        BadFile{"TooManyEvents",
                [](const ReplayFile& r, std::string b) {
                  // Skips the 4-byte frame count and frame 0's 4-byte length to reach its 2-byte
                  // event count.
                  return With<uint16_t>(b, FrameCountOffset(r) + 4 + 4, uint16_t{60000});
                },
                "too many input events"},
        BadFile{"UnknownEventKind",
                [](const ReplayFile& r, std::string b) {
                  // Frames 0 and 1 have no events (6 bytes each); frame 2's event begins after its header.
                  return With<uint8_t>(b, FrameCountOffset(r) + 4 + 6 + 6 + 6, uint8_t{200});
                },
                "no known kind"},
        BadFile{"RunOutsideItsFrames",
                [](const ReplayFile& r, std::string) {
                  // Encode does not check the run, so it seals start frame 9 of 5 with a valid
                  // checksum.
                  ReplayFile bad = r;
                  bad.runStartFrame = 9;
                  return bad.Encode();
                },
                "run does not lie inside"},
        BadFile{"CarFarAway",
                [](const ReplayFile& r, std::string) {
                  ReplayFile bad = r;
                  bad.poses[0].position.z = std::numeric_limits<float>::infinity();
                  return bad.Encode();
                },
                "car position"},
        BadFile{"DamagedSave",
                [](const ReplayFile& r, std::string) {
                  ReplayFile bad = r;
                  bad.settings = "{\"format\": \"quellar-settings\"";
                  return bad.Encode();
                },
                "saved settings are damaged"},
        BadFile{"TrailingBytes",
                [](const ReplayFile&, std::string b) {
                  // The junk goes in before the checksum and is then sealed, so only the leftover
                  // bytes can be at fault.
                  b.insert(b.size() - 8, "junk");
                  return Resealed(b);
                },
                "bytes after the end"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.name); });

// A replay plays only on a build whose physics rounds the same: the system's Bullet differs between
// x86_64 and arm64, the one built from source without FMA contraction does not.
TEST(ReplayFileTest, TheBuildIdNamesTheArchitectureOnlyWhereThePhysicsDependsOnIt) {
  std::string id = ReplayBuildId();
  // The spaces match a whole word of the id. On other architectures neither branch below is
  // compiled, which leaves this unused.
  [[maybe_unused]] bool namesArch = id.find(" x86_64 ") != std::string::npos || id.find(" arm64 ") != std::string::npos;
#if defined(QUELLAR_BULLET_BIT_EXACT)
  EXPECT_FALSE(namesArch) << id;
  EXPECT_NE(id.find(" bit-exact "), std::string::npos) << id;
#elif defined(__x86_64__) || defined(__aarch64__)
  EXPECT_TRUE(namesArch) << id;
  EXPECT_EQ(id.find("bit-exact"), std::string::npos) << id;
#endif
}

TEST(ReplayFileTest, AFileLargerThanAReplayIsNotRead) {
  auto path = std::filesystem::temp_directory_path() / "quellar-replay-huge.qreplay";
  {
    std::ofstream out(path, std::ios::binary);
    // Seeking past the end and writing one byte makes a file of kMaxBytes + 2 bytes without
    // writing the rest out. The inner scope closes it before Read.
    out.seekp(static_cast<std::streamoff>(ReplayFile::kMaxBytes + 1));
    out.put('x');
  }
  ReplayFile r;
  std::string error;
  EXPECT_FALSE(ReplayFile::Read(path.string(), r, error));
  EXPECT_NE(error.find("larger"), std::string::npos) << error;
  // The same path, now missing, must give a different reason from the one for size.
  std::filesystem::remove(path);
  EXPECT_FALSE(ReplayFile::Read(path.string(), r, error));
  EXPECT_NE(error.find("can not be read"), std::string::npos) << error;
}
