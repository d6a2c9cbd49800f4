/*
 * Works out which part of an image is filled, uses that part for pointer hits, and loads the
 * image's settings on top of those of Graphic. HitTest relies on FilledRect, so for horizontal and
 * vertical fills the area that takes input follows the fill amount.
 */
#include "engine/ui/image.h"

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_json.h"

namespace engine {

void Image::SetFillAmount(float amount) { m_FillAmount = math::Clamp01(amount); }

Rect Image::FilledRect(const Rect& r) const {
  if (m_Type != Type::Filled) return r;
  if (m_FillMethod == FillMethod::Horizontal) {
    float w = r.width * m_FillAmount;
    // Origin 1 keeps the right edge fixed, other values the left: for a rectangle from -100 to 100
    // at amount 0.25, w is 50, so origin 1 gives 50..100 and origin 0 gives -100..-50.
    return m_FillOrigin == 1 ? Rect{r.xMax() - w, r.y, w, r.height} : Rect{r.x, r.y, w, r.height};
  }
  if (m_FillMethod == FillMethod::Vertical) {
    float h = r.height * m_FillAmount;
    return m_FillOrigin == 1 ? Rect{r.x, r.yMax() - h, r.width, h} : Rect{r.x, r.y, r.width, h};
  }
  return r;
}

bool Image::HitTest(Vector2 p, const Rect& r) const {
  // Checked first because FilledRect returns the whole rectangle for radial fills, which would
  // otherwise still take hits at amount 0.
  if (m_Type == Type::Filled && m_FillAmount <= 0.0f) return false;
  return FilledRect(r).Contains(p);
}

void Image::Deserialize(const nlohmann::json& j) {
  Graphic::Deserialize(j);
  m_Sprite = json::String(j, "sprite", m_Sprite);
  // "type" names the component kind in content files; the image's own type is "imageType".
  if (j.contains("imageType") && j["imageType"].is_string())
    m_Type = uijson::ParseEnum<Type>(j["imageType"].get<std::string>(),
                                     {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Tiled", Type::Tiled},
                                      {"Filled", Type::Filled}},
                                     Type::Simple, "image type");
  if (j.contains("fillMethod") && j["fillMethod"].is_string())
    m_FillMethod = uijson::ParseEnum<FillMethod>(
        j["fillMethod"].get<std::string>(),
        {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
         {"Radial90", FillMethod::Radial90}, {"Radial180", FillMethod::Radial180},
         {"Radial360", FillMethod::Radial360}},
        FillMethod::Radial360, "fill method");
  m_FillOrigin = json::Int(j, "fillOrigin", m_FillOrigin);
  // Goes through the setter so that loaded values are clamped to 0..1 too.
  SetFillAmount(json::Float(j, "fillAmount", m_FillAmount));
  m_FillClockwise = json::Bool(j, "fillClockwise", m_FillClockwise);
  m_PreserveAspect = json::Bool(j, "preserveAspect", m_PreserveAspect);
  m_Border = json::Vec4(j, "border", m_Border);
  SetPixelsPerUnit(json::Float(j, "pixelsPerUnit", m_PixelsPerUnit));
}

}  // namespace engine
