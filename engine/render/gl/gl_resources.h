#pragma once
// GPU-side copies of meshes and textures, shader programs, off-screen targets and a streaming vertex
// buffer. Everything here needs a current GL context; the null back-end never touches it.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/gl_api.h"

namespace engine {

class Mesh;
class Texture;

/// One interleaved vertex: position, normal, uv, colour.
struct GpuVertex {
  Vector3 position{0.0f};
  Vector3 normal{0, 1, 0};
  Vector2 uv{0.0f};
  Vector4 color{1.0f};
};

class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();
  /// Compiles and links; the sources start after the version line, which is added here.
  bool Build(const std::string& name, const char* vertex, const char* fragment, std::string* error);
  /// Keeps the sources to build from later: at Prepare(), or at the first use if nothing prepared
  /// it (the driver's compiler keeps memory for every program it built, so programs a session may
  /// never draw with wait until they are wanted).
  void SetSources(std::string name, std::string vertex, std::string fragment);
  /// Builds from the kept sources unless built already; false when there are none or the driver
  /// refused them (logged once).
  bool Prepare();
  bool Built() const { return m_Id != 0; }
  /// Binds the program, building it first if it is not yet.
  void Use();
  /// -1 when the program has no such uniform (the driver dropped it or it never existed).
  GLint Uniform(const char* name);
  void Set(const char* name, int v);
  void Set(const char* name, float v);
  void Set(const char* name, const Vector2& v);
  void Set(const char* name, const Vector3& v);
  void Set(const char* name, const Vector4& v);
  void Set(const char* name, const Matrix4& m);
  void SetArray(const char* name, const Vector4* v, int count);
  GLuint Id() const { return m_Id; }

 private:
  GLuint m_Id = 0;
  std::unordered_map<std::string, GLint> m_Uniforms;
  struct Sources {
    std::string name, vertex, fragment;
  };
  std::unique_ptr<Sources> m_Sources;  ///< until built
  bool m_Failed = false;               ///< the kept sources did not build; not tried again
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint32_t version = 0;
  int64_t lastUsed = 0;
};

struct GpuTexture {
  GLuint id = 0;
  uint32_t version = 0;
  bool mipmaps = false;
  int64_t lastUsed = 0;
};

/// Uploads meshes and textures on first use and again when their version changes; frees copies
/// that went unused for a while.
class GpuCache {
 public:
  GpuCache() = default;
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;
  ~GpuCache();
  const GpuMesh* Get(const Mesh& mesh, int64_t frame);
  /// `mipmaps` false for pictures drawn near their own size (UI sprites): building the chain costs
  /// milliseconds a texture at the first use. A texture later wanted with mipmaps gets them then.
  GLuint Get(const Texture& texture, int64_t frame, bool mipmaps = true);
  /// Frees entries not used in the last `frames` frames.
  void Sweep(int64_t frame, int64_t frames);
  size_t MeshCount() const { return m_Meshes.size(); }
  size_t TextureCount() const { return m_Textures.size(); }
  /// Textures sent to the GPU since the process started (uploads and re-uploads).
  uint64_t TextureUploads() const { return m_TextureUploads; }

 private:
  std::unordered_map<uint64_t, GpuMesh> m_Meshes;
  std::unordered_map<uint64_t, GpuTexture> m_Textures;
  uint64_t m_TextureUploads = 0;
};

/// Vertices streamed every frame (billboards, UI quads, full-screen triangles).
class StreamBuffer {
 public:
  StreamBuffer() = default;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;
  ~StreamBuffer();
  void Init();
  /// Uploads and draws triangles (three vertices each).
  void DrawTriangles(const std::vector<GpuVertex>& vertices);
  void DrawTriangles(const GpuVertex* vertices, size_t count);
  /// Puts vertices in the buffer (in fresh storage, so no draw still reading the old is waited for).
  void Upload(const GpuVertex* vertices, size_t count);
  /// Draws `count` vertices (whole triangles) of the last upload, from vertex `first` on.
  void Draw(size_t first, size_t count);

 private:
  GLuint m_Vao = 0, m_Vbo = 0;
};

/// A colour texture with a depth buffer to draw into.
struct GlTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
};
bool CreateTarget(GlTarget& t, int width, int height, bool withDepth);
void DestroyTarget(GlTarget& t);

/// Binds the vertex layout of GpuVertex to the bound vertex array and buffer.
void SetVertexLayout();

}  // namespace engine
