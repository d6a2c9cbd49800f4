// One camera's scene: clear, lights, the sorted draw lists, then opaque meshes, the sky, and
// transparent meshes and particles.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/gl/gl_state.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_settings.h"

namespace engine {

using namespace gl;

namespace {

// What sorting and drawing need to know about one object. The raw pointers own nothing, so an item
// is good only for the pass that gathered it. Particle items leave `mesh` null and `model` at
// identity, because their vertices are built in world space when drawn.
struct DrawItem {
  Renderer* renderer = nullptr;
  Material* material = nullptr;
  const Mesh* mesh = nullptr;
  Matrix4 model{1.0f};
  float distance = 0.0f;
  int queue = 2000;
  int order = 0;
  enum class Kind { Mesh, Shadow, Particles } kind = Kind::Mesh;
};

// Built at the first call and shared by the contact shadows, which therefore use one GPU copy;
// each item's model matrix supplies size, yaw and place.
Mesh& UnitQuadXZ() {
  static std::shared_ptr<Mesh> quad = [] {
    auto m = Mesh::Plane(Vector2(1, 1), 1, 1);
    m->name = "ShadowQuad";
    return m;
  }();
  return *quad;
}

// Goes by the exact shader name; a material with any other shader is drawn with uLit at 0.
bool IsLit(const Material& m) {
  const std::string& n = m.GetShader()->Name();
  return n == "Standard" || n == "Transparent/Diffuse";
}

// The state one DrawScene call shares between its steps.
class ScenePass {
 public:
  ScenePass(GlState& s, GlRenderer::Stats& stats, World& world, Camera& camera, float aspect, int targetHeight);
  void ClearTarget();
  void PickLights(World& world);
  void Gather(const std::vector<Renderer*>& visible);
  void Draw();

 private:
  void SetMeshUniforms(GlProgram& program);
  GlProgram& UseMeshProgram(bool textured);
  void BindMainTexture(const Material& m);
  void DrawMesh(const DrawItem& it);
  void DrawParticles(const DrawItem& it);
  void DrawSky();
  const Mesh* Detail(const Mesh* mesh, const Matrix4& model) const;

