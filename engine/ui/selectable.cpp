/*
 * Turns pointer events, the widget's own flag and the canvas groups above it into one state, and
 * paints that state on a target graphic. The pointer handlers, SetInteractable and the enable and
 * disable hooks lead to ApplyState, which works the state out anew, records it in m_AppliedState
 * and sets a tint or a sprite. LateUpdate compares against that record to catch changes that come
 * without a call. Deserialize has to run before Awake, which looks up the target path it read.
 */
#include "engine/ui/selectable.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_json.h"

namespace engine {

void Selectable::SetInteractable(bool v) {
  if (m_Interactable == v) return;
  m_Interactable = v;
  // Drops the press, so switching the flag back on does not bring up Pressed again. The hover
  // stays, and the widget returns as Highlighted if the pointer has not left.
  if (!v) m_Pressed = false;
  ApplyState();
}

bool Selectable::IsInteractable() const {
  return m_Interactable && GetGameObject() && ComputeGroupState(*GetGameObject()).interactable;
}

// The order of the tests is the priority: a widget both hovered and pressed is Pressed, and
// Disabled beats both.
Selectable::State Selectable::CurrentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (m_Pressed) return State::Pressed;
  if (m_Hovered) return State::Highlighted;
  return State::Normal;
}

namespace {
// The graphic if it still lives on an object of `root`'s subtree (found by pointer, never dereferenced first).
Graphic* LiveGraphicIn(const GameObject* root, const Graphic* g) {
  if (!root) return nullptr;
  for (auto& c : root->Components())
    if (c.get() == g) return c->IsDestroyed() ? nullptr : const_cast<Graphic*>(g);
  for (const GameObject* child : root->Children())
    if (Graphic* found = LiveGraphicIn(child, g)) return found;
  return nullptr;
}
}  // namespace

Graphic* Selectable::TargetGraphic() const {
  // The stored pointer is not owned, so each call looks for it again in this object's subtree. If
  // it is gone from there or destroyed, the Graphic on this object stands in.
  if (m_TargetGraphic)
    if (Graphic* g = LiveGraphicIn(GetGameObject(), m_TargetGraphic)) return g;
  return GetGameObject() ? GetGameObject()->GetComponent<Graphic>() : nullptr;
}

void Selectable::ApplyState() {
  State st = CurrentState();
  m_AppliedState = st;
  Graphic* g = TargetGraphic();
  if (!g) return;
  switch (m_Transition) {
    case Transition::None: g->SetStateTint(Vector4(1.0f)); break;
    case Transition::ColorTint: {
      const Vector4* c = &m_Colors.normalColor;
      if (st == State::Highlighted) c = &m_Colors.highlightedColor;
      else if (st == State::Pressed) c = &m_Colors.pressedColor;
      else if (st == State::Disabled) c = &m_Colors.disabledColor;
      // The multiplier scales alpha too, and the clamp keeps each channel in 0..1: with a
      // multiplier of 1.5, the default disabled colour goes from 0.78 to 1.17, cut to 1, and its
      // alpha from 0.5 to 0.75.
      g->SetStateTint(glm::clamp(*c * m_Colors.colorMultiplier, Vector4(0.0f), Vector4(1.0f)));
      break;
    }
    case Transition::SpriteSwap: {
      // Resets the tint, which would otherwise stay from an earlier ColorTint and colour the
      // swapped sprite.
      g->SetStateTint(Vector4(1.0f));
      if (auto* image = dynamic_cast<Image*>(g)) {
        const std::string* s = nullptr;
        if (st == State::Highlighted) s = &m_Sprites.highlightedSprite;
        else if (st == State::Pressed) s = &m_Sprites.pressedSprite;
        else if (st == State::Disabled) s = &m_Sprites.disabledSprite;
        image->SetOverrideSprite(s ? *s : std::string());
      }
      break;
    }
  }
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  m_Pressed = true;
  ApplyState();
}

void Selectable::OnPointerUp(PointerEventData&) {
  // Cleared without asking IsInteractable, so a press that began before a canvas group switched
  // the widget off does not stick.
  m_Pressed = false;
  ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  m_Hovered = true;
  ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  m_Hovered = false;
  ApplyState();
}

void Selectable::Awake() {
  if (!m_TargetPath.empty()) {
    GameObject* g = GetGameObject()->FindChild(m_TargetPath);
    if (!g) g = FindRelative(GetGameObject(), m_TargetPath);
    if (g) m_TargetGraphic = g->GetComponent<Graphic>();
    if (!m_TargetGraphic) Log::Warning("Target graphic '{0}' of '{1}' not found.", m_TargetPath, Name());
  }
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
  m_Pressed = false;
  m_Hovered = false;
  ApplyState();
}

// Canvas groups above may change interactability at any time; keep the look in step.
void Selectable::LateUpdate() {
  // Only the state is compared: new colours or sprites set while the state stays the same show at
  // the next ApplyState.
  if (CurrentState() != m_AppliedState) ApplyState();
}

void Selectable::Deserialize(const nlohmann::json& j) {
  m_Interactable = json::Bool(j, "interactable", m_Interactable);
  // A missing key keeps the current transition, while an unknown name falls back to ColorTint.
  if (j.contains("transition") && j["transition"].is_string())
    m_Transition = uijson::ParseEnum<Transition>(j["transition"].get<std::string>(),
                                                 {{"None", Transition::None},
                                                  {"ColorTint", Transition::ColorTint},
                                                  {"SpriteSwap", Transition::SpriteSwap}},
                                                 Transition::ColorTint, "selectable transition");
  if (j.contains("colors") && j["colors"].is_object()) {
    const auto& c = j["colors"];
    m_Colors.normalColor = json::Color(c, "normal", m_Colors.normalColor);
    m_Colors.highlightedColor = json::Color(c, "highlighted", m_Colors.highlightedColor);
    m_Colors.pressedColor = json::Color(c, "pressed", m_Colors.pressedColor);
    m_Colors.disabledColor = json::Color(c, "disabled", m_Colors.disabledColor);
    m_Colors.colorMultiplier = json::Float(c, "multiplier", m_Colors.colorMultiplier);
  }
  if (j.contains("sprites") && j["sprites"].is_object()) {
    const auto& s = j["sprites"];
    m_Sprites.highlightedSprite = json::String(s, "highlighted", m_Sprites.highlightedSprite);
    m_Sprites.pressedSprite = json::String(s, "pressed", m_Sprites.pressedSprite);
    m_Sprites.disabledSprite = json::String(s, "disabled", m_Sprites.disabledSprite);
  }
  m_TargetPath = json::String(j, "targetGraphic", m_TargetPath);
}

}  // namespace engine
