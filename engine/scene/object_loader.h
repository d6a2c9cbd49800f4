#pragma once
// Builds object trees from content: scene files (.scene) and object templates (.object), both JSON:
//   { "name": "Car", "tag": "Player", "layer": 8, "active": true,
//     "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//     "components": [ { "type": "BoxCollider", "size": [1,1,2] } ],
//     "children": [ ..., { "template": "Assets/GameMain/Entities/Wheel.object", "name": "WheelFL" } ] }
// A scene file is { "name": "Main", "objects": [ ... ] }. A child may name a template; the keys
// given beside it override the template's name, tag, layer, active flag and placement.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class World;

/// A parsed template that can be instantiated many times.
class ObjectTemplate {
 public:
  ObjectTemplate() = default;
  explicit ObjectTemplate(nlohmann::json root, std::string sourcePath = {})
      : m_Root(std::move(root)), m_Source(std::move(sourcePath)) {}
  const nlohmann::json& Root() const { return m_Root; }
  const std::string& Source() const { return m_Source; }
  bool Empty() const { return m_Root.is_null(); }

 private:
  nlohmann::json m_Root;
  std::string m_Source;
};

class ObjectLoader {
 public:
  /// Folder that relative template paths resolve against (the content root).
  static void SetContentRoot(std::string root);
  static const std::string& ContentRoot();
  /// Full path of a content-relative path ("Assets/GameMain/...").
  static std::string ResolvePath(const std::string& relative);

  /// Largest content file ReadJsonFile reads.
  static constexpr uintmax_t kMaxContentFileBytes = uintmax_t{64} << 20;
  /// Reads and parses a JSON content file (a regular file, at most kMaxContentFileBytes); throws
  /// FormatException naming the file and line.
  static nlohmann::json ReadJsonFile(const std::string& fullPath);

  /// Instantiates a template under `parent` (nullptr: a root object), Awake/OnEnable included.
  static GameObject* Instantiate(World& world, const ObjectTemplate& tmpl, GameObject* parent = nullptr,
                                 const std::string& sceneName = {});
  /// Builds all root objects of a scene document at once (a SceneBuild in one step); returns them.
  /// Activation hooks run after the whole scene is built.
  static std::vector<GameObject*> LoadScene(World& world, const nlohmann::json& scene, const std::string& sceneName);

  /// Builds one object (and its subtree) without running activation hooks. Errors name `source`
  /// (the file the node comes from; the scene's name when empty) and the field.
  static GameObject* Build(World& world, const nlohmann::json& node, GameObject* parent, const std::string& sceneName,
                           int depth = 0);
  static GameObject* Build(World& world, const nlohmann::json& node, GameObject* parent, const std::string& sceneName,
                           const std::string& source, int depth = 0);
};

/// Builds a scene document a few objects a frame (LoadScene is one step of it). What is built stays
/// inert (its activation hooks wait) and its roots inactive until the last step, which sets the roots
/// as the document says and activates them. A failing step throws and removes what was built.
class SceneBuild {
 public:
  SceneBuild(World& world, std::shared_ptr<const nlohmann::json> scene, std::string sceneName);
  /// Builds up to `objects` more objects (a template's tree counts as one); true once the whole
  /// scene is built and activated.
  bool Step(int objects);
  bool Done() const { return m_Done; }
  const std::vector<GameObject*>& Roots() const { return m_Roots; }

 private:
  struct Open {
    const nlohmann::json* node;
    GameObject* object;
    size_t nextChild;
  };
  void Begin(const nlohmann::json& node, GameObject* parent);
  void Finish(const Open& open);
  void Fail();

  World& m_World;
  std::shared_ptr<const nlohmann::json> m_Scene;
  std::string m_SceneName;
  std::vector<GameObject*> m_Roots;
  std::vector<bool> m_RootsActive;  ///< what each root is set to at the end
  std::vector<Open> m_Open;  ///< the objects whose children are being built, outermost first
  size_t m_NextRoot = 0;
  bool m_Done = false;
};

// JSON helpers shared by component Deserialize() implementations. A number that does not fit the
// type asked for (1e39 for a float, 3e9 or 1e20 for an int) throws a FormatException naming the key;
// a value of another kind gives the fallback.
namespace json {
Vector2 Vec2(const nlohmann::json& j, const char* key, Vector2 fallback = Vector2(0));
Vector3 Vec3(const nlohmann::json& j, const char* key, Vector3 fallback = Vector3(0));
Vector4 Vec4(const nlohmann::json& j, const char* key, Vector4 fallback = Vector4(0));
/// Colour as [r,g,b,a] floats 0..1 or "#rrggbb"/"#rrggbbaa".
Vector4 Color(const nlohmann::json& j, const char* key, Vector4 fallback = Vector4(1));
float Float(const nlohmann::json& j, const char* key, float fallback = 0.0f);
int Int(const nlohmann::json& j, const char* key, int fallback = 0);
bool Bool(const nlohmann::json& j, const char* key, bool fallback = false);
std::string String(const nlohmann::json& j, const char* key, const std::string& fallback = {});
}  // namespace json

}  // namespace engine
