#pragma once
// Callback lists of widgets (a button's onClick, a toggle's onValueChanged...). Code adds listeners; layouts
// author "persistent calls" that send a named message (GameObject::SendMessage) to an object, so a layout
// can bind a button to a form's handler without code. Each callback runs guarded: an exception in one is
// logged and the next one still runs.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class GameObject;

/// A message authored in content: `method` sent with `argument` to `target`.
/// `target` empty: the widget's own object, then its ancestors, until one handles it.
/// Otherwise a path ("Root/Child") looked up below each ancestor of the widget, nearest first, then in
/// the world. An empty `argument` is replaced by the event's own value ("True"/"False" for toggles).
struct PersistentCall {
  std::string target;
  std::string method;
  std::string argument;
};

/// Finds `path` for a widget: an ancestor (itself included) of that name, else a child path below the
/// nearest ancestor that has it, else an active object of the world. nullptr when empty or not found.
GameObject* FindRelative(GameObject* from, const std::string& path);

/// Whether `object` is `root` or one of its descendants (compares pointers only: safe for freed objects).
bool IsInSubtree(const GameObject* root, const GameObject* object);

/// Persistent calls of one event; `Invoke` logs an error naming the method when nobody handles it.
class PersistentCalls {
 public:
  /// Reads [{"target": "...", "method": "...", "argument": "..."}] (or one object, or a method name string).
  void Deserialize(const nlohmann::json& j);
  void Add(PersistentCall call) { m_Calls.push_back(std::move(call)); }
  void Clear() { m_Calls.clear(); }
  const std::vector<PersistentCall>& Calls() const { return m_Calls; }
  void Invoke(GameObject* owner, const std::string& eventValue = {}) const;

 private:
  std::vector<PersistentCall> m_Calls;
};

template <typename... Args>
class UIEvent {
 public:
  using Callback = std::function<void(Args...)>;

  /// Returns an id for RemoveListener.
  int AddListener(Callback callback) {
    m_Listeners.push_back({++m_NextId, std::move(callback)});
    return m_NextId;
  }
  void RemoveListener(int id) {
    for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it)
      if (it->first == id) {
        m_Listeners.erase(it);
        return;
      }
  }
  /// Removes the listeners added by code (persistent calls stay).
  void RemoveAllListeners() { m_Listeners.clear(); }
  int ListenerCount() const { return static_cast<int>(m_Listeners.size()); }

  /// Listeners in the order they were added, then the persistent calls with `eventValue`.
  /// A listener may add or remove listeners meanwhile: this call runs the list as it was.
  void Invoke(GameObject* owner, const std::string& eventValue, Args... args) const {
    auto copy = m_Listeners;
    for (auto& l : copy)
      if (l.second) World::Guard("UI event listener", [&] { l.second(args...); });
    persistentCalls.Invoke(owner, eventValue);
  }

  PersistentCalls persistentCalls;

 private:
  std::vector<std::pair<int, Callback>> m_Listeners;
  int m_NextId = 0;
};

}  // namespace engine
