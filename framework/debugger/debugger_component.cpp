/*
 * Keeps the debug windows in one list and forwards their life-cycle, update and draw calls through
 * Call, so a hook that throws does not stop the others. The selected path and the open flag decide
 * which window is called. The flag and the engine's console are kept in step from both sides:
 * SetActiveWindow pushes a change to the console, Update pulls one back. Awake adds the console
 * window, whose drawing runs DrawConsoleTabs and then DrawAll; OnDestroy removes it and
 * unregisters the remaining windows.
 */
#include "framework/debugger/debugger_component.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/debug/debug_console.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace framework {

using engine::Log;

DebuggerComponent::DebuggerComponent() = default;
DebuggerComponent::~DebuggerComponent() = default;

DebuggerComponent::Entry* DebuggerComponent::Find(const std::string& path) {
  for (auto& e : m_Windows)
    if (e.path == path) return &e;
  return nullptr;
}

const DebuggerComponent::Entry* DebuggerComponent::Find(const std::string& path) const {
  for (auto& e : m_Windows)
    if (e.path == path) return &e;
  return nullptr;
}

// The label names the window and the hook, e.g. debugger window 'GameDebug' OnEnter, so a failure
// reported by Guard can be traced to its source.
void DebuggerComponent::Call(const std::string& path, const char* what, const std::function<void()>& fn) {
  std::string where = "debugger window '" + path + "' " + what;
  engine::World::Guard(where.c_str(), fn);
}

// The console is told even when the flag already matches, since the two can differ for a moment.
// The flag changes before the hook runs, so OnEnter already sees ActiveWindow() as true and
// OnLeave sees it as false.
void DebuggerComponent::SetActiveWindow(bool active) {
  if (m_ConsoleWindow) engine::DebugConsole::SetOpen(active);
  if (m_ActiveWindow == active) return;
  m_ActiveWindow = active;
  if (Entry* e = Find(m_Selected)) {
    IDebuggerWindow* w = e->window.get();
    if (active) Call(e->path, "OnEnter", [w] { w->OnEnter(); });
    else Call(e->path, "OnLeave", [w] { w->OnLeave(); });
  }
}

bool DebuggerComponent::RegisterDebuggerWindow(const std::string& path, std::unique_ptr<IDebuggerWindow> window,
                                               std::vector<std::any> args) {
  if (path.empty() || !window) {
    Log::Error("Debugger window path or window is invalid.");
    return false;
  }
  if (Find(path)) {
    Log::Error("Debugger window '{0}' is already registered.", path);
    return false;
  }
  IDebuggerWindow* w = window.get();
  // Stored before Initialize runs, so the window can be found by its path from inside that hook.
  // The raw pointer stays good, as the move passes on ownership without moving the window itself.
  m_Windows.push_back({path, std::move(window)});
  Call(path, "Initialize", [&] { w->Initialize(args); });
  // With nothing selected, the new window becomes the shown one. If the console is open it gets
  // OnEnter here, after Initialize.
  if (m_Selected.empty()) SelectDebuggerWindow(path);
  return true;
}

bool DebuggerComponent::UnregisterDebuggerWindow(const std::string& path) {
  Entry* e = Find(path);
  if (!e) return false;
  IDebuggerWindow* w = e->window.get();
  // OnLeave is sent only while the console is open, as closing it has sent one already. No other
  // window is picked as a replacement here.
  if (m_Selected == path) {
    if (m_ActiveWindow) Call(path, "OnLeave", [w] { w->OnLeave(); });
    m_Selected.clear();
  }
  Call(path, "Shutdown", [w] { w->Shutdown(); });
  // Found again: the hooks above may have registered other windows.
  for (auto it = m_Windows.begin(); it != m_Windows.end(); ++it) {
    if (it->path == path) {
      m_Windows.erase(it);
      break;
    }
  }
  return true;
}

IDebuggerWindow* DebuggerComponent::GetDebuggerWindow(const std::string& path) const {
  const Entry* e = Find(path);
  return e ? e->window.get() : nullptr;
}

std::vector<std::string> DebuggerComponent::GetDebuggerWindowPaths() const {
  std::vector<std::string> out;
  for (const auto& e : m_Windows) out.push_back(e.path);
  return out;
}

