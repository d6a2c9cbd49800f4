/*
 * Looks up built-in shaders by name in a fixed table that gives each its blend mode and render
 * queue. Shader objects are made on first request and cached for the rest of the run.
 */
#include "engine/render/shader.h"

#include <map>

namespace engine {
namespace {
struct Entry {
  const char* name;
  BlendMode blend;
  int queue;
};
// Queues: 2000 opaque geometry, 3000 transparent, 4000 overlay.
constexpr Entry kBuiltIns[] = {
    {"Standard", BlendMode::Opaque, 2000},
    {"Unlit/Color", BlendMode::Opaque, 2000},
    {"Unlit/Texture", BlendMode::Opaque, 2000},
    {"Unlit/Transparent", BlendMode::Alpha, 3000},
    {"Transparent/Diffuse", BlendMode::Alpha, 3000},
    {"Particles/Additive", BlendMode::Additive, 3000},
    {"Particles/Alpha", BlendMode::Alpha, 3000},
    {"Shadow/Blob", BlendMode::Alpha, 2900},
    {"Skybox/Gradient", BlendMode::Opaque, 1000},
    {"UI/Default", BlendMode::Alpha, 3000},
    {"UI/FlowLight", BlendMode::Alpha, 3000},
    {"Hidden/RadialBlur", BlendMode::Opaque, 5000},
    {"Hidden/Blit", BlendMode::Opaque, 5000},
};
}  // namespace

Shader::Shader(std::string name, BlendMode blend, int queue) : m_Name(std::move(name)), m_Blend(blend), m_Queue(queue) {}

// Returns the same object for each request of a name, so SetSupported() on it is seen by everyone
// who holds that shader.
std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  // Main thread only, like every render cache: content is loaded and drawn there.
  static std::map<std::string, std::shared_ptr<Shader>> shaders;
  auto it = shaders.find(name);
  if (it != shaders.end()) return it->second;
  for (const auto& e : kBuiltIns)
    if (name == e.name) {
      auto s = std::make_shared<Shader>(e.name, e.blend, e.queue);
      shaders[name] = s;
      return s;
    }
  // Unknown names are not cached, so each such request scans the table again and callers must
  // handle null.
  return nullptr;
}

// Lists names straight from the table, in table order, without creating shaders.
std::vector<std::string> Shader::BuiltInNames() {
  std::vector<std::string> out;
  for (const auto& e : kBuiltIns) out.emplace_back(e.name);
  return out;
}

}  // namespace engine
