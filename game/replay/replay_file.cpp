/*
 * Turns a recorded session into a checksummed byte string and back, and computes the two
 * fingerprints that tell whether a replay fits this game. Encode and Decode walk the same fields
 * in the same order, so a change to one needs the matching change in the other and a new kVersion.
 * Write stores on disk what Encode gives, and Read hands a file's bytes to Decode. Decode checks
 * size, magic, version and checksum before it parses, and fills its result only when the whole
 * body holds together.
 */
#include "game/replay/replay_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "framework/setting/setting_file.h"

namespace Quellar {

namespace {

constexpr char kMagic[8] = {'Q', 'L', 'R', 'E', 'P', 'L', 'A', 'Y'};
// Upper bounds for stored strings: 64 KiB for short texts, 4 MiB for the settings. Reader::Text
// refuses a longer one before it copies anything.
constexpr uint32_t kMaxText = 64u << 10;
constexpr uint32_t kMaxSettingsText = 4u << 20;

// Xors in each byte and then multiplies, wrapping modulo 2^64. Passing an earlier result as h
// continues that hash, which is how ReplayContentHash chains many files into one value. The
// unsigned char cast keeps bytes above 127 from being sign-extended.
uint64_t Fnv(const char* data, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Appends values back to back with no padding. The width of T is the file format, which is why the
// callers name the type at each Put instead of letting it follow the variable.
class Writer {
 public:
  void Bytes(const void* p, size_t n) { m_Out.append(static_cast<const char*>(p), n); }
  template <typename T>
  void Put(T v) {
    // Little-endian on every platform the game builds for (x86-64, arm64).
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    Bytes(b, sizeof(T));
  }
  void Text(const std::string& s) {
    Put<uint32_t>(static_cast<uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  std::string& Out() { return m_Out; }

 private:
  std::string m_Out;
};

// Reads back what Writer wrote, up to `end` and not to the string's own end, which keeps the
// trailing checksum out of reach. m_Pos never passes m_End, so the unsigned m_End - m_Pos can not
// wrap. It holds a reference to the bytes, so they must outlive it.
class Reader {
 public:
  Reader(const std::string& s, size_t end) : m_Data(s), m_End(end) {}
  template <typename T>
  bool Get(T& v) {
    if (m_End - m_Pos < sizeof(T)) return Fail("the file ends early");
    std::memcpy(&v, m_Data.data() + m_Pos, sizeof(T));
    m_Pos += sizeof(T);
    return true;
  }
  bool Text(std::string& s, uint32_t limit, const char* what) {
    uint32_t n = 0;
    if (!Get(n)) return false;
    if (n > limit) return Fail(std::string(what) + " is too long");
    if (m_End - m_Pos < n) return Fail("the file ends early");
    s.assign(m_Data.data() + m_Pos, n);
    m_Pos += n;
    return true;
  }
  bool Finite(float& v, float lo, float hi, const char* what) {
    if (!Get(v)) return false;
    // The isfinite test is needed besides the bounds: a NaN compares false with both of them and
    // would slip through.
    if (!std::isfinite(v) || v < lo || v > hi) return Fail(std::string(what) + " is out of range");
    return true;
  }
  bool Finite(double& v, double lo, double hi, const char* what) {
    if (!Get(v)) return false;
    if (!std::isfinite(v) || v < lo || v > hi) return Fail(std::string(what) + " is out of range");
    return true;
  }
  bool Fail(std::string why) {
    // Only the first reason is kept, so a later failure does not hide the cause. The constant
    // false lets callers fail and return in one statement.
    if (m_Error.empty()) m_Error = std::move(why);
    return false;
  }
  size_t Left() const { return m_End - m_Pos; }
  const std::string& Error() const { return m_Error; }

 private:
  const std::string& m_Data;
  size_t m_End;
  size_t m_Pos = 0;
  std::string m_Error;
};

// Positions of a run stay well inside this; anything beyond is a damaged or made-up file.
constexpr float kFar = 1.0e7f;

}  // namespace

std::string ReplayOutcome::ToString() const {
  std::ostringstream os;
  os << "distance " << distance << ", reward " << reward << ", coins " << coins << ", diamonds " << diamonds
     << ", contacts " << contacts << " (" << std::hex << contactHash << ")";
  return os.str();
}

namespace {

void PutPose(Writer& w, const ReplayPose& p) {
  for (int i = 0; i < 3; ++i) w.Put<float>(p.position[i]);
  w.Put<float>(p.rotation.x);
  w.Put<float>(p.rotation.y);
  w.Put<float>(p.rotation.z);
  w.Put<float>(p.rotation.w);
}

bool GetPose(Reader& r, ReplayPose& p) {
  for (int c = 0; c < 3; ++c)
    if (!r.Finite(p.position[c], -kFar, kFar, "a car position")) return false;
  float q[4] = {0, 0, 0, 1};
  for (float& v : q)
    if (!r.Finite(v, -2.0f, 2.0f, "a car rotation")) return false;
  // The file holds x, y, z, w, but the constructor takes w first.
  p.rotation = engine::Quaternion(q[3], q[0], q[1], q[2]);
  return true;
}

}  // namespace

std::string ReplayFile::Encode() const {
  Writer w;
  w.Bytes(kMagic, sizeof kMagic);
  w.Put<uint32_t>(kVersion);
  w.Text(buildId);
  w.Put<uint64_t>(contentHash);
  w.Put<uint64_t>(seed);
  w.Text(localTime);
  w.Put<int32_t>(screenWidth);
  w.Put<int32_t>(screenHeight);
  w.Text(settings);
  w.Put<uint32_t>(static_cast<uint32_t>(frames.size()));
  for (const ReplayFrame& f : frames) {
    w.Put<float>(f.realSeconds);
    w.Put<uint16_t>(static_cast<uint16_t>(f.events.size()));
    for (const engine::InputEvent& e : f.events) {
      w.Put<uint8_t>(static_cast<uint8_t>(e.type));
      w.Put<uint8_t>(static_cast<uint8_t>(e.pointerId));
      w.Put<uint16_t>(static_cast<uint16_t>(e.key));
      w.Put<float>(e.position.x);
      w.Put<float>(e.position.y);
    }
  }
  w.Put<uint32_t>(runStartFrame);
  w.Put<float>(angle);
  w.Put<uint32_t>(static_cast<uint32_t>(poses.size()));
  for (const ReplayPose& p : poses) PutPose(w, p);
  w.Put<int32_t>(outcome.distance);
  w.Put<int32_t>(outcome.reward);
  w.Put<int32_t>(outcome.coins);
  w.Put<int32_t>(outcome.diamonds);
  w.Put<int32_t>(outcome.contacts);
  w.Put<uint64_t>(outcome.contactHash);
  // The checksum covers every byte before it, so it has to be put last; Decode recomputes it over
  // all but the last 8 bytes.
  uint64_t sum = Fnv(w.Out().data(), w.Out().size());
  w.Put<uint64_t>(sum);
  return std::move(w.Out());
}

bool ReplayFile::Decode(const std::string& bytes, ReplayFile& out, std::string& error) {
  // Reset first, so that after a refusal the caller holds an empty replay and not the fields of an
  // earlier one.
  out = ReplayFile{};
  if (bytes.size() > kMaxBytes) {
    error = "the file is larger than a replay can be";
    return false;
  }
  // 20 bytes are the least that can hold the magic (8), the version (4) and the checksum (8). With
  // that settled, the fixed reads below and size() - 8 stay inside the data.
  if (bytes.size() < sizeof kMagic + 4 + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "it is not a replay file";
    return false;
  }
  uint32_t version = 0;
  std::memcpy(&version, bytes.data() + sizeof kMagic, 4);
  // Tested before the checksum and the layout, so a replay of another format is reported as that
  // and not as damaged.
  if (version != kVersion) {
    error = "it is a replay of format version " + std::to_string(version) + "; this game reads version " +
            std::to_string(kVersion);
    return false;
  }
  size_t body = bytes.size() - 8;
  uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + body, 8);
  if (Fnv(bytes.data(), body) != stored) {
    error = "the file is damaged (its checksum does not match)";
    return false;
  }

  Reader r(bytes, body);
  char magic[sizeof kMagic];
  // Steps over the magic and version checked above. The body is at least 12 bytes long, so these
  // reads can not fail.
  for (char& c : magic) r.Get(c);
  r.Get(version);
  ReplayFile f;
  int32_t w = 0, h = 0;
  uint32_t count = 0;
  // The chain stops at the first read that fails, and the reader keeps its reason for the end of
  // the function.
  bool ok = r.Text(f.buildId, kMaxText, "the build id") && r.Get(f.contentHash) && r.Get(f.seed) &&
            r.Text(f.localTime, kMaxText, "the local time") && r.Get(w) && r.Get(h) &&
            r.Text(f.settings, kMaxSettingsText, "the saved settings") && r.Get(count);
  if (ok && (w < 64 || h < 64 || w > 16384 || h > 16384)) ok = r.Fail("the screen size is out of range");
  if (ok && count > kMaxFrames) ok = r.Fail("it has more frames than a replay can have");
  // Each frame takes at least 6 bytes: a count larger than the file can hold is refused before
  // anything is allocated for it.
  if (ok && static_cast<uint64_t>(count) * 6u > r.Left()) ok = r.Fail("the file ends early");
  if (ok) {
    f.screenWidth = w;
    f.screenHeight = h;
    f.frames.resize(count);
  }
  for (uint32_t i = 0; ok && i < count; ++i) {
    ReplayFrame& fr = f.frames[i];
    uint16_t n = 0;
    ok = r.Finite(fr.realSeconds, 0.0f, 100.0f, "a frame's length") && r.Get(n);
    if (ok && n > kMaxEventsPerFrame) ok = r.Fail("a frame has too many input events");
    // An event takes 12 bytes: one each for type and pointer, two for the key and four for each
    // coordinate. As with the frame count, this is checked before memory is taken for the events.
    if (ok && static_cast<uint64_t>(n) * 12u > r.Left()) ok = r.Fail("the file ends early");
    if (ok) fr.events.resize(n);
    for (uint16_t k = 0; ok && k < n; ++k) {
      uint8_t type = 0, pointer = 0;
      uint16_t key = 0;
      engine::InputEvent& e = fr.events[k];
      ok = r.Get(type) && r.Get(pointer) && r.Get(key) && r.Finite(e.position.x, -kFar, kFar, "an input position") &&
           r.Finite(e.position.y, -kFar, kFar, "an input position");
      // The raw numbers must name a kind up to KeyUp, a pointer from 0 to 15 and a key below
      // Count. The casts below also run for a refused event, but then f is dropped whole.
      if (ok && type > static_cast<uint8_t>(engine::InputEvent::Type::KeyUp)) ok = r.Fail("an input event is of no known kind");
      if (ok && pointer > 15) ok = r.Fail("an input event names no pointer");
      if (ok && key >= static_cast<uint16_t>(engine::KeyCode::Count)) ok = r.Fail("an input event names no key");
      e.type = static_cast<engine::InputEvent::Type>(type);
      e.pointerId = pointer;
      e.key = static_cast<engine::KeyCode>(key);
    }
  }
  uint32_t poses = 0;
  if (ok) ok = r.Get(f.runStartFrame) && r.Finite(f.angle, -360.0f, 360.0f, "the angle") && r.Get(poses);
  // The run has one pose for each frame after runStartFrame: with 100 frames and a start in frame
  // 40 there must be 100 - 1 - 40 = 59. The first two tests have to come first, or the unsigned
  // subtraction could wrap. The equality also bounds the resize below.
  if (ok && (count == 0 || f.runStartFrame >= count || poses != count - 1 - f.runStartFrame))
    ok = r.Fail("its run does not lie inside its frames");
  if (ok) f.poses.resize(poses);
  for (uint32_t i = 0; ok && i < poses; ++i) ok = GetPose(r, f.poses[i]);
  if (ok) {
    ok = r.Get(f.outcome.distance) && r.Get(f.outcome.reward) && r.Get(f.outcome.coins) &&
         r.Get(f.outcome.diamonds) && r.Get(f.outcome.contacts) && r.Get(f.outcome.contactHash);
  }
  if (ok && r.Left() != 0) ok = r.Fail("there are bytes after the end of the replay");
  if (ok) {
    // Decoded only to prove that the text can be read. The values are thrown away, and the replay
    // keeps the raw text, which ReplayPlayer::WriteSave later writes out unchanged.
    framework::setting_file::Values values;
    std::string why;
    if (!framework::setting_file::Decode(f.settings, values, why)) ok = r.Fail("its saved settings are damaged: " + why);
  }
  if (!ok) {
    error = r.Error();
    return false;
  }
  out = std::move(f);
  return true;
}

bool ReplayFile::Write(const std::string& path, std::string& error) const {
  // The temporary file lies beside the target, so the folder must exist before either can be
  // written.
  if (!framework::setting_file::EnsureFolder(path, error)) return false;
  return framework::setting_file::WriteDurably(path, path + ".tmp", {}, Encode(), error);
}

bool ReplayFile::Read(const std::string& path, ReplayFile& out, std::string& error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "it can not be read (" + ec.message() + ")";
    return false;
  }
  // Asked of the file system before the file is opened, so an oversized file is never loaded.
  // Decode repeats the test for bytes that reach it another way.
  if (size > kMaxBytes) {
    error = "the file is larger than a replay can be";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "it can not be read";
    return false;
  }
  return Decode(bytes, out, error);
}

// Sums the frame lengths after the start frame, cutting each at a third of a second. Lengths of
// 0.016, 0.5 and 0.016 give about 0.016, 0.349 and 0.365.
std::vector<double> ReplayFile::RunTimes() const {
  std::vector<double> t(poses.size());
  double sum = 0.0;
  for (size_t i = 0; i < poses.size(); ++i) {
    size_t f = runStartFrame + 1 + i;
    float real = f < frames.size() ? frames[f].realSeconds : 0.0f;
    // As the world turns a frame's real length into game time (capped, at normal speed).
    sum += static_cast<double>(std::min(real, 1.0f / 3.0f));
    t[i] = sum;
  }
  return t;
}

// SameBuild compares this text as a whole, so any change to its wording or parts makes replays
// recorded before it unplayable.
std::string ReplayBuildId() {
  std::ostringstream os;
  os << "quellar replay " << ReplayFile::kVersion;
#if defined(__clang__)
  os << " clang " << __clang_major__ << "." << __clang_minor__;
#elif defined(__GNUC__)
  os << " gcc " << __GNUC__ << "." << __GNUC_MINOR__;
#endif
  // With Bullet built from source without FMA contraction and SIMD, the physics is the same to the bit
  // on every architecture, so a replay recorded on one plays on the other; with the system library
  // the rounding depends on how each architecture's package was compiled.
#if defined(QUELLAR_BULLET_BIT_EXACT)
  os << " bit-exact";
#elif defined(__x86_64__)
  os << " x86_64";
#elif defined(__aarch64__)
  os << " arm64";
#else
  os << " other";
#endif
#ifdef NDEBUG
  os << " release";
#else
  os << " debug";
#endif
  return os.str();
}

uint64_t ReplayContentHash(const std::string& contentDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path root(contentDir);
  std::vector<fs::path> files;
  // The error_code overloads end the walk on a failure instead of throwing. The test after the
  // loop then gives 0, not a hash over part of the files.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string ext = it->path().extension().string();
    static const char* kRead[] = {".json", ".txt", ".scene", ".object", ".anim", ".xml", ".mat", ".obj"};
    if (std::none_of(std::begin(kRead), std::end(kRead), [&](const char* e) { return ext == e; })) continue;
    files.push_back(it->path());
  }
  if (ec) return 0;
  // Directory order is unspecified and can differ between machines, while the chained hash depends
  // on order.
  std::sort(files.begin(), files.end());
  uint64_t h = 1469598103934665603ull;
  std::string buffer;
  for (const fs::path& p : files) {
    std::string rel = fs::relative(p, root, ec).generic_string();
    // The path is taken relative to the root, so the hash does not depend on where the folder
    // lies. The + 1 takes in the string's closing zero, which keeps a path from running into the
    // contents hashed after it.
    h = Fnv(rel.data(), rel.size() + 1, h);
    std::ifstream in(p, std::ios::binary);
    buffer.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    h = Fnv(buffer.data(), buffer.size(), h);
  }
  return h;
}

}  // namespace Quellar
