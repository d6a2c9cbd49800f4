#pragma once
// The ground materials of a scene: for each physics material name (a collider's material), how
// much it slows a vehicle whose wheels are on it and how well the tyres grip. It also keeps the
// skid marks the vehicles leave; CleanUp() forgets them (end of a run).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct GroundMaterial {
  std::string physicMaterial;  ///< matched against Collider::Material().name
  /// Slowing per second, applied like rigid-body drag in proportion to the wheels on it.
  float drag = 0.0f;
  /// Scales the tyres' friction.
  float grip = 1.0f;
};

struct SkidMark {
  Vector3 point{0.0f};
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float intensity = 0.0f;  ///< 0..1
  int material = -1;       ///< index into GroundMaterials(), or -1
};

class GroundMaterialManager : public Component {
 public:
  static constexpr int kMaxSkidMarks = 1024;
  ~GroundMaterialManager() override;

  /// The enabled manager of a world, or null.
  static GroundMaterialManager* Of(const World* world);

  std::vector<GroundMaterial>& GroundMaterials() { return m_Materials; }
  const std::vector<GroundMaterial>& GroundMaterials() const { return m_Materials; }
  /// The material for a physics material name, or null.
  const GroundMaterial* Find(const std::string& physicMaterial) const;
  int IndexOf(const std::string& physicMaterial) const;
  /// Sets the drag of every material with this physics material name; returns how many.
  int SetDrag(const std::string& physicMaterial, float drag);

  void AddSkidMark(const SkidMark& mark);
  /// Oldest first.
  std::vector<SkidMark> SkidMarks() const;
  /// Forgets the skid marks and what vehicles remember of the ground.
  void CleanUp();
  /// Grows with every CleanUp(); vehicles drop their cached ground then.
  int Generation() const { return m_Generation; }

  /// Keys: "materials": [{"physicMaterial": "Sand", "drag": 0.3, "grip": 0.8}, ...].
  void Deserialize(const nlohmann::json& data) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<GroundMaterial> m_Materials;
  std::vector<SkidMark> m_Marks;
  size_t m_NextMark = 0;
  int m_Generation = 0;
};

}  // namespace engine
