#pragma once
// A shader with its named values: floats, colours (also used for vectors) and textures with their
// offset and scale. Renderers share materials unless a caller asks for its own copy.
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/math.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
 public:
  /// An unknown shader name falls back to "Standard" (logged).
  explicit Material(const std::string& shaderName = "Standard");
  explicit Material(std::shared_ptr<Shader> shader);

  const std::shared_ptr<Shader>& GetShader() const { return m_Shader; }
  void SetShader(std::shared_ptr<Shader> shader);
  std::string name;

  void SetFloat(const std::string& prop, float value) { m_Floats[prop] = value; }
  void SetInt(const std::string& prop, int value) { m_Floats[prop] = static_cast<float>(value); }
  /// 0 when never set.
  float GetFloat(const std::string& prop) const;
  void SetColor(const std::string& prop, const Vector4& value) { m_Colors[prop] = value; }
  /// White when never set.
  Vector4 GetColor(const std::string& prop) const;
  void SetVector(const std::string& prop, const Vector4& value) { m_Colors[prop] = value; }
  Vector4 GetVector(const std::string& prop) const;
  void SetTexture(const std::string& prop, std::shared_ptr<Texture> texture) { m_Textures[prop].texture = std::move(texture); }
  std::shared_ptr<Texture> GetTexture(const std::string& prop) const;
  void SetTextureOffset(const std::string& prop, const Vector2& offset) { m_Textures[prop].offset = offset; }
  Vector2 GetTextureOffset(const std::string& prop) const;
  void SetTextureScale(const std::string& prop, const Vector2& scale) { m_Textures[prop].scale = scale; }
  Vector2 GetTextureScale(const std::string& prop) const;
  bool HasProperty(const std::string& prop) const;

  // The main colour and texture ("_Color", "_MainTex").
  Vector4 Color() const { return GetColor("_Color"); }
  void SetColor(const Vector4& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
  Vector2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const Vector2& o) { SetTextureOffset("_MainTex", o); }
  Vector2 MainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(const Vector2& s) { SetTextureScale("_MainTex", s); }

  /// The shader's queue unless set: below 2500 draws opaque, from 2500 sorted back to front.
  int RenderQueue() const { return m_Queue >= 0 ? m_Queue : (m_Shader ? m_Shader->RenderQueue() : 2000); }
  void SetRenderQueue(int queue) { m_Queue = queue; }
  BlendMode Blend() const { return m_Shader ? m_Shader->Blend() : BlendMode::Opaque; }
  bool IsTransparent() const { return RenderQueue() >= 2500; }

  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  /// From content: { "shader": "Standard", "color": [r,g,b,a], "texture": "Assets/...png",
  /// "textureOffset": [x,y], "textureScale": [x,y], "textureFilter": "Point"|"Bilinear"|"Trilinear" (of the
  /// shared texture), "floats": {"_Glossiness": 0.5}, "_TwoSided": 1 draws both faces,
  /// "colors": {"_EmissionColor": [...]}, "textures": {"_Mask": "..."}, "renderQueue": 3000 },
  /// or a content path of such a JSON file (".mat"), shared per path. Bad input logs and falls back.
  static std::shared_ptr<Material> FromContent(const nlohmann::json& desc);

  struct TextureSlot {
    std::shared_ptr<Texture> texture;
    Vector2 offset{0.0f};
    Vector2 scale{1.0f};
  };
  const std::map<std::string, float>& Floats() const { return m_Floats; }
  const std::map<std::string, Vector4>& Colors() const { return m_Colors; }
  const std::map<std::string, TextureSlot>& Textures() const { return m_Textures; }

 private:
  std::shared_ptr<Shader> m_Shader;
  std::map<std::string, float> m_Floats;
  std::map<std::string, Vector4> m_Colors;
  std::map<std::string, TextureSlot> m_Textures;
  int m_Queue = -1;
};

}  // namespace engine
