#pragma once
// A 2D image as the game holds it: RGBA8 pixels on the CPU, uploaded by the GPU back-end on first
// use. Row 0 is the bottom of the picture, so uv (0, 0) is its lower-left corner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Bilinear picks the nearest mip level (cheap); Trilinear blends two (smoother with distance).
enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
 public:
  Texture(int width, int height, std::string name = {});
  /// Fills every pixel with one colour.
  void Fill(const Vector4& color);
  void SetPixel(int x, int y, const Vector4& color);
  Vector4 GetPixel(int x, int y) const;
  /// Ends a batch of pixel writes: the GPU copy is refreshed at the next draw.
  void Apply() { ++m_Version; }

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  const std::string& Name() const { return m_Name; }
  const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
  std::vector<uint8_t>& MutablePixels() { return m_Pixels; }
  uint64_t Id() const { return m_Id; }
  uint32_t Version() const { return m_Version; }
  FilterMode Filter() const { return m_Filter; }
  void SetFilter(FilterMode f) { m_Filter = f; ++m_Version; }
  WrapMode Wrap() const { return m_Wrap; }
  void SetWrap(WrapMode w) { m_Wrap = w; ++m_Version; }

  /// Decodes a PNG/JPEG/TGA file. nullptr with `error` set when it can not be read.
  static std::shared_ptr<Texture> LoadFile(const std::string& fullPath, std::string* error = nullptr);
  /// A content texture by content-relative path, loaded once and shared. Missing files log an error
  /// once and give the magenta "missing" texture, so a bad asset shows without stopping the game.
  static std::shared_ptr<Texture> Get(const std::string& contentPath);
  /// Built-in textures: "white", "black", "missing", "blob" (soft round shadow), "particle" (soft dot).
  static std::shared_ptr<Texture> BuiltIn(const std::string& name);
  static void ClearCache();

  /// Asks the GPU back-end to upload the texture with its mipmaps at its next frame (renderers that
  /// come on queue their textures), so that the first draw does not build them mid-run.
  static void QueueUpload(const std::shared_ptr<Texture>& texture);
  /// The GPU back-end turns the queue on; without one (headless) nothing is queued.
  static void SetUploadQueueEnabled(bool enabled);
  /// The queued textures still alive, each once, oldest first; empties the queue.
  static std::vector<std::shared_ptr<Texture>> TakeQueuedUploads();

 private:
  int m_Width;
  int m_Height;
  std::string m_Name;
  std::vector<uint8_t> m_Pixels;
  uint64_t m_Id;
  uint32_t m_Version = 1;
  FilterMode m_Filter = FilterMode::Bilinear;
  WrapMode m_Wrap = WrapMode::Repeat;
};

}  // namespace engine
