/*
 * Holds a table of surface properties looked up by physics material name, and a bounded history of
 * skid marks. Enabled managers enter themselves in a shared list, through which Of finds the one
 * for a world. Deserialize fills the table that Find and IndexOf search.
 */
#include "engine/vehicle/ground_material_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

namespace {
// A function-local static is built on first use, so it exists whenever a manager enables itself.
std::vector<GroundMaterialManager*>& EnabledManagers() {
  static std::vector<GroundMaterialManager*> list;
  return list;
}
}  // namespace

// Repeats the removal, which does nothing if already done, so the list never keeps a pointer to a
// destroyed manager.
GroundMaterialManager::~GroundMaterialManager() { OnDisable(); }

// With several enabled in one world, the one enabled first wins.
GroundMaterialManager* GroundMaterialManager::Of(const World* world) {
  for (GroundMaterialManager* m : EnabledManagers())
    if (m->GetWorld() == world) return m;
  return nullptr;
}

const GroundMaterial* GroundMaterialManager::Find(const std::string& physicMaterial) const {
  int i = IndexOf(physicMaterial);
  // Points into m_Materials, so it must not be kept across a Deserialize that rebuilds the table.
  return i < 0 ? nullptr : &m_Materials[static_cast<size_t>(i)];
}

int GroundMaterialManager::IndexOf(const std::string& physicMaterial) const {
  if (physicMaterial.empty()) return -1;
  for (size_t i = 0; i < m_Materials.size(); ++i)
    if (m_Materials[i].physicMaterial == physicMaterial) return static_cast<int>(i);
  return -1;
}

int GroundMaterialManager::SetDrag(const std::string& physicMaterial, float drag) {
  int n = 0;
  // Changes every entry of that name, while Find returns only the first.
  for (auto& m : m_Materials)
    if (m.physicMaterial == physicMaterial) {
      m.drag = drag;
      ++n;
    }
  return n;
}

void GroundMaterialManager::AddSkidMark(const SkidMark& mark) {
  if (m_Marks.size() < kMaxSkidMarks) {
    m_Marks.push_back(mark);
  } else {
    // Once full, the list is a ring: m_NextMark is the oldest slot, which is overwritten before
    // the index moves on.
    m_Marks[m_NextMark] = mark;
    m_NextMark = (m_NextMark + 1) % kMaxSkidMarks;
  }
}

std::vector<SkidMark> GroundMaterialManager::SkidMarks() const {
  std::vector<SkidMark> out;
  out.reserve(m_Marks.size());
  // Oldest first. With room for four, a fifth mark leaves 5, 2, 3, 4 and m_NextMark at 1, read as
  // 2, 3, 4, 5. Before the ring fills, the index is 0 and this is plain insertion order.
  for (size_t i = 0; i < m_Marks.size(); ++i) out.push_back(m_Marks[(m_NextMark + i) % m_Marks.size()]);
  return out;
}

void GroundMaterialManager::CleanUp() {
  m_Marks.clear();
  m_NextMark = 0;
  ++m_Generation;
}

void GroundMaterialManager::Deserialize(const nlohmann::json& data) {
  // A missing or malformed list keeps the current table; a valid one replaces it entirely.
  if (!data.contains("materials")) return;
  if (!data["materials"].is_array()) {
    Log::Error("Ground materials of '{0}' are not a list.", GetGameObject() ? Name() : std::string("?"));
    return;
  }
  m_Materials.clear();
  for (const auto& m : data["materials"]) {
    GroundMaterial g;
    g.physicMaterial = json::String(m, "physicMaterial");
    g.drag = std::max(0.0f, json::Float(m, "drag", 0.0f));
    g.grip = std::max(0.0f, json::Float(m, "grip", 1.0f));
    if (g.physicMaterial.empty()) {
      Log::Warning("A ground material without a physics material name is skipped.");
      continue;
    }
    m_Materials.push_back(g);
  }
}

void GroundMaterialManager::OnEnable() {
  auto& list = EnabledManagers();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void GroundMaterialManager::OnDisable() {
  auto& list = EnabledManagers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace engine
