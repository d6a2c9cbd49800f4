/*
 * Resolves the targets authored in layouts and delivers their messages. Deserialize turns JSON
 * into a list of calls; Invoke walks that list, finds each receiver through FindRelative and sends
 * it the method name with an argument. IsInSubtree is a separate helper for checking a stored
 * pointer against a live tree.
 */
#include "engine/ui/ui_event.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject* FindRelative(GameObject* from, const std::string& path) {
  if (!from || path.empty()) return nullptr;
  // Names of ancestors are tried all the way up before any child path, so an ancestor called
  // "Panel" wins over a nearer child of that name.
  for (GameObject* a = from; a; a = a->Parent())
    if (a->Name() == path) return a;
  for (GameObject* a = from; a; a = a->Parent())
    if (GameObject* g = a->FindChild(path)) return g;
  // Root objects by path, then by name anywhere.
  World* w = from->GetWorld();
  if (!w) return nullptr;
  if (GameObject* g = w->Find(path)) return g;
  return w->FindIncludingInactive(path);
}

bool IsInSubtree(const GameObject* root, const GameObject* object) {
  if (!root || !object) return false;
  if (root == object) return true;
  // Searches down from root instead of up from object, because following object's parents would
  // mean reading it. Only root has to be alive.
  for (const GameObject* c : root->Children())
    if (IsInSubtree(c, object)) return true;
  return false;
}

void PersistentCalls::Deserialize(const nlohmann::json& j) {
  m_Calls.clear();
  auto one = [&](const nlohmann::json& c) {
    if (c.is_string()) {
      m_Calls.push_back({{}, c.get<std::string>(), {}});
    } else if (c.is_object()) {
      PersistentCall call;
      if (c.contains("target") && c["target"].is_string()) call.target = c["target"].get<std::string>();
      if (c.contains("method") && c["method"].is_string()) call.method = c["method"].get<std::string>();
      if (c.contains("argument")) {
        const auto& a = c["argument"];
        // Other JSON values are passed as their text: 3 becomes "3" and true becomes "true", in
        // lower case unlike the toggle's own "True".
        call.argument = a.is_string() ? a.get<std::string>() : a.dump();
      }
      if (call.method.empty()) Log::Warning("A persistent call without a method is ignored.");
      else m_Calls.push_back(std::move(call));
    }
  };
  if (j.is_array())
    for (const auto& c : j) one(c);
  else
    one(j);
}

void PersistentCalls::Invoke(GameObject* owner, const std::string& eventValue) const {
  if (!owner) return;
  auto calls = m_Calls;  // a handler may rebind
  for (const PersistentCall& c : calls) {
    const std::string& arg = c.argument.empty() ? eventValue : c.argument;
    bool handled = false;
    if (c.target.empty()) {
      // Without a target the message climbs from the owner until an object handles it. A named
      // target gets it alone, with no climbing.
      for (GameObject* g = owner; g && !handled; g = g->Parent()) handled = g->SendMessage(c.method, arg);
    } else if (GameObject* target = FindRelative(owner, c.target)) {
      handled = target->SendMessage(c.method, arg);
    } else {
      Log::Error("UI event of '{0}': target '{1}' of '{2}' not found.", owner->Name(), c.target, c.method);
      continue;
    }
    if (!handled) Log::Error("UI event of '{0}': nobody handles '{1}'.", owner->Name(), c.method);
  }
}

}  // namespace engine
