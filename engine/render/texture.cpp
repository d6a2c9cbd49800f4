/*
 * Creates RGBA textures in memory, from image files or from built-in patterns, and hands them to
 * the GPU back-end through a queue. Get() sends empty and "builtin:" paths to BuiltIn() and loads
 * the rest with LoadFile(), caching the results. Pixels are four bytes each, with the bottom row
 * first. The queue holds weak references, so waiting for upload does not keep a texture alive.
 */
#include "engine/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/content_file.h"
#include "engine/core/log.h"
#include "engine/scene/object_loader.h"

namespace engine {
namespace {
// Ids count up from 1, so the first texture does not get 0.
std::atomic<uint64_t> g_NextId{1};

// Rounds to nearest rather than truncating: 0.5 becomes 127.5 and then 128. Clamping first keeps
// values outside 0..1 from wrapping in the byte.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); }

// Main thread only: textures are loaded and uploaded where the GL context lives.
struct Cache {
  std::map<std::string, std::shared_ptr<Texture>> byPath;
  std::map<std::string, std::shared_ptr<Texture>> builtIn;
};
Cache& TheCache() {
  static Cache c;
  return c;
}

// Off by default, so QueueUpload() does nothing until a back-end switches it on.
std::atomic<bool> g_UploadQueueEnabled{false};

std::vector<std::weak_ptr<Texture>>& UploadQueue() {
  static std::vector<std::weak_ptr<Texture>> queue;
  return queue;
}

std::shared_ptr<Texture> MakeRadial(const char* name, int size, float alphaPower, float inner) {
  auto t = std::make_shared<Texture>(size, size, name);
  float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The half-pixel offset measures from pixel centres, which keeps the pattern symmetric: at
      // size 64, x = 0 gives -0.984 and x = 63 gives 0.984.
      float dx = (static_cast<float>(x) + 0.5f - half) / half;
      float dy = (static_cast<float>(y) + 0.5f - half) / half;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = r <= inner ? 1.0f : math::Clamp01(1.0f - (r - inner) / (1.0f - inner));
      // A higher power pulls the glow towards the centre: with inner 0 and power 2, radius 0.5
      // gives 0.5 squared, or 0.25. Corners lie beyond radius 1 and were already clamped to 0.
      a = std::pow(a, alphaPower);
      t->SetPixel(x, y, {1, 1, 1, a});
    }
  t->SetWrap(WrapMode::Clamp);
  return t;
}
}  // namespace

Texture::Texture(int width, int height, std::string name)
    : m_Width(std::max(1, width)), m_Height(std::max(1, height)), m_Name(std::move(name)), m_Id(g_NextId++) {
  // Every byte at 255 means opaque white. Widening before multiplying keeps large sizes from
  // overflowing int.
  m_Pixels.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4, 255);
}

void Texture::Fill(const Vector4& c) {
  for (size_t i = 0; i < m_Pixels.size(); i += 4) {
    m_Pixels[i] = ToByte(c.r);
    m_Pixels[i + 1] = ToByte(c.g);
    m_Pixels[i + 2] = ToByte(c.b);
    m_Pixels[i + 3] = ToByte(c.a);
  }
  ++m_Version;
}

void Texture::SetPixel(int x, int y, const Vector4& c) {
  // Writes outside the image are dropped, whereas GetPixel() clamps to the nearest edge pixel.
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * 4;
  m_Pixels[i] = ToByte(c.r);
  m_Pixels[i + 1] = ToByte(c.g);
  m_Pixels[i + 2] = ToByte(c.b);
  m_Pixels[i + 3] = ToByte(c.a);
}

Vector4 Texture::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, m_Width - 1);
  y = std::clamp(y, 0, m_Height - 1);
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * 4;
  return Vector4(m_Pixels[i], m_Pixels[i + 1], m_Pixels[i + 2], m_Pixels[i + 3]) / 255.0f;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& fullPath, std::string* error) {
  int w = 0, h = 0, n = 0;
  std::string bytes;
  if (!ContentFile::Read(fullPath, bytes, error)) return nullptr;
  // stb_image takes the length as an int, so a larger size would be cut short by the cast.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    if (error) *error = "the file is too large";
    return nullptr;
  }
  // The final 4 asks for four channels whatever the file holds, so the row size below is always w
  // * 4; n receives the file's own channel count and is not used.
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &n, 4);
  if (!data) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unknown error";
    return nullptr;
  }
  auto t = std::make_shared<Texture>(w, h, fullPath);
  // Files store the top row first; keep the bottom row first like uv space.
  auto& px = t->MutablePixels();
  size_t row = static_cast<size_t>(w) * 4;
  // Row y comes from source row h - 1 - y: with h = 3, destination row 0 is filled from source row
  // 2.
  for (int y = 0; y < h; ++y)
    std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row, px.data() + static_cast<size_t>(y) * row);
  stbi_image_free(data);
  return t;
}