  static constexpr float kMaxCurveErrorPixels = 0.33f;
  GlState& s;
  GlRenderer::Stats& m_Stats;
  Camera& camera;
  EnvironmentLook env;
  // A copy taken at construction, so one quality level holds for the whole pass.
  const RenderQuality quality;
  int fogMode = 0;                 ///< 0 off, 1 linear, 2 exponential, 3 exponential squared
  GlProgram* bound = nullptr;      ///< the mesh program in use, null after another program
  Matrix4 vp{1.0f};
  Vector3 eye{0.0f};
  Vector3 forward{0.0f, 0.0f, 1.0f};
  float pixelsPerUnit = 0.0f;  ///< pixels a unit spans one unit in front of the camera; 0 when orthographic
  Light* sun = nullptr;
  std::vector<Light*> points;
  // Position with the range in w, and colour already multiplied by intensity. Four slots is the
  // size SetMeshUniforms sends, so PickLights must not keep more.
  Vector4 pointPos[4] = {}, pointColor[4] = {};
  std::vector<DrawItem> opaque, transparent;
  // Scratch lists cleared for each particle system; keeping them here reuses their memory from one
  // system to the next.
  std::vector<Billboard> billboards;
  std::vector<GpuVertex> verts;
};

ScenePass::ScenePass(GlState& state, GlRenderer::Stats& stats, World& world, Camera& cam, float aspect, int targetHeight)
    : s(state), m_Stats(stats), camera(cam), env(RenderSettings::Current(world)), quality(RenderQuality::Current()) {
  // Scales this pass's own copy of the settings. With fogDistance 0.5, a start of 100 and an end
  // of 300 become 50 and 150, and a density of 0.01 becomes 0.02, so every fog mode closes in
  // together. The factor must not be zero, since the density is divided by it.
  env.fogStart *= quality.fogDistance;
  env.fogEnd *= quality.fogDistance;
  env.fogDensity /= quality.fogDistance;
  fogMode = !env.fog                              ? 0
            : env.fogMode == FogMode::Linear      ? 1
            : env.fogMode == FogMode::Exponential ? 2
                                                  : 3;

  Matrix4 proj = camera.ProjectionMatrix();
  if (std::fabs(camera.Aspect() - aspect) > 1e-4f) {
    // The viewport was rounded to whole pixels: keep the picture undistorted.
    proj = camera.Orthographic()
               ? proj
               : glm::perspectiveLH_NO(camera.FieldOfView() * math::Deg2Rad, aspect, camera.NearClipPlane(),
                                       camera.FarClipPlane());
  }
  Matrix4 view = camera.WorldToCameraMatrix();
  vp = proj * view;
  eye = camera.GetTransform().Position();
  forward = camera.GetTransform().Forward();
  // For a perspective matrix, proj[1][1] is the cotangent of half the vertical field of view, and
  // clip space is two units high, hence the half. At 60 degrees and 1080 pixels this gives 1.732 *
  // 0.5 * 1080, about 935. An orthographic camera keeps 0, which makes Detail return the full
  // mesh.
  if (!camera.Orthographic()) pixelsPerUnit = std::fabs(proj[1][1]) * 0.5f * static_cast<float>(targetHeight);
}

// A curved primitive seen small is drawn from a coarser version of itself whose flat faces stray
// from the curve by at most a third of a pixel: the same picture with fewer, cheaper triangles.
const Mesh* ScenePass::Detail(const Mesh* mesh, const Matrix4& model) const {
  if (mesh->coarser.empty() || pixelsPerUnit <= 0.0f) return mesh;
  // Under uneven scaling the longest axis magnifies the error most, so using it errs towards the
  // finer mesh.
  const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                                glm::length(Vector3(model[2]))});
  const Bounds& b = mesh->LocalBounds();
  const Vector3 centre = Vector3(model * Vector4(b.center, 1.0f));
  // Depth along the view direction of the nearest point of the bounding sphere, where an error
  // looks largest. If that point reaches the near plane the full mesh is kept, which also keeps
  // the division below away from zero and negative depths.
  const float nearest = glm::dot(centre - eye, forward) - glm::length(b.extents) * scale;
  if (nearest <= camera.NearClipPlane() || scale <= 0.0f) return mesh;
  // With pixelsPerUnit 935, scale 2 and nearest 10, one mesh unit covers 187 pixels, so the curve
  // may be off by 0.33 / 187, about 0.0018 mesh units.
  const float pixelsPerMeshUnit = pixelsPerUnit * scale / nearest;
  return &mesh->ForCurveError(kMaxCurveErrorPixels / pixelsPerMeshUnit);
}

