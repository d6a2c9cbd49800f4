/*
 * Keeps the root object's active state and layer in step with the form's life, and answers queries
 * from its UIForm record, with neutral values while there is none. Showing and hiding go through
 * SetVisible, which acts only while m_Available is set. OnOpen therefore sets that flag before
 * showing the root.
 */
#include "framework/ui/ui_form_logic.h"

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/ui/ui_form.h"

namespace framework {

namespace {
// Returned by reference when there is no record, so it must outlive the call.
const std::string kEmpty;

void SetLayerRecursively(engine::GameObject* g, int layer) {
  g->SetLayer(layer);
  for (auto* c : g->Children()) SetLayerRecursively(c, layer);
}
}  // namespace

int UIFormLogic::SerialId() const { return m_UIForm ? m_UIForm->SerialId() : 0; }
const std::string& UIFormLogic::UIFormAssetName() const { return m_UIForm ? m_UIForm->UIFormAssetName() : kEmpty; }
UIGroup* UIFormLogic::GetUIGroup() const { return m_UIForm ? m_UIForm->GetUIGroup() : nullptr; }
int UIFormLogic::DepthInUIGroup() const { return m_UIForm ? m_UIForm->DepthInUIGroup() : 0; }
const nlohmann::json* UIFormLogic::Layout() const { return m_UIForm ? m_UIForm->Layout() : nullptr; }

void UIFormLogic::SetVisible(bool visible) {
  if (!m_Available) {
    engine::Log::Warning("UI form '{0}' is not available.", Name());
    return;
  }
  m_Visible = visible;
  GetGameObject()->SetActive(visible);
}

void UIFormLogic::OnInit(const std::any&) { m_OriginalLayer = GetGameObject()->Layer(); }

void UIFormLogic::OnOpen(const std::any&) {
  m_Available = true;
  SetVisible(true);
}

void UIFormLogic::OnClose(bool, const std::any&) {
  SetLayerRecursively(GetGameObject(), m_OriginalLayer);
  // Must run before m_Available is cleared, or SetVisible would only warn and leave the root
  // active.
  SetVisible(false);
  m_Available = false;
}

void UIFormLogic::OnPause() { SetVisible(false); }
void UIFormLogic::OnResume() { SetVisible(true); }

}  // namespace framework