bool DebuggerComponent::SelectDebuggerWindow(const std::string& path) {
  Entry* next = Find(path);
  if (!next) return false;
  // Picking the shown window again does nothing, which matters because the console tab calls this
  // on every draw.
  if (m_Selected == path) return true;
  if (m_ActiveWindow)
    if (Entry* old = Find(m_Selected)) {
      IDebuggerWindow* w = old->window.get();
      Call(old->path, "OnLeave", [w] { w->OnLeave(); });
    }
  m_Selected = path;
  if (m_ActiveWindow) {
    IDebuggerWindow* w = next->window.get();
    Call(path, "OnEnter", [w] { w->OnEnter(); });
  }
  return true;
}

void DebuggerComponent::DrawAll(const WindowFrame& frame, bool allWindows) {
  if (!m_ActiveWindow) return;
  // A copy of paths and pointers, because a hook may add or remove windows while the loop runs.
  std::vector<std::pair<std::string, IDebuggerWindow*>> toDraw;
  for (auto& e : m_Windows)
    if (allWindows || e.path == m_Selected) toDraw.emplace_back(e.path, e.window.get());
  for (auto& item : toDraw) {
    const std::string& path = item.first;
    IDebuggerWindow* window = item.second;
    // A window drawn earlier may have unregistered this one.
    if (GetDebuggerWindow(path) != window) continue;
    auto draw = [this, &path, window] { Call(path, "OnDraw", [window] { window->OnDraw(); }); };
    if (frame) Call(path, "frame", [&] { frame(path, draw); });
    else draw();
  }
}

void DebuggerComponent::DrawConsoleTabs() {
  DrawAll(
      [this](const std::string& path, const std::function<void()>& draw) {
        // The tab's contents are drawn only while it is the tab picked in the console.
        engine::DebugConsole::DrawTab(path, [this, &path, &draw] {
          // Selecting before drawing lets a newly picked tab get OnEnter ahead of its first
          // OnDraw.
          SelectDebuggerWindow(path);
          draw();
        });
      },
      true);
}

void DebuggerComponent::Deserialize(const nlohmann::json& data) {
  if (data.contains("activeWindow")) SetActiveWindow(engine::json::Bool(data, "activeWindow", m_ActiveWindow));
}

void DebuggerComponent::Awake() {
  ServiceComponent::Awake();
  m_ConsoleWindow = engine::DebugConsole::AddWindow(kConsoleTitle, [this] { DrawConsoleTabs(); }, true);
  // "activeWindow" may have been read before the window existed.
  if (m_ActiveWindow) engine::DebugConsole::SetOpen(true);
}

void DebuggerComponent::Update() {
  // The console has the last word. Syncing before the update below gives a window OnEnter ahead of
  // OnUpdate in the frame the console opens.
  if (m_ConsoleWindow && engine::DebugConsole::IsOpen() != m_ActiveWindow)
    SetActiveWindow(engine::DebugConsole::IsOpen());
  if (!m_ActiveWindow) return;
  Entry* e = Find(m_Selected);
  if (!e) return;
  const engine::Time& t = GetWorld()->GetTime();
  IDebuggerWindow* w = e->window.get();
  Call(e->path, "OnUpdate", [&] { w->OnUpdate(t.deltaTime, t.unscaledDeltaTime); });
}

void DebuggerComponent::OnDestroy() {
  if (m_ConsoleWindow) {
    engine::DebugConsole::RemoveWindow(m_ConsoleWindow);
    // The console belongs to the process, this service to one world: the next world starts closed.
    if (m_ActiveWindow) engine::DebugConsole::SetOpen(false);
  }
  m_ConsoleWindow = 0;
  // Goes from the last window to the first. The flag still holds its value, so with the console
  // open the shown window gets OnLeave before Shutdown.
  while (!m_Windows.empty()) {
    // A copy, so the path passed on does not refer into the entry being erased.
    std::string path = m_Windows.back().path;
    UnregisterDebuggerWindow(path);
  }
  ServiceComponent::OnDestroy();
}

}  // namespace framework
