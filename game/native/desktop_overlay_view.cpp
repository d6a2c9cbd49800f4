/*
 * Builds the overlay's widget tree once per world and brings it in line with the service's state
 * on each Sync. The service owns the view, the world holds the tree, and either may go first, so
 * they share a Link: the anchor component empties it when the tree dies, and the view's destructor
 * clears its service pointer. Sync rebuilds when the Link has no root or names another world.
 * Clicks on the close button travel the other way, through the Link to CloseVideo.
 */
#include "game/native/desktop_overlay_view.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/native/desktop_native_service.h"

namespace Quellar {

using engine::GameObject;
using engine::Vector2;
using engine::Vector4;

/// Shared by the view, the tree and the close button, so that whichever goes first leaves the others safe.
struct DesktopOverlayView::Link {
  DesktopNativeService* service = nullptr;
  engine::World* world = nullptr;
  GameObject* root = nullptr;  ///< null once the tree is gone
  GameObject* logo = nullptr;
  GameObject* video = nullptr;
  engine::Text* countdown = nullptr;
  engine::Image* progress = nullptr;
};

namespace {

// Tells the link when the tree dies with its world (or is destroyed by anyone else).
class OverlayAnchor final : public engine::Component {
 public:
  std::shared_ptr<DesktopOverlayView::Link> link;
  void OnDestroy() override {
    // The root test matters after a rebuild: if the old tree's OnDestroy comes after Build has
    // stored a new root, the Link already describes the new tree and must be left alone. Otherwise
    // only the service pointer is kept, so the next Sync finds no root and builds again.
    if (link && link->root == GetGameObject()) *link = DesktopOverlayView::Link{link->service};
  }
};

engine::RectTransform* Place(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

GameObject* Panel(engine::World& world, GameObject* parent, const char* name, const Vector4& colour) {
  GameObject* object = world.CreateObject(name, parent);
  object->AddComponent<engine::RectTransform>()->StretchToParent();
  auto* image = object->AddComponent<engine::Image>();
  image->SetColor(colour);
  image->SetRaycastTarget(true);  // the game underneath takes no input while it shows
  return object;
}

engine::Text* Label(engine::World& world, GameObject* parent, const char* name, const std::string& text, int size,
                    Vector2 anchor, Vector2 position, Vector2 boxSize) {
  GameObject* object = world.CreateObject(name, parent);
  Place(object, anchor, anchor, position, boxSize);
  auto* label = object->AddComponent<engine::Text>();
  label->SetText(text);
  label->SetFontSize(size);
  label->SetAlignment(engine::TextAnchor::MiddleCenter);
  label->SetColor(Vector4(1.0f));
  // Labels stay out of raycasts, so a hit on the X lands on the Close image under it.
  label->SetRaycastTarget(false);
  return label;
}

}  // namespace

DesktopOverlayView::DesktopOverlayView(DesktopNativeService& service)
    : m_Service(service), m_Link(std::make_shared<Link>()) {
  m_Link->service = &service;
}

DesktopOverlayView::~DesktopOverlayView() {
  // Root is null when no tree was built or its world went first; then there is nothing to destroy.
  if (m_Link->root && m_Link->world) {
    m_Link->root->SetActive(false);
    m_Link->world->Destroy(m_Link->root);
  }
  // The tree's anchor may still hold the Link, so a click that comes after this finds no service
  // and does nothing.
  m_Link->service = nullptr;
}

GameObject* DesktopOverlayView::Root() const { return m_Link->root; }

void DesktopOverlayView::Build(engine::World& world) {
  if (m_Link->root && m_Link->world == &world) return;
  // A tree still standing in another world (that world is alive, or its anchor would have said so).
  if (m_Link->root) m_Link->world->Destroy(m_Link->root);
  *m_Link = Link{&m_Service};
  m_Link->world = &world;

  GameObject* root = world.CreateObject(kRootName);
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->SetRenderMode(engine::RenderMode::ScreenSpaceOverlay);
  canvas->SetSortingOrder(kSortingOrder);
  root->AddComponent<engine::GraphicRaycaster>();
  root->AddComponent<engine::RectTransform>()->StretchToParent();
  // The anchor shares ownership of the Link, which keeps it valid for OnDestroy even after the
  // view has been deleted.
  root->AddComponent<OverlayAnchor>()->link = m_Link;
  m_Link->root = root;

  // Drawn as the game's loading screen is (Launcher scene), so the hand-over from the logo to it
  // only adds the bar.
  GameObject* logo = Panel(world, root, "Logo", Vector4(0.07f, 0.09f, 0.18f, 1.0f));
  engine::Text* title =
      Label(world, logo, "Title", "QUELLAR", 120, Vector2(0.5f), Vector2(0.0f, 220.0f), Vector2(640.0f, 160.0f));
  title->SetFontStyle(engine::FontStyle::Bold);
  title->SetColor(Vector4(1.0f, 0.78f, 0.2f, 1.0f));
  Label(world, logo, "Loading", "Loading...", 30, Vector2(0.5f), Vector2(0.0f, -288.0f), Vector2(660.0f, 40.0f))
      ->SetColor(Vector4(0.85f, 0.88f, 1.0f, 1.0f));
  m_Link->logo = logo;

  GameObject* video = Panel(world, root, "Video", Vector4(0.0f, 0.0f, 0.0f, 0.92f));
  Label(world, video, "Title", "Reward video", 56, Vector2(0.5f, 0.6f), Vector2(0.0f), Vector2(680.0f, 90.0f));
  m_Link->countdown =
      Label(world, video, "Countdown", "", 40, Vector2(0.5f, 0.5f), Vector2(0.0f), Vector2(680.0f, 70.0f));

  GameObject* track = world.CreateObject("ProgressTrack", video);
  Place(track, Vector2(0.5f, 0.42f), Vector2(0.5f, 0.42f), Vector2(0.0f), Vector2(520.0f, 16.0f));
  track->AddComponent<engine::Image>()->SetColor(Vector4(1.0f, 1.0f, 1.0f, 0.25f));
  GameObject* bar = world.CreateObject("Progress", track);
  bar->AddComponent<engine::RectTransform>()->StretchToParent();
  auto* progress = bar->AddComponent<engine::Image>();
  progress->SetColor(Vector4(1.0f, 0.8f, 0.2f, 1.0f));
  progress->SetType(engine::Image::Type::Filled);
  progress->SetFillMethod(engine::Image::FillMethod::Horizontal);
  progress->SetFillOrigin(0);
  progress->SetFillAmount(0.0f);
  progress->SetRaycastTarget(false);
  m_Link->progress = progress;

  GameObject* close = world.CreateObject("Close", video);
  // Anchored to the corner at (1, 1); the negative offset moves the button 70 units inwards on
  // both axes.
  Place(close, Vector2(1.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(-70.0f, -70.0f), Vector2(96.0f, 96.0f));
  close->AddComponent<engine::Image>()->SetColor(Vector4(1.0f, 1.0f, 1.0f, 0.2f));
  auto* button = close->AddComponent<engine::Button>();
  // Held weakly, so the listener alone does not keep the Link alive.
  std::weak_ptr<Link> weak = m_Link;
  button->onClick.AddListener([weak] {
    if (auto link = weak.lock())
      if (link->service) link->service->CloseVideo();
  });
  Label(world, close, "Label", "X", 48, Vector2(0.5f, 0.5f), Vector2(0.0f), Vector2(96.0f, 96.0f));
  m_Link->video = video;

  // Both panels start off; Sync, which calls Build, turns on what the state asks for before it
  // returns.
  logo->SetActive(false);
  video->SetActive(false);
}

void DesktopOverlayView::Sync(engine::World& world) {
  if (!m_Link->root || m_Link->world != &world) Build(world);
  const DesktopVideo& v = m_Service.Video();
  const bool logo = m_Service.LogoVisible();
  const bool video = v.Playing();
  if (m_Link->logo->ActiveSelf() != logo) m_Link->logo->SetActive(logo);
  if (m_Link->video->ActiveSelf() != video) m_Link->video->SetActive(video);
  if (video) {
    const int left = v.CountdownSeconds();
    m_Link->countdown->SetText("Reward in " + std::to_string(left) + (left == 1 ? " second" : " seconds"));
    const float total = m_Service.Options().videoSeconds;
    // The fill is the share already watched: a 5 s video with 2 s left gives 1 - 2/5 = 0.6. A
    // length of zero or less shows a full bar instead of being divided by.
    m_Link->progress->SetFillAmount(total > 0.0f ? 1.0f - v.SecondsLeft() / total : 1.0f);
  }
  // With neither panel wanted the root goes off too, and the canvas and raycaster on it. The same
  // test brings the root back after a Hide.
  const bool any = logo || video;
  if (m_Link->root->ActiveSelf() != any) m_Link->root->SetActive(any);
}

// Only the root is switched; the panels keep their own flags, which the next Sync corrects before
// it turns the root on again.
void DesktopOverlayView::Hide() {
  if (m_Link->root && m_Link->root->ActiveSelf()) m_Link->root->SetActive(false);
}

}  // namespace Quellar