void ScenePass::ClearTarget() {
  // Clears obey the write masks, so a mask left off by earlier drawing would keep old depth or
  // colour in the target.
  DepthMask(GL_TRUE);
  ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  switch (camera.ClearFlags()) {
    case CameraClearFlags::Skybox:
      // The sky is drawn after the opaque geometry, only where nothing covers it.
      Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::SolidColor: {
      Vector4 c = camera.BackgroundColor();
      ClearColor(c.r, c.g, c.b, c.a);
      Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      // The colours already in the target stay, so this camera draws over them with fresh depth.
      Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
}

// The strongest directional light and the four point lights nearest the camera.
void ScenePass::PickLights(World& world) {
  for (Light* l : Light::AllLights(world)) {
    if (l->Type() == LightType::Directional) {
      // The comparison is strict, so of two equally strong lights the first one listed stays the
      // sun.
      if (!sun || l->Intensity() > sun->Intensity()) sun = l;
    } else if (l->Intensity() > 0 && l->Range() > 0) {
      // Every type other than directional lands here and is treated as a point light.
      points.push_back(l);
    }
  }
  std::sort(points.begin(), points.end(), [&](Light* a, Light* b) {
    return math::Distance(a->GetTransform().Position(), eye) < math::Distance(b->GetTransform().Position(), eye);
  });
  // The clamp keeps the count within the four slots whatever the quality level asks: a setting of
  // 8 with six lights keeps the nearest four, and a negative one keeps none.
  points.resize(std::min(points.size(), static_cast<size_t>(std::clamp(quality.pointLights, 0, 4))));
  for (size_t i = 0; i < points.size(); ++i) {
    pointPos[i] = Vector4(points[i]->GetTransform().Position(), points[i]->Range());
    pointColor[i] = Vector4(Vector3(points[i]->Color()) * points[i]->Intensity(), 1.0f);
  }
}

// Items without a material, or mesh items without a mesh, are dropped here, so the draw methods
// can dereference both unchecked. Needs `eye` from the constructor for the distances.
void ScenePass::Gather(const std::vector<Renderer*>& visible) {
  for (Renderer* r : visible) {
    if (r->IsDestroyed() || !r->IsActiveAndEnabled()) continue;
    DrawItem item;
    item.renderer = r;
    item.order = r->SortingOrder();
    auto shared = r->SharedMaterial();
    item.material = shared.get();
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      item.mesh = mr->GetMesh();
      if (!item.mesh || !item.material) continue;
      item.model = r->GetTransform().LocalToWorldMatrix();
      // Column 3 of the matrix is the translation, so the distance runs to the object's origin,
      // not to its bounds.
      item.distance = math::Distance(Vector3(item.model[3]), eye);
      item.mesh = Detail(item.mesh, item.model);
    } else if (auto* cs = dynamic_cast<ContactShadow*>(r)) {
      if (!quality.contactShadows) continue;
      const auto& p = cs->Current();
      if (!p.visible || !item.material) continue;
      item.kind = DrawItem::Kind::Shadow;
      item.mesh = &UnitQuadXZ();
      // Reads right to left: scale the quad, turn it about the vertical axis, move it to the
      // centre. The vertical scale stays 1 rather than 0 because DrawMesh inverts this matrix.
      item.model = glm::translate(Matrix4(1.0f), p.center) * glm::mat4_cast(math::Euler(0, p.yaw, 0)) *
                   glm::scale(Matrix4(1.0f), Vector3(p.size.x, 1.0f, p.size.y));
      item.distance = math::Distance(p.center, eye);
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
      if (ps->ParticleCount() == 0 || !item.material) continue;
      item.kind = DrawItem::Kind::Particles;
      item.distance = math::Distance(ps->GetTransform().Position(), eye);
    } else {
      continue;
    }
    // The queue alone picks the list: 2499 is drawn before the sky, 2500 after it. The blend mode
    // still comes from the material.
    item.queue = item.material->RenderQueue();
    (item.queue < 2500 ? opaque : transparent).push_back(item);
  }
  // Front to back: the depth test then skips shading hidden pixels (it matters most on software GL).
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.order != b.order) return a.order < b.order;
    return a.distance < b.distance;
  });
  // Farthest first, so nearer surfaces blend over those behind them. The sorting order outranks
  // the queue here, the reverse of the opaque list. A stable sort keeps ties in the order of
  // `visible`, so equal items do not trade places within a pass.
  std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.distance > b.distance;
  });
}

// The values every mesh of the pass shares, on both mesh programs of its fog mode.
void ScenePass::SetMeshUniforms(GlProgram& mesh) {
  mesh.Use();
  mesh.Set("uViewProj", vp);
  mesh.Set("uEye", eye);
  mesh.Set("uAmbient", Vector3(env.ambient));
  // The light's forward is negated to point towards the light. Without a sun, an upward unit
  // vector is sent together with a black colour.
  mesh.Set("uSunDirection", sun ? -sun->GetTransform().Forward() : Vector3(0, 1, 0));
  mesh.Set("uSunColor", sun ? Vector3(sun->Color()) * sun->Intensity() : Vector3(0));
  mesh.Set("uPointCount", static_cast<int>(points.size()));
  mesh.SetArray("uPointPosition", pointPos, 4);
  mesh.SetArray("uPointColor", pointColor, 4);
  mesh.Set("uFogColor", env.fogColor);
  mesh.Set("uFog", Vector4(0.0f, env.fogStart, env.fogEnd, env.fogDensity));
  mesh.Set("uMainTex", 0);
}

