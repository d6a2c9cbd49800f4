/*
 * Keeps a process-wide list of debug windows and draws them with Dear ImGui while the console is
 * open. Windows can be registered before Init, since the list and the open flag live in a static
 * registry and not in the DebugConsole object. The object only tracks whether the ImGui context
 * and its two back-ends are up; until then events and drawing are ignored.
 */
#include "engine/debug/debug_console.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/gl_api.h"

namespace engine {
namespace {
struct Entry {
  int id;
  std::string title;
  DebugConsole::DrawFunction draw;
  bool tabs;
};
struct Registry {
  std::vector<Entry> windows;
  int nextId = 1;
  bool open = false;
};
bool g_InTabBar = false;  // DrawTab is only valid inside a tabbed window's bar
// Built on first use, so a window may be added at any point of start-up, static initialisers
// included.
Registry& Windows() {
  static Registry r;
  return r;
}
}  // namespace

int DebugConsole::AddWindow(std::string title, DrawFunction draw, bool tabs) {
  Registry& r = Windows();
  r.windows.push_back({r.nextId, std::move(title), std::move(draw), tabs});
  // Ids start at 1 and are not reused after RemoveWindow, so an old id cannot remove a newer
  // window.
  return r.nextId++;
}

void DebugConsole::DrawTab(const std::string& path, const std::function<void()>& draw) {
  if (!g_InTabBar) return;
  if (ImGui::BeginTabItem(path.c_str())) {
    World::Guard("debug window", [&] { if (draw) draw(); });
    ImGui::EndTabItem();
  }
}

void DebugConsole::RemoveWindow(int id) {
  auto& w = Windows().windows;
  std::erase_if(w, [id](const Entry& e) { return e.id == id; });
}

std::vector<std::string> DebugConsole::WindowTitles() {
  std::vector<std::string> out;
  for (const auto& e : Windows().windows) out.push_back(e.title);
  return out;
}

bool DebugConsole::IsOpen() { return Windows().open; }
void DebugConsole::SetOpen(bool open) { Windows().open = open; }

// On failure, undoes what was already set up, in reverse order. m_Ready is set only when both
// back-ends started, which keeps the other methods from touching a missing context.
bool DebugConsole::Init(SDL_Window* window, void* glContext) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    Log::Error("The debug console can not start (SDL back-end).");
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init(gl::ShaderHeader())) {
    Log::Error("The debug console can not start (OpenGL back-end).");
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  m_Ready = true;
  return true;
}

void DebugConsole::Shutdown() {
  if (!m_Ready) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  m_Ready = false;
}

// Being open is not enough to take an event: a click beside the ImGui windows still goes to the
// game.
bool DebugConsole::ProcessEvent(const SDL_Event& event) {
  if (!m_Ready || !IsOpen()) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

void DebugConsole::Draw() {
  if (!m_Ready || !IsOpen()) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  auto& windows = Windows().windows;
  if (windows.empty()) {
    ImGui::Begin("Console");
    ImGui::TextUnformatted("No debug windows are registered.");
    ImGui::End();
  }
  // Copy: a window's draw may add or remove windows.
  std::vector<Entry> copy = windows;
  // A window removed during this loop is still drawn this frame, and one added appears from the
  // next.
  for (auto& e : copy) {
    // Applies only to a window ImGui has not seen yet, so a size the user drags stays for the
    // session.
    ImGui::SetNextWindowSize(ImVec2(580, 360), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(e.title.c_str())) {
      bool bar = e.tabs && ImGui::BeginTabBar("tabs");
      g_InTabBar = bar;
      if (!e.tabs || bar) World::Guard("debug window", [&] { if (e.draw) e.draw(); });
      g_InTabBar = false;
      if (bar) ImGui::EndTabBar();
    }
    // End is needed even when Begin returned false for a collapsed window, whereas EndTabBar may
    // only follow a BeginTabBar that returned true.
    ImGui::End();
  }
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
