#pragma once
// A sprite (or a plain colour) drawn over the widget's rectangle.
// Sprites are content paths ("Assets/GameMain/UI/UISprites/Button.png"); an empty path draws the colour.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  /// Fill origins: Horizontal 0 = left, 1 = right; Vertical 0 = bottom, 1 = top;
  /// Radial360 0 = bottom, 1 = right, 2 = top, 3 = left; Radial90 0..3 = bottom-left, top-left, top-right,
  /// bottom-right corner; Radial180 0..3 = bottom, left, top, right edge.
  enum FillOrigin { OriginBottom = 0, OriginRight = 1, OriginTop = 2, OriginLeft = 3 };

  const std::string& Sprite() const { return m_Sprite; }
  void SetSprite(std::string path) { m_Sprite = std::move(path); }
  /// Sprite shown instead while a selectable swaps sprites by state (empty: none).
  const std::string& OverrideSprite() const { return m_OverrideSprite; }
  void SetOverrideSprite(std::string path) { m_OverrideSprite = std::move(path); }
  /// What the renderer draws: the override sprite, else the sprite.
  const std::string& ActiveSprite() const { return m_OverrideSprite.empty() ? m_Sprite : m_OverrideSprite; }

  Type GetType() const { return m_Type; }
  void SetType(Type t) { m_Type = t; }
  FillMethod GetFillMethod() const { return m_FillMethod; }
  void SetFillMethod(FillMethod m) { m_FillMethod = m; }
  int FillOriginValue() const { return m_FillOrigin; }
  void SetFillOrigin(int origin) { m_FillOrigin = origin; }
  /// 0..1 (clamped).
  float FillAmount() const { return m_FillAmount; }
  void SetFillAmount(float amount);
  bool FillClockwise() const { return m_FillClockwise; }
  void SetFillClockwise(bool v) { m_FillClockwise = v; }
  bool PreserveAspect() const { return m_PreserveAspect; }
  void SetPreserveAspect(bool v) { m_PreserveAspect = v; }
  /// Nine-slice borders of the sprite in its pixels: left, bottom, right, top.
  const Vector4& Border() const { return m_Border; }
  void SetBorder(const Vector4& b) { m_Border = b; }
  /// Sprite pixels per canvas unit for the sliced borders (1: a 20 px border is 20 units wide).
  float PixelsPerUnit() const { return m_PixelsPerUnit; }
  void SetPixelsPerUnit(float v) { m_PixelsPerUnit = v > 0 ? v : 1.0f; }

  /// Horizontal and vertical fills hit only their filled part; other shapes hit the whole rectangle.
  bool HitTest(Vector2 localPoint, const Rect& localRect) const override;
  /// The filled part of `rect` for horizontal and vertical fills (the whole rect for other types).
  Rect FilledRect(const Rect& rect) const;

  void Deserialize(const nlohmann::json& data) override;

 private:
  std::string m_Sprite;
  std::string m_OverrideSprite;
  Type m_Type = Type::Simple;
  FillMethod m_FillMethod = FillMethod::Radial360;
  int m_FillOrigin = 0;
  float m_FillAmount = 1.0f;
  bool m_FillClockwise = true;
  bool m_PreserveAspect = false;
  Vector4 m_Border{0.0f};
  float m_PixelsPerUnit = 1.0f;
};

}  // namespace engine
