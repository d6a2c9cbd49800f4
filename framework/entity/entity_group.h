#pragma once
// A named group of entities. Hidden instances stay in the group's pool, inactive, and are shown again
// by the next ShowEntity of the same asset in the group; the pool keeps at most InstanceCapacity
// instances and releases those unused for InstanceExpireTime seconds (checked every
// InstanceAutoReleaseInterval seconds of real time).
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace framework {

class Entity;

class EntityGroup {
 public:
  const std::string& Name() const { return m_Name; }
  float InstanceAutoReleaseInterval() const { return m_AutoReleaseInterval; }
  void SetInstanceAutoReleaseInterval(float seconds) { m_AutoReleaseInterval = seconds; }
  int InstanceCapacity() const { return m_Capacity; }
  void SetInstanceCapacity(int capacity) { m_Capacity = capacity < 0 ? 0 : capacity; }
  float InstanceExpireTime() const { return m_ExpireTime; }
  void SetInstanceExpireTime(float seconds) { m_ExpireTime = seconds; }
  int Priority() const { return m_Priority; }

  /// Shown entities of this group.
  int EntityCount() const { return static_cast<int>(m_Entities.size()); }
  bool HasEntity(int entityId) const;
  bool HasEntity(const std::string& entityAssetName) const;
  Entity* GetEntity(int entityId) const;
  Entity* GetEntity(const std::string& entityAssetName) const;
  std::vector<Entity*> GetEntities(const std::string& entityAssetName) const;
  const std::vector<Entity*>& GetAllEntities() const { return m_Entities; }
  /// Hidden instances waiting for reuse.
  int PooledInstanceCount() const { return static_cast<int>(m_Pool.size()); }
  /// The object every instance of the group hangs under.
  engine::GameObject* GroupObject() const { return m_Object; }

 private:
  friend class EntityComponent;
  struct Pooled {
    std::string assetName;
    engine::GameObject* object = nullptr;
    double hiddenAt = 0.0;
  };
  std::string m_Name;
  float m_AutoReleaseInterval = 60.0f;
  int m_Capacity = 16;
  float m_ExpireTime = 60.0f;
  int m_Priority = 0;
  double m_LastRelease = 0.0;
  engine::GameObject* m_Object = nullptr;
  std::vector<Entity*> m_Entities;
  std::vector<Pooled> m_Pool;
};

}  // namespace framework
