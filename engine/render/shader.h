#pragma once
// Shaders are named assets. The GPU back-end holds their programs; the game only needs the name,
// whether the device runs it, and the material values it reads.
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive };

class Shader {
 public:
  explicit Shader(std::string name, BlendMode blend = BlendMode::Opaque, int queue = 2000);
  const std::string& Name() const { return m_Name; }
  /// The null device and the GL back-end run every built-in shader.
  bool IsSupported() const { return m_Supported; }
  void SetSupported(bool s) { m_Supported = s; }
  BlendMode Blend() const { return m_Blend; }
  int RenderQueue() const { return m_Queue; }

  /// A built-in shader by name ("Standard", "Unlit/Texture", "Unlit/Transparent", "Particles/Additive",
  /// "Particles/Alpha", "UI/Default", "Hidden/RadialBlur", "UI/FlowLight", ...), or nullptr.
  static std::shared_ptr<Shader> Find(const std::string& name);
  static std::vector<std::string> BuiltInNames();

 private:
  std::string m_Name;
  BlendMode m_Blend;
  int m_Queue;
  bool m_Supported = true;
};

}  // namespace engine
