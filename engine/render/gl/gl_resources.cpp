/*
 * Turns shader text, meshes, textures and vertex lists into GL objects and frees them again. A
 * program is built at once, or keeps its sources until something prepares it, uses it or asks for
 * a uniform. The cache keys its copies by object id, compares versions to decide whether to
 * upload, and stamps the frame on each copy so that Sweep can drop stale ones. Cached meshes and
 * the stream buffer share one vertex layout, whose attribute numbers match the names bound when a
 * program is linked. Destructors skip their GL calls when the entry points are not loaded.
 */
#include "engine/render/gl/gl_resources.h"

#include <cstddef>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"


namespace engine {

using namespace gl;

namespace {
// On failure the shader object is already deleted when 0 comes back, so the caller only has to
// clean up the stages that did compile.
GLuint Compile(GLenum kind, const std::string& source, std::string* error) {
  GLuint s = CreateShader(kind);
  const char* text = source.c_str();
  ShaderSource(s, 1, &text, nullptr);
  CompileShader(s);
  GLint ok = 0;
  GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    GetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
    if (error) *error = log;
    DeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

// VertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the call, so the
// vertex array and its vertex buffer must both be bound first. The last argument is a byte offset
// into that buffer, not an address.
void SetVertexLayout() {
  const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
  EnableVertexAttribArray(0);
  VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
  EnableVertexAttribArray(1);
  VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  EnableVertexAttribArray(2);
  VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
  EnableVertexAttribArray(3);
  VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
}

GlProgram::~GlProgram() {
  if (m_Id && gl::Loaded()) DeleteProgram(m_Id);
}

// m_Id is assigned only after a successful link, so a failed build leaves it untouched. Each
// failure path deletes what was made so far and puts the program's name and the failing stage
// before the driver's log.
bool GlProgram::Build(const std::string& name, const char* vertex, const char* fragment, std::string* error) {
  // Written in the common subset of GLSL 3.30 and GLSL ES 3.00; only the header differs.
  const std::string header = ShaderHeader();
  std::string err;
  GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex, &err);
  if (!vs) {
    if (error) *error = name + " (vertex): " + err;
    return false;
  }
  // highp in both stages: a uniform both use must agree in precision, and world distances (fog)
  // need it; every GL ES 3.0 device has highp in fragment shaders.
  GLuint fs = Compile(GL_FRAGMENT_SHADER, header + "precision highp float;\n" + fragment, &err);
  if (!fs) {
    DeleteShader(vs);
    if (error) *error = name + " (fragment): " + err;
    return false;
  }
  GLuint p = CreateProgram();
  AttachShader(p, vs);
  AttachShader(p, fs);
  // Attribute numbers take effect at link time, so they are bound before LinkProgram. Because the
  // numbers are fixed here, one vertex array works with whichever of these programs is in use.
  BindAttribLocation(p, 0, "aPosition");
  BindAttribLocation(p, 1, "aNormal");
  BindAttribLocation(p, 2, "aUV");
  BindAttribLocation(p, 3, "aColor");
  LinkProgram(p);
  // Detached, the shader objects (and the compiler's copy of each) go now, not with the program.
  DetachShader(p, vs);
  DetachShader(p, fs);
  DeleteShader(vs);
  DeleteShader(fs);
  GLint ok = 0;
  GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    GetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
    if (error) *error = name + " (link): " + log;
    DeleteProgram(p);
    return false;
  }
  m_Id = p;
  return true;
}

// Does no driver work. A program that already has an id ignores the stored text, because Prepare
// returns before looking at it.
void GlProgram::SetSources(std::string name, std::string vertex, std::string fragment) {
  m_Sources = std::make_unique<Sources>(Sources{std::move(name), std::move(vertex), std::move(fragment)});
}

// The id is tested first, so a program made directly through Build, with no kept sources, also
// counts as ready. After a refusal m_Failed makes later calls return at once instead of compiling
// and logging again.
bool GlProgram::Prepare() {
  if (m_Id) return true;
  if (!m_Sources || m_Failed) return false;
  std::string error;
  if (!Build(m_Sources->name, m_Sources->vertex.c_str(), m_Sources->fragment.c_str(), &error)) {
    m_Failed = true;
    Log::Error("The driver can not build the {0} program; what it draws is left out: {1}", m_Sources->name, error);
    return false;
  }
  m_Sources.reset();
  return true;
}

// If the build failed, m_Id is still 0, and UseProgram(0) leaves no program current rather than
// the previous one.
void GlProgram::Use() {
  Prepare();
  UseProgram(m_Id);
}

// A result of -1 is cached too, so a name the program lacks costs a single driver query.
GLint GlProgram::Uniform(const char* name) {
  if (!m_Id && !Prepare()) return -1;  // nothing cached: the names are looked up once it builds
  auto it = m_Uniforms.find(name);
  if (it != m_Uniforms.end()) return it->second;
  GLint loc = GetUniformLocation(m_Id, name);
  m_Uniforms.emplace(name, loc);
  return loc;
}

// The location comes from this program, but GL writes to the one in use, so Use() must come before
// any Set. GL ignores a write to location -1.
void GlProgram::Set(const char* n, int v) { Uniform1i(Uniform(n), v); }
void GlProgram::Set(const char* n, float v) { Uniform1f(Uniform(n), v); }
void GlProgram::Set(const char* n, const Vector2& v) { Uniform2f(Uniform(n), v.x, v.y); }
void GlProgram::Set(const char* n, const Vector3& v) { Uniform3f(Uniform(n), v.x, v.y, v.z); }
void GlProgram::Set(const char* n, const Vector4& v) { Uniform4f(Uniform(n), v.x, v.y, v.z, v.w); }
void GlProgram::Set(const char* n, const Matrix4& m) { UniformMatrix4fv(Uniform(n), 1, GL_FALSE, &m[0][0]); }
// `count` is in four-component vectors, not floats.
void GlProgram::SetArray(const char* n, const Vector4* v, int count) { Uniform4fv(Uniform(n), count, &v[0][0]); }

GpuCache::~GpuCache() {
  if (!gl::Loaded()) return;
  for (auto& [id, m] : m_Meshes) {
    DeleteVertexArrays(1, &m.vao);
    DeleteBuffers(1, &m.vbo);
    DeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : m_Textures) DeleteTextures(1, &t.id);
}

// The pointer refers to the map's own entry and stays valid until Sweep erases it; adding other
// meshes does not move it. A mesh that fails validation still gets an entry, with an index count
// of 0, which callers must treat as nothing to draw.
const GpuMesh* GpuCache::Get(const Mesh& mesh, int64_t frame) {
  GpuMesh& g = m_Meshes[mesh.Id()];
  g.lastUsed = frame;
  if (g.vao && g.version == mesh.Version()) return &g;
  std::string why;
  if (!mesh.Validate(&why)) {
    // The failing version is recorded just below, so the same broken mesh is not logged again at
    // every later call.
    if (g.version != mesh.Version()) Log::Error("Mesh '{0}' can not be drawn: {1}", mesh.name, why);
    g.version = mesh.Version();
    g.indexCount = 0;
    return &g;
  }
  // Attribute lists shorter than the positions leave the GpuVertex defaults in place: normal up,
  // uv zero, colour white.
  std::vector<GpuVertex> v(mesh.vertices.size());
  for (size_t i = 0; i < v.size(); ++i) {
    v[i].position = mesh.vertices[i];
    if (i < mesh.normals.size()) v[i].normal = mesh.normals[i];
    if (i < mesh.uv.size()) v[i].uv = mesh.uv[i];
    if (i < mesh.colors.size()) v[i].color = mesh.colors[i];
  }
  if (!g.vao) {
    GenVertexArrays(1, &g.vao);
    GenBuffers(1, &g.vbo);
    GenBuffers(1, &g.ibo);
  }
  // A vertex array remembers the element buffer bound while it is current. It is therefore bound
  // before the index buffer and released after the upload, so later element bindings elsewhere can
  // not alter this mesh.
  BindVertexArray(g.vao);
  BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(GpuVertex)), v.data(), GL_STATIC_DRAW);
  BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
             mesh.indices.data(), GL_STATIC_DRAW);
  SetVertexLayout();
  BindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(mesh.indices.size());
  g.version = mesh.Version();
  return &g;
}

