#pragma once
// The renderers, cameras, lights and scene looks of a world that are enabled on active objects, kept as lists
// they join in OnEnable and leave in OnDisable, so that culling and lighting never walk the scene.
#include <vector>

#include "engine/core/world.h"

namespace engine {

class Camera;
class Light;
class Renderer;
class RenderSettings;

class RenderRegistry : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Culling; }
  /// The registry of `world`, added on first use.
  static RenderRegistry* Of(World& world);
  /// The registry of `world`, or null when nothing ever registered there.
  static RenderRegistry* Find(const World& world);

  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(RenderSettings* s);
  void Remove(RenderSettings* s);
  /// A renderer is being destroyed: it is owed no OnBecameInvisible any more.
  void Forget(Renderer* r);

  /// Registered renderers in the order they were enabled; slots of those that left are null until
  /// the next Compact().
  const std::vector<Renderer*>& Renderers() const { return m_Renderers; }
  const std::vector<Camera*>& Cameras() const { return m_Cameras; }
  const std::vector<Light*>& Lights() const { return m_Lights; }
  const std::vector<RenderSettings*>& Settings() const { return m_Settings; }
  /// Renderers that were seen and then left the list: culling owes them OnBecameInvisible.
  std::vector<Renderer*> TakeLeftWhileVisible();
  /// Drops the null slots (never while a list is being walked).
  void Compact();
  /// Grows whenever a renderer joins or leaves the list.
  uint64_t RenderersVersion() const { return m_RenderersVersion; }

 private:
  std::vector<Renderer*> m_Renderers;
  std::vector<Camera*> m_Cameras;
  std::vector<Light*> m_Lights;
  std::vector<RenderSettings*> m_Settings;
  std::vector<Renderer*> m_LeftWhileVisible;
  size_t m_Holes = 0;
  uint64_t m_RenderersVersion = 0;
};

}  // namespace engine
