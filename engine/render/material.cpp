/*
 * Holds shader values in maps by property name and builds materials from content. Getters give a
 * default for a name that was never set, so callers need not test first. FromContent takes an
 * inline object, which is built anew on each call, or a path, whose material is cached and shared
 * by everyone who asks for that path.
 */
#include "engine/render/material.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/object_loader.h"

namespace engine {

Material::Material(const std::string& shaderName) {
  m_Shader = Shader::Find(shaderName);
  if (!m_Shader) {
    Log::Error("Unknown shader '{0}', using 'Standard'.", shaderName);
    m_Shader = Shader::Find("Standard");
  }
  // After a fallback the name is still the requested one, not "Standard".
  name = shaderName;
}

Material::Material(std::shared_ptr<Shader> shader) : m_Shader(std::move(shader)) {
  // The next line reads the shader's name, so a null argument is replaced first.
  if (!m_Shader) m_Shader = Shader::Find("Standard");
  name = m_Shader->Name();
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  // Null is ignored, so the material keeps the shader it has.
  if (shader) m_Shader = std::move(shader);
}

float Material::GetFloat(const std::string& prop) const {
  auto it = m_Floats.find(prop);
  return it == m_Floats.end() ? 0.0f : it->second;
}

Vector4 Material::GetColor(const std::string& prop) const {
  auto it = m_Colors.find(prop);
  return it == m_Colors.end() ? Vector4(1) : it->second;
}

// Reads the same map as GetColor; just the default differs, zero instead of white.
Vector4 Material::GetVector(const std::string& prop) const {
  auto it = m_Colors.find(prop);
  return it == m_Colors.end() ? Vector4(0) : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& prop) const {
  auto it = m_Textures.find(prop);
  return it == m_Textures.end() ? nullptr : it->second.texture;
}

Vector2 Material::GetTextureOffset(const std::string& prop) const {
  auto it = m_Textures.find(prop);
  return it == m_Textures.end() ? Vector2(0) : it->second.offset;
}

Vector2 Material::GetTextureScale(const std::string& prop) const {
  auto it = m_Textures.find(prop);
  return it == m_Textures.end() ? Vector2(1) : it->second.scale;
}

bool Material::HasProperty(const std::string& prop) const {
  // A slot made by setting an offset or scale alone counts too, though its texture is null.
  return m_Floats.count(prop) || m_Colors.count(prop) || m_Textures.count(prop);
}

namespace {
std::shared_ptr<Material> Build(const nlohmann::json& j) {
  auto m = std::make_shared<Material>(json::String(j, "shader", "Standard"));
  m->name = json::String(j, "name", m->name);
  m->SetColor("_Color", json::Color(j, "color", Vector4(1)));
  if (j.contains("texture")) m->SetMainTexture(Texture::Get(json::String(j, "texture")));
  // Must follow the "texture" step, as it changes the texture set there. A "_MainTex" under
  // "textures" is read later and is not touched by it.
  if (j.contains("textureFilter") && m->MainTexture()) {
    std::string f = json::String(j, "textureFilter");
    if (f == "Point") m->MainTexture()->SetFilter(FilterMode::Point);
    else if (f == "Bilinear") m->MainTexture()->SetFilter(FilterMode::Bilinear);
    else if (f == "Trilinear") m->MainTexture()->SetFilter(FilterMode::Trilinear);
    else Log::Error("Unknown textureFilter '{0}'.", f);
  }
  if (j.contains("textureOffset")) m->SetMainTextureOffset(json::Vec2(j, "textureOffset"));
  if (j.contains("textureScale")) m->SetMainTextureScale(json::Vec2(j, "textureScale", Vector2(1)));
  if (j.contains("renderQueue")) m->SetRenderQueue(json::Int(j, "renderQueue", -1));
  if (j.contains("floats") && j["floats"].is_object())
    for (auto& [k, v] : j["floats"].items())
      if (v.is_number()) m->SetFloat(k, v.get<float>());
  // Read after "color", so a "_Color" entry here replaces that value.
  if (j.contains("colors") && j["colors"].is_object())
    for (auto& [k, v] : j["colors"].items()) m->SetColor(k, json::Color(j["colors"], k.c_str(), Vector4(1)));
  if (j.contains("textures") && j["textures"].is_object())
    for (auto& [k, v] : j["textures"].items())
      if (v.is_string()) m->SetTexture(k, Texture::Get(v.get<std::string>()));
  return m;
}
}  // namespace

std::shared_ptr<Material> Material::FromContent(const nlohmann::json& desc) {
  if (desc.is_object()) return Build(desc);
  if (desc.is_string()) {
    // Main thread only, like every render cache: content is loaded and drawn there.
    static std::map<std::string, std::shared_ptr<Material>> cache;
    std::string path = desc.get<std::string>();
    // Callers get the same object, so a value changed through one changes for all; Clone gives a
    // private copy.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<Material> m;
    try {
      m = Build(ObjectLoader::ReadJsonFile(ObjectLoader::ResolvePath(path)));
    } catch (const std::exception& e) {
      Log::Error("Can not load material '{0}': {1}", path, e.what());
      m = std::make_shared<Material>("Standard");
      m->SetMainTexture(Texture::BuiltIn("missing"));
    }
    // The fallback is stored as well, so a path that fails is read and logged once.
    cache[path] = m;
    return m;
  }
  Log::Error("A material must be an object or a content path.");
  return std::make_shared<Material>("Standard");
}

}  // namespace engine