GLuint GpuCache::Get(const Texture& t, int64_t frame, bool mipmaps) {
  GpuTexture& g = m_Textures[t.Id()];
  g.lastUsed = frame;
  // A copy with mipmaps also serves a caller who asked for none; only the opposite case forces a
  // new upload at an unchanged version.
  if (g.id && g.version == t.Version() && (g.mipmaps || !mipmaps)) return g.id;
  if (!g.id) GenTextures(1, &g.id);
  ++m_TextureUploads;
  // An upload replaces the binding on the active texture unit while a cache hit binds nothing, so
  // callers must bind the returned id themselves.
  BindTexture(GL_TEXTURE_2D, g.id);
  PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.Pixels().data());
  bool point = t.Filter() == FilterMode::Point;
  if (mipmaps) GenerateMipmap(GL_TEXTURE_2D);
  g.mipmaps = mipmaps;
  // The filter has to match the levels present: a mipmap filter on a texture without its chain
  // makes it incomplete, and it would sample as black.
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                point      ? GL_NEAREST
                : !mipmaps ? GL_LINEAR
                : (t.Filter() == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST));
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  GLint wrap = t.Wrap() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  g.version = t.Version();
  return g.id;
}

// With frame 700 and `frames` 600, an entry last used at 100 stays (the difference is 600) and one
// from 99 goes. Pointers and ids handed out by Get end with their entry.
void GpuCache::Sweep(int64_t frame, int64_t frames) {
  for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
    if (frame - it->second.lastUsed > frames) {
      DeleteVertexArrays(1, &it->second.vao);
      DeleteBuffers(1, &it->second.vbo);
      DeleteBuffers(1, &it->second.ibo);
      it = m_Meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_Textures.begin(); it != m_Textures.end();) {
    if (frame - it->second.lastUsed > frames) {
      DeleteTextures(1, &it->second.id);
      it = m_Textures.erase(it);
    } else {
      ++it;
    }
  }
}

