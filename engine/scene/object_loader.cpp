#include "engine/scene/object_loader.h"

#include <fstream>
#include <sstream>

#include "engine/core/exceptions.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"

namespace engine {

namespace {
std::string& RootRef() {
  static std::string root = ".";
  return root;
}
constexpr int kMaxTemplateDepth = 16;

void ApplyPlacement(GameObject& g, const nlohmann::json& node) {
  Transform& t = g.GetTransform();
  if (node.contains("position")) t.SetLocalPosition(json::Vec3(node, "position"));
  if (node.contains("rotation")) t.SetLocalEulerAngles(json::Vec3(node, "rotation"));
  if (node.contains("scale")) t.SetLocalScale(json::Vec3(node, "scale", Vector3(1)));
  if (node.contains("tag")) g.SetTag(node["tag"].get<std::string>());
  if (node.contains("layer")) {
    const auto& l = node["layer"];
    if (l.is_number_integer()) g.SetLayer(l.get<int>());
    else if (l.is_string()) {
      int id = Layers::NameToLayer(l.get<std::string>());
      if (id < 0) Log::Warning("Unknown layer '{0}' on object '{1}'.", l.get<std::string>(), g.Name());
      else g.SetLayer(id);
    }
  }
}
}  // namespace

void ObjectLoader::SetContentRoot(std::string root) { RootRef() = std::move(root); }
const std::string& ObjectLoader::ContentRoot() { return RootRef(); }

std::string ObjectLoader::ResolvePath(const std::string& relative) {
  if (!relative.empty() && relative.front() == '/') return relative;
  return RootRef() + "/" + relative;
}

nlohmann::json ObjectLoader::ReadJsonFile(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) throw FormatException("Can not open content file '" + fullPath + "'.");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  try {
    return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    // Turn the byte offset into a line number for the author.
    size_t line = 1;
    for (size_t i = 0; i < e.byte && i < text.size(); ++i)
      if (text[i] == '\n') ++line;
    throw FormatException("Content file '" + fullPath + "' line " + std::to_string(line) + ": " + e.what());
  }
}

GameObject* ObjectLoader::Build(World& world, const nlohmann::json& node, GameObject* parent,
                                const std::string& sceneName, int depth) {
  if (!node.is_object()) throw FormatException("Object entry is not a JSON object.");
  if (depth > kMaxTemplateDepth) throw FormatException("Templates nest too deeply (a template includes itself?).");

  GameObject* g = nullptr;
  if (node.contains("template")) {
    std::string path = node["template"].get<std::string>();
    nlohmann::json tmpl = ReadJsonFile(ResolvePath(path));
    if (tmpl.contains("object")) tmpl = tmpl["object"];
    g = Build(world, tmpl, parent, sceneName, depth + 1);
  } else {
    g = world.CreateObject(json::String(node, "name", "GameObject"), parent);
    g->SetSceneName(sceneName);
    if (node.contains("components")) {
      for (const auto& cj : node["components"]) {
        std::string type = json::String(cj, "type");
        auto c = ComponentRegistry::Instance().Create(type);
        if (!c) {
          Log::Error("Unknown component type '{0}' on object '{1}'.", type, g->Name());
          continue;
        }
        Component* raw = g->AttachComponent(std::move(c));
        if (raw->IsDestroyed()) continue;
        try {
          raw->Deserialize(cj);
        } catch (const std::exception& e) {
          Log::Error("Bad properties of component '{0}' on object '{1}': {2}", type, g->Name(), e.what());
        }
      }
    }
    if (node.contains("children"))
      for (const auto& child : node["children"]) Build(world, child, g, sceneName, depth);
  }
  if (node.contains("name")) g->SetName(node["name"].get<std::string>());
  ApplyPlacement(*g, node);
  if (node.contains("active")) {
    bool suspended = world.ActivationSuspended();
    world.SuspendActivation(true);
    g->SetActive(node["active"].get<bool>());
    world.SuspendActivation(suspended);
  }
  return g;
}

GameObject* ObjectLoader::Instantiate(World& world, const ObjectTemplate& tmpl, GameObject* parent,
                                      const std::string& sceneName) {
  if (tmpl.Empty()) throw ArgumentException("Can not instantiate an empty template.");
  bool suspended = world.ActivationSuspended();
  world.SuspendActivation(true);
  GameObject* g = nullptr;
  try {
    const nlohmann::json& root = tmpl.Root().contains("object") ? tmpl.Root()["object"] : tmpl.Root();
    g = Build(world, root, parent, sceneName);
  } catch (...) {
    world.SuspendActivation(suspended);
    throw;
  }
  world.SuspendActivation(suspended);
  if (!suspended) world.ActivateTree(g);
  return g;
}

std::vector<GameObject*> ObjectLoader::LoadScene(World& world, const nlohmann::json& scene,
                                                 const std::string& sceneName) {
  std::vector<GameObject*> roots;
  bool suspended = world.ActivationSuspended();
  world.SuspendActivation(true);
  try {
    if (scene.contains("objects"))
      for (const auto& node : scene["objects"]) roots.push_back(Build(world, node, nullptr, sceneName));
  } catch (...) {
    world.SuspendActivation(suspended);
    for (auto* r : roots) world.DestroyImmediate(r);
    throw;
  }
  world.SuspendActivation(suspended);
  if (!suspended)
    for (auto* r : roots) world.ActivateTree(r);
  return roots;
}

namespace json {
namespace {
float At(const nlohmann::json& a, size_t i, float f) {
  return a.is_array() && i < a.size() && a[i].is_number() ? a[i].get<float>() : f;
}
}  // namespace
Vector2 Vec2(const nlohmann::json& j, const char* key, Vector2 f) {
  if (!j.contains(key)) return f;
  const auto& a = j[key];
  return {At(a, 0, f.x), At(a, 1, f.y)};
}
Vector3 Vec3(const nlohmann::json& j, const char* key, Vector3 f) {
  if (!j.contains(key)) return f;
  const auto& a = j[key];
  return {At(a, 0, f.x), At(a, 1, f.y), At(a, 2, f.z)};
}
Vector4 Vec4(const nlohmann::json& j, const char* key, Vector4 f) {
  if (!j.contains(key)) return f;
  const auto& a = j[key];
  return {At(a, 0, f.x), At(a, 1, f.y), At(a, 2, f.z), At(a, 3, f.w)};
}
Vector4 Color(const nlohmann::json& j, const char* key, Vector4 f) {
  if (!j.contains(key)) return f;
  const auto& v = j[key];
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return f;
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    try {
      return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
    } catch (...) {
      return f;
    }
  }
  return {At(v, 0, f.x), At(v, 1, f.y), At(v, 2, f.z), At(v, 3, 1.0f)};
}
float Float(const nlohmann::json& j, const char* key, float f) {
  return j.contains(key) && j[key].is_number() ? j[key].get<float>() : f;
}
int Int(const nlohmann::json& j, const char* key, int f) {
  return j.contains(key) && j[key].is_number() ? j[key].get<int>() : f;
}
bool Bool(const nlohmann::json& j, const char* key, bool f) {
  return j.contains(key) && j[key].is_boolean() ? j[key].get<bool>() : f;
}
std::string String(const nlohmann::json& j, const char* key, const std::string& f) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : f;
}
}  // namespace json

}  // namespace engine
