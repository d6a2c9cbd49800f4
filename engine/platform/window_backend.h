#pragma once
// The windowed back-end: an SDL2 window with an OpenGL 3.3 core context (or OpenGL ES 3.0, as on a
// phone: `WindowOptions::gles` or QUELLAR_GLES=1), the event pump (quit,
// pause on minimise or focus loss, pointers and keys to the input API), the GL renderer, the debug
// console (F1) and screenshots. Headless runs never create it: nothing here is touched without a window.
//
//   engine::WindowOptions o;  o.width = 720;  o.height = 1280;
//   auto* window = engine::WindowBackend::Create(world, o);   // nullptr (logged) without a display
//   window->RequestScreenshot("shot.png", 120);               // written when frame 120 is drawn
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

#include "engine/core/world.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class GlRenderer;
class DebugConsole;

struct WindowOptions {
  int width = 720;
  int height = 1280;
  std::string title = "Quellar";
  bool vsync = true;
  bool resizable = true;
  bool hidden = false;  ///< benchmarks and tests may draw without showing the window
  /// An OpenGL ES 3.0 context through EGL instead of desktop OpenGL 3.3 core (QUELLAR_GLES=1 asks
  /// for it too). The renderer is the same; only its shader header changes.
  bool gles = false;
  /// Font of texts that name none.
  std::string defaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class WindowBackend final : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Presentation; }
  /// Opens the window and installs the culling pass and this back-end on `world` (the world owns
  /// them). Call while composing the world, not inside a frame. nullptr, logged, on failure.
  static WindowBackend* Create(World& world, const WindowOptions& options = {});
  /// True when `options` or the environment (QUELLAR_GLES set to anything but "0") asks for GL ES.
  static bool WantsGles(const WindowOptions& options);
  ~WindowBackend() override;

  /// Writes the picture of frame `frame` (World time frameCount; -1: the next drawn frame) as a PNG.
  void RequestScreenshot(std::string path, int64_t frame = -1);
  /// The requested screenshot was written (false before, or when writing failed).
  bool ScreenshotWritten() const { return m_ScreenshotWritten; }
  int DrawableWidth() const { return m_DrawableW; }
  int DrawableHeight() const { return m_DrawableH; }
  GlRenderer& Renderer() { return *m_Renderer; }
  SDL_Window* NativeWindow() const { return m_Window; }
  /// The picture drawn last (top row first, RGBA8), read back from the GPU.
  std::vector<uint8_t> ReadFrame() const;

  /// Handles pending window events (a companion system runs it at the start of every frame).
  void PumpEvents(World& world);
  /// Whether the game is paused by the window or the system (minimised, unfocused, in the background).
  bool Paused() const { return m_Paused; }
  /// Off: the frames that follow run (their culling too) but are neither drawn nor shown, until it is
  /// on again (a replay's fast-forward draws one frame of several).
  void SetPresenting(bool presenting) { m_Presenting = presenting; }
  void Render(World& world) override;

 private:
  WindowBackend() = default;
  bool Open(World& world, const WindowOptions& options);
  void UpdateSize();
  void UpdatePaused(World& world);
  /// The system's lifecycle events, seen as SDL raises them (an event watch, not the queue: the
  /// phone may stop the process before the queue is read). Returns 0: the event still queues.
  static int LifecycleWatch(void* self, ::SDL_Event* event);
  /// Acts on one lifecycle event on the game's thread.
  void HandleLifecycle(World& world, uint32_t type);
  /// One queued event: quit, window changes, pointers and keys.
  void HandleEvent(World& world, const ::SDL_Event& event, float scaleX, float scaleY);
  void HandleWindowEvent(World& world, uint8_t event);
  /// A touch at (fx, fy), 0..1 of the drawable, to the pointer slot of its finger.
  void HandleFinger(uint32_t type, int64_t fingerId, float fx, float fy);
  /// The pointer slot of a finger (a free one for a new finger); -1 when all are taken.
  int FingerSlot(int64_t id, bool create);

  SDL_Window* m_Window = nullptr;
  void* m_Context = nullptr;
  std::unique_ptr<GlRenderer> m_Renderer;
  std::unique_ptr<DebugConsole> m_Console;
  int m_WindowW = 0, m_WindowH = 0, m_DrawableW = 0, m_DrawableH = 0;
  bool m_Paused = false;
  bool m_Presenting = true;
  bool m_Minimised = false;
  bool m_FocusLost = false;
  bool m_Background = false;
  World* m_World = nullptr;
  unsigned long m_GameThread = 0;
  /// Lifecycle events raised on another thread, for the game's thread to handle at its next pump.
  std::mutex m_LifecycleMutex;
  std::vector<uint32_t> m_LifecyclePending;
  std::string m_ScreenshotPath;
  int64_t m_ScreenshotFrame = -1;
  bool m_ScreenshotPending = false;
  bool m_ScreenshotWritten = false;
  int64_t m_FingerIds[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

/// Writes RGBA8 pixels (top row first) as a PNG. False, logged, when the file can not be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