StreamBuffer::~StreamBuffer() {
  if (!gl::Loaded() || !m_Vao) return;
  DeleteVertexArrays(1, &m_Vao);
  DeleteBuffers(1, &m_Vbo);
}

// The layout refers to the buffer object, not to its storage, so it stays correct when Upload
// replaces the storage.
void StreamBuffer::Init() {
  GenVertexArrays(1, &m_Vao);
  GenBuffers(1, &m_Vbo);
  BindVertexArray(m_Vao);
  BindBuffer(GL_ARRAY_BUFFER, m_Vbo);
  SetVertexLayout();
  BindVertexArray(0);
}

void StreamBuffer::DrawTriangles(const std::vector<GpuVertex>& v) { DrawTriangles(v.data(), v.size()); }

void StreamBuffer::DrawTriangles(const GpuVertex* v, size_t count) {
  if (count == 0) return;
  Upload(v, count);
  Draw(0, count);
}

// An empty upload returns before touching the buffer, so the previous vertices stay in it.
void StreamBuffer::Upload(const GpuVertex* v, size_t count) {
  if (count == 0) return;
  BindBuffer(GL_ARRAY_BUFFER, m_Vbo);
  size_t bytes = count * sizeof(GpuVertex);
  // Fresh storage of the size needed, so the driver need not wait for the previous draw (a storage
  // of the largest upload's size for every upload was hundreds of kilobytes a frame to map).
  BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), v, GL_STREAM_DRAW);
}

// Both arguments count vertices: first 6 and count 12 skip two triangles and draw four. The range
// must lie within the last upload.
void StreamBuffer::Draw(size_t first, size_t count) {
  if (count == 0) return;
  BindVertexArray(m_Vao);
  DrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
  BindVertexArray(0);
}

// Any old contents of `t` are destroyed first, so the same target can be passed again to resize
// it. On failure it comes back blank. Framebuffer 0 is bound on return, so the caller must bind
// the target before drawing into it.
bool CreateTarget(GlTarget& t, int width, int height, bool withDepth) {
  DestroyTarget(t);
  t.width = width;
  t.height = height;
  GenTextures(1, &t.color);
  BindTexture(GL_TEXTURE_2D, t.color);
  TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // There is a single level here, and GL's default minifying filter expects mipmaps, so the filter
  // must be set for the texture to be sampled.
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GenFramebuffers(1, &t.fbo);
  BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  if (withDepth) {
    GenRenderbuffers(1, &t.depth);
    BindRenderbuffer(GL_RENDERBUFFER, t.depth);
    RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  bool ok = CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) DestroyTarget(t);
  return ok;
}

void DestroyTarget(GlTarget& t) {
  if (!gl::Loaded()) return;
  if (t.fbo) DeleteFramebuffers(1, &t.fbo);
  if (t.color) DeleteTextures(1, &t.color);
  if (t.depth) DeleteRenderbuffers(1, &t.depth);
  // Zeroed ids make a second call harmless and let CreateTarget start from a blank target.
  t = GlTarget();
}

}  // namespace engine
