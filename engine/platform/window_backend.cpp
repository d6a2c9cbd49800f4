/*
 * Runs a world's window from opening to teardown. Create opens it, then adds two systems to the
 * world: an event pump that runs at the start of the frame, and the backend itself, which draws
 * and swaps in the Presentation phase. Queued SDL events become Input calls, pause flags or a quit
 * request. Lifecycle events take a second path, through an SDL event watch that acts at once on
 * the game's thread and otherwise leaves the type in a mutex-guarded list for the next pump. The
 * window and drawable sizes stored by UpdateSize are shared by pointer scaling, touch mapping,
 * drawing and screenshots.
 */
#include "engine/platform/window_backend.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/debug/debug_console.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/platform/gl_api.h"
#include "engine/render/culling_system.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/graphics_device.h"

namespace engine {

namespace {

// Letters, digits and F1 to F12 are mapped by offset, so those runs of KeyCode must stay
// contiguous and in SDL's order: SDLK_c is SDLK_a + 2 and becomes KeyCode::A + 2. Keys that give
// None are dropped by HandleEvent.
KeyCode ToKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_AC_BACK: return KeyCode::Back;
    default: return KeyCode::None;
  }
}

// Pumps the window's events at the start of the frame, before input is applied, so what the player did
// since the last frame is seen by this frame's Update.
class WindowEventPump final : public System {
 public:
  explicit WindowEventPump(WindowBackend* window) : m_Window(window) {}
  SystemPhase Phase() const override { return SystemPhase::Platform; }
  void BeginFrame(World& world) override { m_Window->PumpEvents(world); }

 private:
  WindowBackend* m_Window;  // added with it to the same world, which owns both
};

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // The product is taken in size_t so a large picture can not overflow int. A 720x1280 picture
  // needs 3,686,400 bytes; a longer buffer passes and its tail is not written.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("Screenshot '{0}': no picture to write.", path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("Can not write the screenshot '{0}'.", path);
    return false;
  }
  return true;
}

bool WindowBackend::WantsGles(const WindowOptions& options) {
  if (options.gles) return true;
  // An empty variable counts as unset. The environment can only add GL ES: "0" does not undo
  // `options.gles`.
  const char* env = std::getenv("QUELLAR_GLES");
  return env && *env && std::string(env) != "0";
}

WindowBackend* WindowBackend::Create(World& world, const WindowOptions& options) {
  std::unique_ptr<WindowBackend> w(new WindowBackend());
  // The systems are added only after Open succeeds, so a failed window leaves neither of them on
  // the world.
  if (!w->Open(world, options)) return nullptr;
  CullingSystem::Install(world)->SetRunsImageEffects(false);
  WindowBackend* window = world.AddSystem(std::move(w));
  // A system reports a single phase, so reading events before the frame and drawing at its end
  // take two systems. The pump keeps the plain pointer returned once the world has taken the
  // window.
  world.AddSystem(std::make_unique<WindowEventPump>(window));
  return window;
}