// Skips the bind when the program is already current. That relies on `bound` being null at the
// start and after the sky or particles, which use programs of their own; a stale value would send
// a mesh's uniforms to the wrong program.
GlProgram& ScenePass::UseMeshProgram(bool textured) {
  GlProgram& program = s.Mesh(fogMode, textured);
  if (bound != &program) {
    program.Use();
    bound = &program;
  }
  return program;
}

void ScenePass::BindMainTexture(const Material& m) {
  // Unit 0 is selected before the cache lookup because an upload binds on the active unit. A
  // material without a texture gets the white one, so the previous draw's picture does not stay
  // bound.
  ActiveTexture(GL_TEXTURE0);
  auto tex = m.MainTexture();
  BindTexture(GL_TEXTURE_2D, tex ? s.cache.Get(*tex, s.frame) : s.whiteTexture);
}

void ScenePass::DrawMesh(const DrawItem& it) {
  const GpuMesh* g = s.cache.Get(*it.mesh, s.frame);
  // An index count of 0 marks a mesh the cache could not validate.
  if (!g || g->indexCount == 0) return;
  const Material& m = *it.material;
  GlState::SetBlend(static_cast<int>(m.Blend()));
  if (it.kind == DrawItem::Kind::Shadow) {
    // The negative offset pulls the shadow's depth slightly towards the viewer, so it does not
    // flicker against the surface it lies on. It is switched off after the draw so that ordinary
    // meshes are not shifted.
    Enable(GL_POLYGON_OFFSET_FILL);
    PolygonOffset(-1.0f, -1.0f);
  }
  GlProgram& mesh = UseMeshProgram(m.MainTexture() != nullptr);
  mesh.Set("uModel", it.model);
  // The inverse transpose keeps normals perpendicular under uneven scaling: a stretch of 2 along x
  // becomes 0.5 for the normal's x.
  mesh.Set("uNormalMatrix", glm::transpose(glm::inverse(it.model)));
  Vector4 color = m.Color();
  if (it.kind == DrawItem::Kind::Shadow)
    color.a *= static_cast<ContactShadow*>(it.renderer)->Current().alpha;
  mesh.Set("uColor", color);
  mesh.Set("uEmission", m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : Vector4(0));
  mesh.Set("uGloss", m.GetFloat("_Glossiness"));
  mesh.Set("uLit", IsLit(m) ? 1 : 0);
  Vector2 sc = m.MainTextureScale(), off = m.MainTextureOffset();
  mesh.Set("uMainTexST", Vector4(sc.x, sc.y, off.x, off.y));
  BindMainTexture(m);
  // Shadow quads are drawn from both sides whatever their material says.
  if (m.GetFloat("_TwoSided") == 0.0f && it.kind == DrawItem::Kind::Mesh) Enable(GL_CULL_FACE);
  else Disable(GL_CULL_FACE);
  BindVertexArray(g->vao);
  // The null pointer means offset 0 in the index buffer that the vertex array recorded.
  DrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
  BindVertexArray(0);
  if (it.kind == DrawItem::Kind::Shadow) Disable(GL_POLYGON_OFFSET_FILL);
  ++m_Stats.drawCalls;
  m_Stats.triangles += g->indexCount / 3;
}