std::shared_ptr<Texture> Texture::Get(const std::string& contentPath) {
  if (contentPath.empty()) return BuiltIn("white");
  // 8 is the length of "builtin:", so just the name is passed on.
  if (contentPath.rfind("builtin:", 0) == 0) return BuiltIn(contentPath.substr(8));
  Cache& c = TheCache();
  auto it = c.byPath.find(contentPath);
  if (it != c.byPath.end()) return it->second;
  std::string error;
  auto t = LoadFile(ObjectLoader::ResolvePath(contentPath), &error);
  if (!t) {
    Log::Error("Can not load texture '{0}': {1}", contentPath, error);
    t = BuiltIn("missing");
  }
  // Failures are cached as well, so a bad path logs one error and shows the "missing" pattern
  // without touching the disk again until ClearCache().
  c.byPath[contentPath] = t;
  return t;
}

std::shared_ptr<Texture> Texture::BuiltIn(const std::string& name) {
  Cache& c = TheCache();
  auto it = c.builtIn.find(name);
  if (it != c.builtIn.end()) return it->second;
  std::shared_ptr<Texture> t;
  if (name == "black") {
    t = std::make_shared<Texture>(4, 4, "black");
    t->Fill({0, 0, 0, 1});
  } else if (name == "blob") {
    // A blurred rounded rectangle: solid in the middle, soft towards every edge.
    t = std::make_shared<Texture>(64, 64, "blob");
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float dx = std::fabs((static_cast<float>(x) + 0.5f) / 32.0f - 1.0f);
        float dy = std::fabs((static_cast<float>(y) + 0.5f) / 32.0f - 1.0f);
        // A fourth-power distance gives the rounded rectangle: at dx = dy = 0.8 it is about 0.95,
        // where a circle would already be at 1.13.
        float d = std::pow(std::pow(dx, 4.0f) + std::pow(dy, 4.0f), 0.25f);
        // Alpha is full up to d = 0.65 and eases to 0 at d = 1.
        float a = math::SmoothStep(0.0f, 1.0f, math::Clamp01((1.0f - d) / 0.35f));
        t->SetPixel(x, y, {1, 1, 1, a});
      }
    t->SetWrap(WrapMode::Clamp);
  } else if (name == "particle") {
    t = MakeRadial("particle", 64, 2.0f, 0.0f);
  } else if (name == "missing") {
    t = std::make_shared<Texture>(8, 8, "missing");
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) t->SetPixel(x, y, ((x + y) & 1) ? Vector4(1, 0, 1, 1) : Vector4(0, 0, 0, 1));
    // Point filtering keeps the small checks sharp when magnified.
    t->SetFilter(FilterMode::Point);
  } else {
    if (name != "white") Log::Warning("Unknown built-in texture '{0}', using white.", name);
    t = std::make_shared<Texture>(4, 4, "white");
  }
  // An unknown name is stored under that name, so its warning appears once.
  c.builtIn[name] = t;
  return t;
}

void Texture::ClearCache() {
  Cache& c = TheCache();
  // Built-ins stay cached, and file textures still held elsewhere live on; a later Get() loads a
  // fresh copy.
  c.byPath.clear();
}

void Texture::SetUploadQueueEnabled(bool enabled) {
  g_UploadQueueEnabled = enabled;
  // Pending entries are dropped too, so a later re-enable starts with an empty queue.
  if (!enabled) UploadQueue().clear();
}

void Texture::QueueUpload(const std::shared_ptr<Texture>& texture) {
  if (!texture || !g_UploadQueueEnabled) return;
  auto& queue = UploadQueue();
  // Bounded: a back-end that never takes them (headless) keeps only the latest.
  constexpr size_t kMax = 256;
  // Dropping the oldest 128 at once, not one per call, means the shift happens only once in every
  // 128 additions to a full queue.
  if (queue.size() >= kMax) queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(kMax / 2));
  queue.push_back(texture);
}

std::vector<std::shared_ptr<Texture>> Texture::TakeQueuedUploads() {
  std::vector<std::shared_ptr<Texture>> out;
  // Textures destroyed while waiting fail to lock and are skipped; one queued several times is
  // returned once, at its first position.
  for (auto& weak : UploadQueue())
    if (auto t = weak.lock())
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(std::move(t));
  UploadQueue().clear();
  return out;
}

}  // namespace engine
