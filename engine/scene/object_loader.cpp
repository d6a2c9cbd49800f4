/*
 * Turns JSON nodes into GameObjects, either recursively through ObjectLoader::Build or a few
 * objects at a time through SceneBuild. An object gets its components first, then its children,
 * and its name, placement and active flag last, which lets the keys beside a template override
 * what the template set. Instantiate and SceneBuild suspend activation while a tree goes up, put
 * the earlier state back, and activate the result only if the caller had not suspended it. A
 * structural failure destroys what was built and is rethrown. The json helpers at the end read
 * single fields, with fallbacks and range checks.
 */
#include "engine/scene/object_loader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/exceptions.h"
#include "engine/core/layers.h"
#include "engine/core/content_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/json_content.h"

namespace engine {

namespace {
// A function-local static exists from its first use, even if that comes from another file's static
// initializer. Until a root is set, paths resolve against the working directory.
std::string& RootRef() {
  static std::string root = ".";
  return root;
}
constexpr int kMaxTemplateDepth = 16;
// Objects under objects, templates included; shipped content goes 6 deep. Deeper trees are refused
// before they are built: the loader recurses per level and hierarchy walks cost per level.
constexpr int kMaxObjectDepth = 64;

// Counts the object itself: 0 for nullptr, 1 for a root, 2 for a root's child.
int DepthOf(const GameObject* g) {
  int depth = 0;
  for (; g != nullptr; g = g->Parent()) ++depth;
  return depth;
}

std::string FileOf(const std::string& source, const std::string& sceneName) {
  return source.empty() ? sceneName : source;
}

// Problems with a single component are logged and do not stop the build, unlike errors in the
// object's own fields.
void BuildComponents(GameObject& g, const nlohmann::json& list, const std::string& file) {
  for (const auto& cj : list) {
    std::string type = json::String(cj, "type");
    auto c = ComponentRegistry::Instance().Create(type);
    if (!c) {
      Log::Error("Unknown component type '{0}' on object '{1}' in '{2}'.", type, g.Name(), file);
      continue;
    }
    Component* raw = g.AttachComponent(std::move(c));
    // The component can already be destroyed when attaching returns; its properties are then not
    // read.
    if (raw->IsDestroyed()) continue;
    // Caught per component, so the remaining ones are still built. The failing component stays
    // attached with whatever it had read before the throw.
    try {
      raw->Deserialize(cj);
    } catch (const std::exception& e) {
      Log::Error("Bad properties of component '{0}' on object '{1}' in '{2}': {3}", type, g.Name(), file, e.what());
    }
  }
}

// Touches only what the node names, so a template's other values survive. A short array is filled
// from the defaults, not from the template: "position": [5] gives (5, 0, 0) and "scale": [2] gives
// (2, 1, 1).
void ApplyPlacement(GameObject& g, const nlohmann::json& node) {
  Transform& t = g.GetTransform();
  if (node.contains("position")) t.SetLocalPosition(json::Vec3(node, "position"));
  if (node.contains("rotation")) t.SetLocalEulerAngles(json::Vec3(node, "rotation"));
  if (node.contains("scale")) t.SetLocalScale(json::Vec3(node, "scale", Vector3(1)));
  if (node.contains("tag")) g.SetTag(node["tag"].get<std::string>());
  if (node.contains("layer")) {
    const auto& l = node["layer"];
    if (l.is_number()) {
      // A number outside the layer range is an error that ends the build, while an unknown layer
      // name below only warns and leaves the layer as it was.
      const int layer = json::Int(node, "layer");
      if (layer < 0 || layer >= Layers::kCount)
        throw FormatException("Field 'layer' is " + l.dump() + ", not a layer (0.." +
                              std::to_string(Layers::kCount - 1) + ").");
      g.SetLayer(layer);
    } else if (l.is_string()) {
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
  // A path with a leading slash is taken as already full and bypasses the content root.
  if (!relative.empty() && relative.front() == '/') return relative;
  return ContentFile::Join(RootRef(), relative);
}

nlohmann::json ObjectLoader::ReadJsonFile(const std::string& fullPath) {
  std::string bytes, error;
  if (!ContentFile::Read(fullPath, bytes, &error)) throw FormatException(error);
  return json::ParseContent(bytes, fullPath);
}

GameObject* ObjectLoader::Build(World& world, const nlohmann::json& node, GameObject* parent,
                                const std::string& sceneName, int depth) {
  return Build(world, node, parent, sceneName, {}, depth);
}

GameObject* ObjectLoader::Build(World& world, const nlohmann::json& node, GameObject* parent,
                                const std::string& sceneName, const std::string& source, int depth) {
  const std::string file = FileOf(source, sceneName);
  if (!node.is_object()) throw FormatException("Content file '" + file + "': an object entry is not a JSON object.");
  // Depth counts template inclusions, not child levels: children pass it on unchanged and only a
  // template adds 1. Depth 16 is still accepted, and 17 ends a template that keeps including
  // itself.
  if (depth > kMaxTemplateDepth)
    throw FormatException("Content file '" + file + "': templates nest too deeply (a template includes itself?).");
  // The parent's depth is tested before anything is created: under a parent at level 63 the new
  // object becomes level 64, the last one allowed.
  if (DepthOf(parent) >= kMaxObjectDepth)
    throw FormatException("Content file '" + file + "': objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                          " levels.");

  GameObject* g = nullptr;
  try {
    if (node.contains("template")) {
      std::string path = node["template"].get<std::string>();
      nlohmann::json tmpl = ReadJsonFile(ResolvePath(path));
      // A template file may wrap its object in "object". The inner value is moved into a temporary
      // first because it lives inside the document being replaced.
      if (tmpl.contains("object")) tmpl = nlohmann::json(std::move(tmpl["object"]));
      // The template's path becomes the source, so errors inside it name that file. Components and
      // children written beside "template" are not read; only the override keys below are.
      g = Build(world, tmpl, parent, sceneName, path, depth + 1);
    } else {
      g = world.CreateObject(json::String(node, "name", "GameObject"), parent);
      g->SetSceneName(sceneName);
      if (node.contains("components")) BuildComponents(*g, node["components"], file);
      if (node.contains("children"))
        for (const auto& child : node["children"]) Build(world, child, g, sceneName, source, depth);
    }
    // Only this object's own fields are inside this try, so a message from a child or template
    // passes up without another prefix at each level.
    try {
      if (node.contains("name")) g->SetName(node["name"].get<std::string>());
      ApplyPlacement(*g, node);
      if (node.contains("active")) {
        bool suspended = world.ActivationSuspended();
        world.SuspendActivation(true);
        g->SetActive(node["active"].get<bool>());
        world.SuspendActivation(suspended);
      }
    } catch (const FormatException& e) {
      throw FormatException("Content file '" + file + "' object '" + g->Name() + "': " + e.what());
    } catch (const nlohmann::json::exception& e) {
      throw FormatException("Content file '" + file + "' object '" + g->Name() + "': " + e.what());
    }
  } catch (...) {
    // Each level of the recursion removes its own object. When a nested template build threw, g is
    // still null here, as that call has already cleaned up.
    if (g) world.DestroyImmediate(g);  // no half-built object stays behind
    throw;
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
    g = Build(world, root, parent, sceneName, tmpl.Source());
  } catch (...) {
    world.SuspendActivation(suspended);
    throw;
  }
  world.SuspendActivation(suspended);
  // If the caller had suspended activation, for example while building a larger tree, activating
  // the new object is left to that caller.
  if (!suspended) world.ActivateTree(g);
  return g;
}

// The shared_ptr is built on an empty owner, so it points at the caller's document without
// counting it or freeing it.
std::vector<GameObject*> ObjectLoader::LoadScene(World& world, const nlohmann::json& scene,
                                                 const std::string& sceneName) {
  // The sliced build in one step: one way of building a scene. The document is the caller's, held
  // only for the call.
  SceneBuild build(world, std::shared_ptr<const nlohmann::json>(std::shared_ptr<void>(), &scene), sceneName);
  // The largest int as budget lets a single step reach the end of the scene.
  build.Step(std::numeric_limits<int>::max());
  return build.Roots();
}

// Nothing is built until the first Step. The document is kept by shared_ptr because the open
// entries point into it between steps.
SceneBuild::SceneBuild(World& world, std::shared_ptr<const nlohmann::json> scene, std::string sceneName)
    : m_World(world), m_Scene(std::move(scene)), m_SceneName(std::move(sceneName)) {}

// Creates one object with its components and leaves the children to Step through m_Open. A
// template node is complete when Build returns, so it is not pushed there.
void SceneBuild::Begin(const nlohmann::json& node, GameObject* parent) {
  if (!node.is_object())
    throw FormatException("Content file '" + m_SceneName + "': an object entry is not a JSON object.");
  if (node.contains("template")) {
    // A template's tree is built whole, as LoadScene builds it.
    GameObject* g = ObjectLoader::Build(m_World, node, parent, m_SceneName);
    // The root's own flag is read before it is hidden, so the last step can restore it.
    if (!parent) {
      m_Roots.push_back(g);
      m_RootsActive.push_back(g->ActiveSelf());
      g->SetActive(false);
    }
    return;
  }
  if (DepthOf(parent) >= kMaxObjectDepth)
    throw FormatException("Content file '" + m_SceneName + "': objects nest deeper than " +
                          std::to_string(kMaxObjectDepth) + " levels.");
  GameObject* g = m_World.CreateObject(json::String(node, "name", "GameObject"), parent);
  g->SetSceneName(m_SceneName);
  // The root is listed before its components are built, so Fail finds it if that throws. The
  // stored true holds unless Finish reads an "active" key.
  if (!parent) {
    // Hidden from searches by name until the whole scene is there.
    m_Roots.push_back(g);
    m_RootsActive.push_back(true);
    g->SetActive(false);
  }
  if (node.contains("components")) BuildComponents(*g, node["components"], m_SceneName);
  m_Open.push_back({&node, g, 0});
}

void SceneBuild::Finish(const Open& open) {
  const nlohmann::json& node = *open.node;
  GameObject* g = open.object;
  const bool isRoot = g->Parent() == nullptr;
  try {
    if (node.contains("name")) g->SetName(node["name"].get<std::string>());
    ApplyPlacement(*g, node);
    if (node.contains("active")) {
      const bool active = node["active"].get<bool>();
      // The next root begins only when m_Open is empty, so the root being finished is the last one
      // listed. Its flag is only noted here, since roots stay hidden until the end.
      if (isRoot) m_RootsActive.back() = active;
      else g->SetActive(active);
    }
  } catch (const FormatException& e) {
    throw FormatException("Content file '" + m_SceneName + "' object '" + g->Name() + "': " + e.what());
  } catch (const nlohmann::json::exception& e) {
    throw FormatException("Content file '" + m_SceneName + "' object '" + g->Name() + "': " + e.what());
  }
}

// Clears the open entries along with the destroyed objects they point to. With m_Done set, a later
// Step returns at once and does not resume the scene.
void SceneBuild::Fail() {
  for (auto* r : m_Roots) m_World.DestroyImmediate(r);
  m_Roots.clear();
  m_RootsActive.clear();
  m_Open.clear();
  m_Done = true;
}

// Walks the scene depth first, counting objects begun but not those finished. For a root A with
// children B and C, Step(2) begins A and B; the next Step(1) finishes B and begins C; one more
// finishes C and A and completes the scene.
bool SceneBuild::Step(int objects) {
  if (m_Done) return true;
  // Static, so that the list reference stays bound to a live array. A scene without "objects" is
  // then complete on its first step.
  static const nlohmann::json kNone = nlohmann::json::array();
  const nlohmann::json& list = m_Scene->contains("objects") ? (*m_Scene)["objects"] : kNone;
  const bool suspended = m_World.ActivationSuspended();
  m_World.SuspendActivation(true);
  try {
    for (int built = 0; built < objects;) {
      if (m_Open.empty()) {
        if (m_NextRoot >= list.size()) break;
        Begin(list[m_NextRoot++], nullptr);
        ++built;
        continue;
      }
      Open& top = m_Open.back();
      const nlohmann::json* children = top.node->contains("children") ? &(*top.node)["children"] : nullptr;
      if (children && top.nextChild < children->size()) {
        // nextChild advances before Begin, whose push onto m_Open may move the entries and leave
        // top dangling; top is not used after that call.
        const nlohmann::json& child = (*children)[top.nextChild++];
        Begin(child, top.object);
        ++built;
        continue;
      }
      // Copied because the pop destroys the entry that top refers to.
      Open done = top;
      m_Open.pop_back();
      Finish(done);
    }
    // The objects' placement and flags are set as each one's children are done; an object left
    // open here is finished by a later step.
    if (m_Open.empty() && m_NextRoot >= list.size()) {
      // The flags are set while activation is still suspended, so each root has its final state
      // before the first one is activated below.
      for (size_t i = 0; i < m_Roots.size(); ++i) m_Roots[i]->SetActive(m_RootsActive[i]);
      m_Done = true;
    }
  } catch (...) {
    m_World.SuspendActivation(suspended);
    Fail();
    throw;
  }
  m_World.SuspendActivation(suspended);
  if (m_Done && !suspended)
    for (auto* r : m_Roots) m_World.ActivateTree(r);
  return m_Done;
}

namespace json {
namespace {
[[noreturn]] void OutOfRange(const std::string& field, const nlohmann::json& v, const char* type) {
  throw FormatException("Field '" + field + "' is " + v.dump() + ", out of range for " + type + ".");
}

// The number as a float; throws when it is beyond the float range.
float CheckedFloat(const nlohmann::json& v, const std::string& field) {
  // The range is tested on the double, since casting one beyond the float range is undefined
  // behaviour.
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    OutOfRange(field, v, "a float");
  return static_cast<float>(d);
}

// The number as an int (a fraction is cut off); throws when it is beyond the int range.
int CheckedInt(const nlohmann::json& v, const std::string& field) {
  constexpr auto lo = std::numeric_limits<int>::min();
  constexpr auto hi = std::numeric_limits<int>::max();
  // The library stores non-negative integers as unsigned, negative ones as signed, and anything
  // with a fraction or exponent as double. So 3000000000 is refused here, while 3e9 is refused by
  // the last test.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) OutOfRange(field, v, "an int");
    return static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (i < lo || i > hi) OutOfRange(field, v, "an int");
    return static_cast<int>(i);
  }
  const double d = std::trunc(v.get<double>());
  // Truncation comes first, so 2147483647.5 still fits and -2.7 gives -2. The negated form also
  // refuses NaN, for which both comparisons are false.
  if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) OutOfRange(field, v, "an int");
  return static_cast<int>(d);
}

// The fallback applies per element, when it is absent or not a number. Range errors name the
// element, as in "position[1]".
float At(const nlohmann::json& a, const char* key, size_t i, float f) {
  return a.is_array() && i < a.size() && a[i].is_number()
             ? CheckedFloat(a[i], std::string(key) + "[" + std::to_string(i) + "]")
             : f;
}
}  // namespace
// The contains test must come first here and in the functions below: the [] operator on a const
// document requires the key to exist.
Vector2 Vec2(const nlohmann::json& j, const char* key, Vector2 f) {
  if (!j.contains(key)) return f;
  const auto& a = j[key];
  return {At(a, key, 0, f.x), At(a, key, 1, f.y)};
}
Vector3 Vec3(const nlohmann::json& j, const char* key, Vector3 f) {
  if (!j.contains(key)) return f;
  const auto& a = j[key];
  return {At(a, key, 0, f.x), At(a, key, 1, f.y), At(a, key, 2, f.z)};
}
Vector4 Vec4(const nlohmann::json& j, const char* key, Vector4 f) {
  if (!j.contains(key)) return f;
  const auto& a = j[key];
  return {At(a, key, 0, f.x), At(a, key, 1, f.y), At(a, key, 2, f.z), At(a, key, 3, f.w)};
}
Vector4 Color(const nlohmann::json& j, const char* key, Vector4 f) {
  if (!j.contains(key)) return f;
  const auto& v = j[key];
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return f;
    // Each pair of hex digits becomes 0..1: "#ff8000" gives 1, 128/255 (about 0.502) and 0, with
    // alpha 1 because there is no fourth pair.
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    // A pair such as "zz" makes stoi throw, and the whole colour then falls back.
    try {
      return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
    } catch (...) {
      return f;
    }
  }
  // An array without alpha is opaque: the fourth default is 1, not the fallback's w.
  return {At(v, key, 0, f.x), At(v, key, 1, f.y), At(v, key, 2, f.z), At(v, key, 3, 1.0f)};
}
float Float(const nlohmann::json& j, const char* key, float f) {
  return j.contains(key) && j[key].is_number() ? CheckedFloat(j[key], key) : f;
}
int Int(const nlohmann::json& j, const char* key, int f) {
  return j.contains(key) && j[key].is_number() ? CheckedInt(j[key], key) : f;
}
// Only true and false count as flags; a number such as 1 gives the fallback.
bool Bool(const nlohmann::json& j, const char* key, bool f) {
  return j.contains(key) && j[key].is_boolean() ? j[key].get<bool>() : f;
}
std::string String(const nlohmann::json& j, const char* key, const std::string& f) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : f;
}
}  // namespace json

}  // namespace engine