// The order matters: the hint goes before video starts, the attributes before the window is
// created, a current context before the GL functions are loaded, and those before the renderer's
// Init. The event watch is added near the end, when the fields it reads are set.
bool WindowBackend::Open(World& world, const WindowOptions& o) {
  const bool gles = WantsGles(o);
  // X11 gives ES contexts through EGL (Mesa's GLX may offer none); read when video starts. A
  // SDL_VIDEO_X11_FORCE_EGL set in the environment still wins over this.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, gles ? "1" : "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error("No window: SDL video can not start ({0}).", SDL_GetError());
    return false;
  }
  // GL attributes are global to SDL and outlast a window, so values left by an earlier one are
  // cleared first.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No depth or stencil: the window takes the scene's finished picture and the UI, both flat; the
  // scene's depth lives with its own picture (gl_renderer.cpp).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // Each side falls back by itself: 0x800 opens as 720x800.
  int width = o.width > 0 ? o.width : 720, height = o.height > 0 ? o.height : 1280;
  m_Window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!m_Window) {
    Log::Error("No window: {0}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  const char* wanted = gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
  m_Context = SDL_GL_CreateContext(m_Window);
  if (!m_Context) {
    Log::Error("No {0} context: {1}", wanted, SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(m_Window, m_Context);
  const char* missing = nullptr;
  if (!gl::Load(&SDL_GL_GetProcAddress, &missing)) {
    Log::Error("The OpenGL driver lacks {0}.", missing ? missing : "a function");
    return false;
  }
  // A driver may hand back another kind of context than the one requested, so the result is
  // checked before the renderer is built for it.
  if (gl::IsEs() != gles) {
    Log::Error("Asked for an {0} context, the driver gave '{1}'.", wanted,
               reinterpret_cast<const char*>(gl::GetString(GL_VERSION)));
    return false;
  }
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  // The sizes must be known before the PumpEvents call below, which derives the pointer scale from
  // them.
  UpdateSize();
  float ddpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m_Window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    Screen::SetDpi(ddpi);

  m_Renderer = std::make_unique<GlRenderer>();
  std::string error;
  if (!m_Renderer->Init(o.defaultFont, &error)) {
    Log::Error("The renderer can not start: {0}", error);
    return false;
  }
  m_Console = std::make_unique<DebugConsole>();
  m_Console->Init(m_Window, m_Context);
  const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  GraphicsDevice::Set(false, true, renderer ? renderer : "OpenGL");
  // An ES driver's version reads "OpenGL ES 3.0 ..."; a desktop one's starts with the number.
  Log::Info("Window {0}x{1} (drawable {2}x{3}), {4}{5} on {6}.", m_WindowW, m_WindowH, m_DrawableW, m_DrawableH,
            gles ? "" : "OpenGL ", version ? version : "?", renderer ? renderer : "?");
  // Set before the watch is added, because another thread may raise an event at once. A non-null
  // m_World also tells the destructor that there is a watch to remove.
  m_World = &world;
  m_GameThread = SDL_ThreadID();
  SDL_AddEventWatch(&WindowBackend::LifecycleWatch, this);
  PumpEvents(world);
  return true;
}

// SDL calls this for every event as it is raised, on the raising thread, so other types leave
// before the backend is touched.
int WindowBackend::LifecycleWatch(void* self, SDL_Event* event) {
  switch (event->type) {
    case SDL_APP_TERMINATING:
    case SDL_APP_LOWMEMORY:
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND: break;
    default: return 0;
  }
  auto* w = static_cast<WindowBackend*>(self);
  if (SDL_ThreadID() == w->m_GameThread) {
    w->HandleLifecycle(*w->m_World, event->type);
  } else {
    // SDL raises terminate and low-memory from the system's own thread; the game's objects are
    // touched only on the game's thread, at its next pump (within a frame).
    std::lock_guard<std::mutex> lock(w->m_LifecycleMutex);
    // Only the type is kept, as the event pointer is good only during this call.
    w->m_LifecyclePending.push_back(event->type);
  }
  return 0;
}

void WindowBackend::HandleLifecycle(World& world, uint32_t type) {
  switch (type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      // Entering the background raises two events, WILL and then DID. The first one pauses and
      // saves; the flag makes the second do nothing.
      if (m_Background) break;
      m_Background = true;
      // Pausing comes before saving, so whatever the game changes in response to the pause can
      // still reach the saved state.
      UpdatePaused(world);
      world.SaveApplicationState();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      m_Background = false;
      UpdatePaused(world);
      break;
    case SDL_APP_LOWMEMORY:
      Log::Warning("The system is low on memory: the progress is saved now.");
      world.SaveApplicationState();
      break;
    case SDL_APP_TERMINATING:
      Log::Info("The system ends the game: the progress is saved now.");
      world.ApplicationQuit();
      break;
    default:  // SDL_APP_WILLENTERFOREGROUND: nothing to do before the window is back
      break;
  }
}

void WindowBackend::UpdatePaused(World& world) {
  // The three causes are tracked apart and the world hears only of changes in their sum.
  // Minimising may also take the focus: that is two events but one pause, and a window restored
  // without focus stays paused.
  const bool paused = m_Minimised || m_FocusLost || m_Background;
  if (paused == m_Paused) return;
  m_Paused = paused;
  // The release of a button held while the focus goes away may never arrive, which would leave the
  // mouse's pointer pressed.
  if (paused) Input::PointerCancel(0);
  world.SetApplicationPaused(paused);
}

// The watch goes first so that SDL can not call into a dying object. The console and the renderer
// are released by hand while the context still exists, since their GL objects belong to it; the
// context then goes before its window.
WindowBackend::~WindowBackend() {
  if (m_World) SDL_DelEventWatch(&WindowBackend::LifecycleWatch, this);
  if (m_Console) m_Console->Shutdown();
  m_Console.reset();
  m_Renderer.reset();
  if (m_Context) SDL_GL_DeleteContext(m_Context);
  if (m_Window) SDL_DestroyWindow(m_Window);
  if (m_Window || m_Context) GraphicsDevice::Set(true, true, "Null");
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowBackend::UpdateSize() {
  SDL_GetWindowSize(m_Window, &m_WindowW, &m_WindowH);
  SDL_GL_GetDrawableSize(m_Window, &m_DrawableW, &m_DrawableH);
  // Keeps both sides at 1 or more, so later code can divide by them. A 0x0 drawable in a 720x1280
  // window is taken as 720x1280.
  if (m_DrawableW <= 0 || m_DrawableH <= 0) {
    m_DrawableW = std::max(1, m_WindowW);
    m_DrawableH = std::max(1, m_WindowH);
  }
  Screen::SetSize(m_DrawableW, m_DrawableH);
}

// A new request replaces one still waiting, and an empty path cancels it.
void WindowBackend::RequestScreenshot(std::string path, int64_t frame) {
  m_ScreenshotPath = std::move(path);
  m_ScreenshotFrame = frame;
  m_ScreenshotPending = !m_ScreenshotPath.empty();
  m_ScreenshotWritten = false;
}

std::vector<uint8_t> WindowBackend::ReadFrame() const { return m_Renderer->ReadPixels(m_DrawableW, m_DrawableH); }

void WindowBackend::Render(World& world) {
  UpdateSize();
  auto* culling = world.GetSystem<CullingSystem>();
  // Leaving here keeps a waiting screenshot request alive until a frame is really drawn.
  if (!culling || !m_Presenting) return;
  m_Renderer->DrawFrame(world, *culling, m_DrawableW, m_DrawableH);
  // The test is >= because the exact frame may have been skipped: with frame 120 requested and
  // presenting off until 123, frame 123 is written. The flag is cleared before writing, so a
  // failed write is not tried again every frame.
  if (m_ScreenshotPending && (m_ScreenshotFrame < 0 || world.GetTime().frameCount >= m_ScreenshotFrame)) {
    // Taken before the console is drawn: the picture is the game's.
    m_ScreenshotPending = false;
    m_ScreenshotWritten = WritePng(m_ScreenshotPath, m_DrawableW, m_DrawableH, ReadFrame());
    if (m_ScreenshotWritten) Log::Info("Screenshot written to '{0}'.", m_ScreenshotPath);
  }
  m_Console->Draw();
  SDL_GL_SwapWindow(m_Window);
}

void WindowBackend::PumpEvents(World& world) {
  // Window pixels may differ from drawable pixels on high-DPI displays; input wants drawable ones.
  float sx = m_WindowW > 0 ? static_cast<float>(m_DrawableW) / static_cast<float>(m_WindowW) : 1.0f;
  float sy = m_WindowH > 0 ? static_cast<float>(m_DrawableH) / static_cast<float>(m_WindowH) : 1.0f;
  std::vector<uint32_t> lifecycle;
  {
    // The list is swapped out under the lock and handled after it is released, so a slow save does
    // not block the system's thread when it adds another event.
    std::lock_guard<std::mutex> lock(m_LifecycleMutex);
    lifecycle.swap(m_LifecyclePending);
  }
  for (uint32_t type : lifecycle) HandleLifecycle(world, type);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Checked before the console sees the event, so F1 can also close a console that takes the
    // keyboard. The event is not consumed here and goes on like any other key.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) DebugConsole::Toggle();
    if (m_Console && m_Console->ProcessEvent(e)) continue;
    HandleEvent(world, e, sx, sy);
  }
}

void WindowBackend::HandleEvent(World& world, const SDL_Event& e, float sx, float sy) {
  switch (e.type) {
    case SDL_QUIT:
      world.RequestQuit();
      break;
    // SDL_APP_* lifecycle events were handled by LifecycleWatch when SDL raised them.
    case SDL_WINDOWEVENT:
      HandleWindowEvent(world, e.window.event);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL also makes mouse events out of touches, marked SDL_TOUCH_MOUSEID. They are skipped
      // because the finger events already report the same touch. The real mouse uses pointer 0,
      // the slot the first finger takes too.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Input::PointerDown(0, static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Input::PointerUp(0, static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        Input::PointerMove(0, static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(e.type, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so a held key gives one KeyDown until its release.
      if (!e.key.repeat)
        if (KeyCode k = ToKey(e.key.keysym.sym); k != KeyCode::None) Input::KeyDown(k);
      break;
    case SDL_KEYUP:
      if (KeyCode k = ToKey(e.key.keysym.sym); k != KeyCode::None) Input::KeyUp(k);
      break;
    default:
      break;
  }
}

void WindowBackend::HandleWindowEvent(World& world, uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_MINIMIZED: m_Minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: m_Minimised = false; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: m_FocusLost = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: m_FocusLost = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
    default: break;
  }
  // Called after every window event, whatever its type; it returns early when the pause state is
  // unchanged.
  UpdatePaused(world);
}

// A finger keeps its slot until it lifts, and -1 marks a free one. Fingers 5 and 9 take slots 0
// and 1; when 5 lifts, 9 stays in slot 1 and the next finger gets slot 0.
int WindowBackend::FingerSlot(int64_t id, bool create) {
  for (int i = 0; i < 8; ++i)
    if (m_FingerIds[i] == id) return i;
  if (!create) return -1;
  for (int i = 0; i < 8; ++i)
    if (m_FingerIds[i] < 0) {
      m_FingerIds[i] = id;
      return i;
    }
  return -1;
}

void WindowBackend::HandleFinger(uint32_t type, int64_t fingerId, float fx, float fy) {
  // Only a finger going down may claim a slot. A ninth finger gets none, and its later moves and
  // release are ignored as well because its id was never stored.
  int slot = FingerSlot(fingerId, type == SDL_FINGERDOWN);
  if (slot < 0) return;
  // Touch positions are fractions, so they scale straight to drawable pixels without the window
  // scale the mouse needs: 0.5 on a 1440 pixel drawable is 720.
  float x = fx * static_cast<float>(m_DrawableW), y = fy * static_cast<float>(m_DrawableH);
  if (type == SDL_FINGERDOWN) Input::PointerDown(slot, x, y);
  else if (type == SDL_FINGERMOTION) Input::PointerMove(slot, x, y);
  else {
    Input::PointerUp(slot, x, y);
    m_FingerIds[slot] = -1;
  }
}

}  // namespace engine
