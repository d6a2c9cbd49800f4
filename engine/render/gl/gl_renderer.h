#pragma once
// Draws a world with OpenGL: every camera by depth (sky, opaque meshes, contact shadows, transparent
// meshes and particles, then its image effects), the UI canvases, the full-screen fades. Needs a
// current context with the entry points loaded; the window back-end owns both.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/screen.h"
#include "engine/render/image_effect.h"

namespace engine {

class World;
class CullingSystem;
class Camera;
class UiPainter;
struct GlState;

class GlRenderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int triangles = 0;
    int particles = 0;
    int uiElements = 0;
    int cameras = 0;
    int textDrawCalls = 0;  ///< of drawCalls, those that drew text
    size_t textBytes = 0;   ///< GPU memory held by text pictures
    int textureUploads = 0; ///< textures sent to the GPU during the frame
  };

  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Builds the programs and buffers. False with the reason when the driver refuses one.
  bool Init(const std::string& defaultFontPath, std::string* error);
  /// Draws the frame into the default framebuffer of `drawableWidth` x `drawableHeight` pixels.
  void DrawFrame(World& world, CullingSystem& culling, int drawableWidth, int drawableHeight);
  const Stats& LastStats() const { return m_Stats; }
  /// The driver has drawn with every mix of state the game uses (gl_warmup.cpp), a few mixes a
  /// frame from the second frame on; the loading screen stays up until then.
  bool WarmedUp() const { return m_WarmedUp; }

  /// Reads the default framebuffer (top row first, RGBA8).
  std::vector<uint8_t> ReadPixels(int width, int height) const;

 private:
  /// The frame's picture of the game area, at the render scale: a target of the pool (with depth)
  /// and the window's game area it is stretched over.
  struct FramePicture {
    int index = -1;  ///< in the pool of targets; -1 before the first camera
    int areaX = 0, areaY = 0, areaW = 1, areaH = 1;  ///< the game area, GL's bottom-left origin
  };
  /// Acquires and clears the frame's picture; false (logged once in a row) when none can be made.
  bool BeginPicture(FramePicture& picture, int drawableHeight);
  /// Draws a camera and its image effects into its viewport of the frame's picture.
  void DrawCamera(World& world, Camera& camera, const std::vector<class Renderer*>& visible,
                  const FramePicture& picture);
  /// The frame's picture over the window's game area.
  void StretchPicture(const FramePicture& picture);
  /// Draws a camera's scene into the bound target, `targetHeight` pixels high.
  void DrawScene(World& world, Camera& camera, const std::vector<class Renderer*>& visible, float aspect,
                 int targetHeight);

  /// Draws a few of the warm-up's state mixes (gl_warmup.cpp); true once all are done.
  bool WarmUpStep(int drawableHeight);
  /// Mixes are left to warm: the first warm-up is not done, or the quality level now draws a pass
  /// (the blur) that was not warmed.
  bool WarmUpWanted() const;

  std::unique_ptr<GlState> m_State;
  std::unique_ptr<UiPainter> m_Ui;
  Stats m_Stats;
  int64_t m_Frame = 0;
  struct WarmUpState;
  struct WarmUpDeleter {
    void operator()(WarmUpState* w) const;
  };
  std::unique_ptr<WarmUpState, WarmUpDeleter> m_WarmUp;
  bool m_WarmedUp = false;
  bool m_PictureFailed = false;  ///< the last frame could not make its picture (logged once)
  unsigned m_PassesWarmed = 0;  ///< the quality levels' passes warmed (gl_warmup.cpp)
};

}  // namespace engine
