#pragma once
// Data that travels with an entity: its id, table type id and placement; the car's carries its row.
#include <memory>

#include "engine/core/math.h"
#include "game/data/data_rows.h"

namespace Quellar {

class EntityData {
 public:
  EntityData(int entityId, int typeId) : m_Id(entityId), m_TypeId(typeId) {}
  virtual ~EntityData() = default;

  int Id() const { return m_Id; }
  int TypeId() const { return m_TypeId; }
  const engine::Vector3& Position() const { return m_Position; }
  void SetPosition(const engine::Vector3& p) { m_Position = p; }
  const engine::Quaternion& Rotation() const { return m_Rotation; }
  void SetRotation(const engine::Quaternion& q) { m_Rotation = q; }

 protected:
  int m_Id;
  int m_TypeId;
  engine::Vector3 m_Position{0.0f};
  engine::Quaternion m_Rotation{1, 0, 0, 0};
};

class CarData : public EntityData {
 public:
  /// `dRCar` may be null (the preload only loads the car's asset).
  CarData(int entityId, int typeId, std::shared_ptr<const Quellar::DRCar> row)
      : EntityData(entityId, typeId), dRCar(std::move(row)) {}
  const Quellar::DRCar* DRCar() const { return dRCar.get(); }

 private:
  std::shared_ptr<const Quellar::DRCar> dRCar;
};

class GroundData : public EntityData {
 public:
  using EntityData::EntityData;
};

class PropData : public EntityData {
 public:
  using EntityData::EntityData;
};

}  // namespace Quellar
