#pragma once
// What the desktop native service draws over the game: the launch logo and the simulated reward video
// (title, countdown, progress bar and a close button), as a widget tree on its own top-most canvas.
// The tree is made in the world the service is updated with, and made again if that world goes away.
#include <memory>

namespace engine {
class GameObject;
class World;
}

namespace Quellar {

class DesktopNativeService;

class DesktopOverlayView {
 public:
  static constexpr const char* kRootName = "NativeOverlay";
  static constexpr int kSortingOrder = 32000;

  explicit DesktopOverlayView(DesktopNativeService& service);
  DesktopOverlayView(const DesktopOverlayView&) = delete;
  DesktopOverlayView& operator=(const DesktopOverlayView&) = delete;
  ~DesktopOverlayView();

  /// Shows what the service's state asks for, building the tree in `world` first when needed.
  void Sync(engine::World& world);
  /// Hides everything (a window that went away).
  void Hide();
  /// The overlay's root object, null before the first Sync or after its world went away.
  engine::GameObject* Root() const;

  struct Link;

 private:
  void Build(engine::World& world);

  DesktopNativeService& m_Service;
  std::shared_ptr<Link> m_Link;
};

}  // namespace Quellar
