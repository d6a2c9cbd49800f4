#pragma once
// Runs every frame, headless too: works out which renderers each camera sees, flips their
// visibility (OnBecameVisible / OnBecameInvisible on the renderer's object), and, when no GPU
// back-end draws, still hands each camera's image effects a recording context so that their
// per-frame logic runs the same.
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {
class RenderRegistry;
}

namespace engine {

class CullingSystem : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Culling; }
  struct View {
    Camera* camera = nullptr;
    std::vector<Renderer*> visible;
    Camera::Frustum frustum;  ///< taken once at the start of the pass
  };

  /// Adds the system to the world unless it is there already; returns it.
  static CullingSystem* Install(World& world);

  /// Culls now (the frame's Render does this).
  void Cull(World& world);
  /// The cameras of the last pass by depth, with what each sees.
  const std::vector<View>& Views() const { return m_Views; }
  /// A GPU back-end that runs image effects itself turns the headless ones off.
  void SetRunsImageEffects(bool v) { m_RunsImageEffects = v; }
  /// Nothing draws this world (headless): a pass tests only the renderers that have a
  /// VisibilityReceiver beside them, so the views hold only those and every other renderer counts
  /// as unseen. The receivers hear the same OnBecameVisible / OnBecameInvisible as in a full pass.
  void SetListenersOnly(bool v);
  bool ListenersOnly() const { return m_ListenersOnly; }

  void Render(World& world) override;
  /// Forgets the cameras and renderers of a destroyed subtree.
  void OnObjectDestroyed(World&, GameObject& object) override;
  /// Forgets a renderer destroyed on its own.
  void Forget(const Renderer* renderer);

 private:
  /// The registered renderers a pass tests: all of them, or the listened ones in registry order.
  const std::vector<Renderer*>& Candidates(World& world, RenderRegistry& registry);

  std::vector<View> m_Views;
  bool m_RunsImageEffects = true;
  bool m_ListenersOnly = false;
  std::vector<Renderer*> m_Listened;
  uint64_t m_ListenedRenderers = ~0ull;  // the registry's and the world's versions m_Listened was built at
  uint64_t m_ListenedEpoch = ~0ull;
};

}  // namespace engine
