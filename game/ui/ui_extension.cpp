/*
 * Turns numeric form ids into calls on the UI component, and animates UI values over several
 * frames. The id selects a DRUIForm row, the row's asset name is turned into the asset string, and
 * that string is what the UI component opens or searches for. The three routines share one
 * pattern: read the start value, step by FrameTime until the duration is used up, then write the
 * exact target.
 */
#include "game/ui/ui_extension.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "framework/datatable/data_table_component.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_group.h"
#include "game/data/asset_utility.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
#include "game/shell/game_entry.h"
#include "game/ui/slider.h"
#include "game/ui/ugui_form.h"

namespace Quellar {

namespace {
const DRUIForm* FormRow(int uiFormId) { return DataTableExtension::FindRow<DRUIForm>(uiFormId); }

// Shared lookup of HasUIForm and GetUIForm. An empty group name searches the whole UI component,
// otherwise only the named group; an unknown id, a null component or an unknown group gives null.
framework::UIForm* FindForm(framework::UIComponent* ui, int uiFormId, const std::string& uiGroupName) {
  const DRUIForm* row = FormRow(uiFormId);
  if (!row || !ui) return nullptr;
  std::string asset = AssetUtility::GetUIFormAsset(row->AssetName());
  if (uiGroupName.empty()) return ui->GetUIForm(asset);
  framework::UIGroup* group = ui->GetUIGroup(uiGroupName);
  return group ? group->GetUIForm(asset) : nullptr;
}
}  // namespace

std::optional<int> UIExtension::OpenUIForm(framework::UIComponent* uiComponent, int uiFormId, std::any userData) {
  const DRUIForm* row = FormRow(uiFormId);
  if (!row) {
    engine::Log::Warning("Can not load UI form '{0}' from data table.", uiFormId);
    return std::nullopt;
  }
  std::string asset = AssetUtility::GetUIFormAsset(row->AssetName());
  if (!row->AllowMultiInstance()) {
    // Loading counts as well as open, so a second request made while the first is still loading is
    // refused too. Unlike a missing row, this refusal logs nothing.
    if (uiComponent->IsLoadingUIForm(asset) || uiComponent->HasUIForm(asset)) return std::nullopt;
  }
  return uiComponent->OpenUIForm(asset, row->UIGroupName(), Constant::AssetPriority::UIFormAsset,
                                 row->PauseCoveredUIForm(), std::move(userData));
}

bool UIExtension::HasUIForm(framework::UIComponent* uiComponent, int uiFormId, const std::string& uiGroupName) {
  return FindForm(uiComponent, uiFormId, uiGroupName) != nullptr;
}

UGuiForm* UIExtension::GetUIForm(framework::UIComponent* uiComponent, int uiFormId, const std::string& uiGroupName) {
  framework::UIForm* form = FindForm(uiComponent, uiFormId, uiGroupName);
  // The cast gives null when the form's logic is not a UGuiForm, so null here does not prove that
  // the form is closed; HasUIForm tells that.
  return form ? dynamic_cast<UGuiForm*>(form->Logic()) : nullptr;
}

void UIExtension::CloseUIForm(framework::UIComponent* uiComponent, UGuiForm* uiForm) {
  if (uiComponent && uiForm) uiComponent->CloseUIForm(uiForm);
}

// ---------------------------------------------------------------- per-frame routines

namespace {
float FrameTime() {
  engine::World* world = engine::World::Current();
  // With no current world the step is 0, so a running routine makes no progress.
  return world ? world->GetTime().deltaTime : 0.0f;
}
}  // namespace

engine::Routine UIExtension::FadeToAlpha(engine::CanvasGroup* canvasGroup, float alpha, float duration) {
  if (!canvasGroup) co_return;
  float elapsed = 0.0f;
  const float start = canvasGroup->Alpha();
  while (elapsed < duration) {
    elapsed += FrameTime();
    // The inner clamp stops a long last frame from overshooting. Fading from 0.2 to 1 over 0.5 s,
    // an elapsed 0.25 s gives 0.2 + 0.8 * 0.5 = 0.6.
    canvasGroup->SetAlpha(std::clamp(start + (alpha - start) * std::clamp(elapsed / duration, 0.0f, 1.0f), 0.0f, 1.0f));
    co_await engine::WaitForEndOfFrame{};
  }
  canvasGroup->SetAlpha(alpha);
}

engine::Routine UIExtension::SclaeTo(engine::CanvasGroup* canvasGroup, float value, float duration) {
  if (!canvasGroup || !canvasGroup->GetGameObject()) co_return;
  engine::Transform& t = canvasGroup->GetTransform();
  float elapsed = 0.0f;
  // Only x is read, and the first step writes it to the three axes: a scale of (2, 1, 1) going to
  // 1 is (1.5, 1.5, 1.5) half way.
  const float start = t.LocalScale().x;
  while (elapsed < duration) {
    elapsed += FrameTime();
    float s = start + (value - start) * std::clamp(elapsed / duration, 0.0f, 1.0f);
    t.SetLocalScale({s, s, s});
    co_await engine::WaitForEndOfFrame{};
  }
  t.SetLocalScale({value, value, value});
}

engine::Routine UIExtension::SmoothValue(Slider* slider, float value, float duration) {
  if (!slider) co_return;
  float elapsed = 0.0f;
  const float start = slider->Value();
  while (elapsed < duration) {
    elapsed += FrameTime();
    slider->SetValue(start + (value - start) * std::clamp(elapsed / duration, 0.0f, 1.0f));
    co_await engine::WaitForEndOfFrame{};
  }
  // Reached at once when duration is 0 or less, because the loop, and so its division by duration,
  // is skipped.
  slider->SetValue(value);
}

}  // namespace Quellar