void ScenePass::DrawParticles(const DrawItem& it) {
  Vector3 right = camera.GetTransform().Right(), up = camera.GetTransform().Up();
  auto* ps = static_cast<ParticleSystem*>(it.renderer);
  billboards.clear();
  ps->CollectBillboards(billboards);
  // Thinning comes before the sort and the vertex building, so both handle only what is left, and
  // so does the particle count in the stats.
  quality.ThinParticles(billboards);
  const Material& m = *it.material;
  // Alpha blending depends on draw order, so the farthest go first. Squared distances give the
  // same order without the square roots.
  if (m.Blend() == BlendMode::Alpha)
    std::sort(billboards.begin(), billboards.end(), [&](const Billboard& a, const Billboard& b) {
      return math::SqrMagnitude(a.position - eye) > math::SqrMagnitude(b.position - eye);
    });
  verts.clear();
  verts.reserve(billboards.size() * 6);
  for (const auto& b : billboards) {
    float c = std::cos(b.rotation * math::Deg2Rad), sn = std::sin(b.rotation * math::Deg2Rad);
    // The camera's right and up axes turned by the particle's angle, at half its size, since the
    // corners lie on both sides of the centre. At 90 degrees c is 0 and sn is 1, so rx follows up
    // and ry follows minus right.
    Vector3 rx = (right * c + up * sn) * (b.size * 0.5f), ry = (up * c - right * sn) * (b.size * 0.5f);
    GpuVertex q[4];
    const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Vector3 p[4] = {b.position - rx - ry, b.position - rx + ry, b.position + rx + ry, b.position + rx - ry};
    for (int k = 0; k < 4; ++k) {
      q[k].position = p[k];
      q[k].uv = uv[k];
      q[k].color = b.color;
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2, which makes the six vertices a
    // particle reserved above.
    for (int k : {0, 1, 2, 0, 2, 3}) verts.push_back(q[k]);
  }
  s.billboard.Use();
  s.billboard.Set("uViewProj", vp);
  s.billboard.Set("uColor", m.Color());
  Vector2 sc = m.MainTextureScale(), off = m.MainTextureOffset();
  s.billboard.Set("uMainTexST", Vector4(sc.x, sc.y, off.x, off.y));
  s.billboard.Set("uMainTex", 0);
  BindMainTexture(m);
  GlState::SetBlend(static_cast<int>(m.Blend() == BlendMode::Opaque ? BlendMode::Alpha : m.Blend()));
  Disable(GL_CULL_FACE);
  s.stream.DrawTriangles(verts);
  // The billboard program is now in use, so the next mesh has to bind its own again.
  bound = nullptr;
  ++m_Stats.drawCalls;
  m_Stats.particles += static_cast<int>(billboards.size());
}

void ScenePass::DrawSky() {
  GlState::SetBlend(static_cast<int>(BlendMode::Opaque));
  // The sky writes no depth, so the transparent items that follow are tested against the opaque
  // geometry alone. Writing is turned back on below for the meshes and later clears.
  DepthMask(GL_FALSE);
  Disable(GL_CULL_FACE);
  s.sky.Use();
  s.sky.Set("uInverseViewProj", glm::inverse(vp));
  s.sky.Set("uTop", env.skyTop);
  s.sky.Set("uHorizon", env.skyHorizon);
  s.sky.Set("uBottom", env.skyBottom);
  s.DrawFullScreen();
  DepthMask(GL_TRUE);
  bound = nullptr;
  ++m_Stats.drawCalls;
}

void ScenePass::Draw() {
  Enable(GL_DEPTH_TEST);
  // Equal depths pass, so a surface drawn later at exactly the same depth still shows.
  DepthFunc(GL_LEQUAL);
  FrontFace(GL_CW);  // our fronts wind clockwise on screen
  CullFace(GL_BACK);
  // Uniform values belong to a program, so both variants receive the shared ones up front and
  // DrawMesh sets only what differs per object.
  SetMeshUniforms(s.Mesh(fogMode, false));
  SetMeshUniforms(s.Mesh(fogMode, true));
  for (const auto& it : opaque) DrawMesh(it);
  // It has to come before the transparent list, whose items would otherwise blend with whatever
  // the target held and then be painted over.
  if (camera.ClearFlags() == CameraClearFlags::Skybox) DrawSky();
  for (const auto& it : transparent) {
    if (it.kind == DrawItem::Kind::Particles) DrawParticles(it);
    else DrawMesh(it);
  }
  // Puts back opaque blending and turns culling and the depth test off, so they do not carry over
  // into whatever is drawn next.
  GlState::SetBlend(static_cast<int>(BlendMode::Opaque));
  Disable(GL_CULL_FACE);
  Disable(GL_DEPTH_TEST);
}

}  // namespace

void GlRenderer::DrawScene(World& world, Camera& camera, const std::vector<Renderer*>& visible, float aspect,
                           int targetHeight) {
  // The order matters: the constructor sets the eye position that both the light choice and the
  // distance sort use, and Draw sends the chosen lights and walks the sorted lists.
  ScenePass pass(*m_State, m_Stats, world, camera, aspect, targetHeight);
  pass.ClearTarget();
  pass.PickLights(world);
  pass.Gather(visible);
  pass.Draw();
}

}  // namespace engine
