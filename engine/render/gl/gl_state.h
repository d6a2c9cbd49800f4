#pragma once
// Shared GPU state of the GL renderer and the UI painter.
#include <memory>
#include <vector>

#include "engine/render/gl/gl_resources.h"

namespace engine {

class Material;

struct GlState {
  /// The mesh program for each fog mode (0 off, 1 linear, 2 exponential, 3 exponential squared),
  /// without and with a texture (a material without one skips the fetch).
  GlProgram meshPrograms[4][2];
  /// Fog modes whose mesh programs are built at start (off and linear, what the shipped looks
  /// use); the others are built at their first draw.
  static constexpr int kFogModesBuiltAtStart = 2;
  GlProgram billboard, sky, blit, ui, flowLight;
  /// The radial blur at half size, and its blend back over the picture it was taken from.
  GlProgram radialBlur, radialBlurOver;
  GlProgram uiFlat;  ///< UI quads coloured by their vertices alone (plain gradients), no texture fetch
  GpuCache cache;
  StreamBuffer stream;
  std::vector<GlTarget> targets;  ///< off-screen pictures for image effects
  std::vector<bool> targetInUse;
  std::vector<int64_t> targetLastUsed;  ///< frame each target was last handed out
  GLuint whiteTexture = 0;
  /// Nearest-texel samplers (clamped, repeating) for UI sprites drawn one texel to one pixel.
  GLuint nearestSampler[2] = {0, 0};
  int64_t frame = 0;

  GlProgram& Mesh(int fogMode, bool textured) { return meshPrograms[fogMode & 3][textured ? 1 : 0]; }
  /// Sets every float and colour of the material that the bound program declares.
  static void ApplyMaterialValues(GlProgram& program, const Material& material);
  /// A free target of this size (made on demand); index into `targets`, -1 on failure.
  int AcquireTarget(int width, int height, bool withDepth);
  void ReleaseAllTargets();
  /// Draws a rectangle (two triangles) over the viewport; uv 0..1 across it. A rectangle, not one
  /// large triangle: software GL fills plain rectangles through a faster path.
  void DrawFullScreen();
  /// A texture drawn as it is over a viewport of `fbo` (clipped to it), no blending or depth.
  void DrawTexture(GLuint texture, GLuint fbo, int x, int y, int w, int h);
  /// Sets blending and depth writes for a blend mode.
  static void SetBlend(int blendMode);
};

}  // namespace engine
