/*
 * Requests a batch of scenes, counts the success events and hands over to ProcedureReady once the
 * count reaches the number requested. OnEnter subscribes and then starts the loads, the event
 * handlers advance the count and the loading bar, and OnUpdate checks each frame whether the batch
 * is done. The two sides share loadNum and m_IsChangeSceneComplete, where a loadNum of zero means
 * that no batch is under way. A failed scene is not counted, so the procedure then stays where it
 * is.
 */
#include "framework/procedure/procedure_registry.h"
#include "game/data/data_table_extension.h"
#include "game/shell/procedures/procedure_change_scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/window_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/ui/image.h"
#include "framework/base/base_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/scene/scene_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "game/data/asset_utility.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"
#include "game/data/sound_extension.h"
#include "game/native/sdk_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"

namespace Quellar {

using engine::Log;

// The division drops the remainder: with a map size of 10, an Exp of 1700 gives 3 segments and 499
// gives none. Negative input ends at 0, so the loading loop simply does not run.
int ProcedureChangeScene::SegmentCount(int loopMapSize, int nextLevelExp) {
  return std::max(0, std::min(loopMapSize, nextLevelExp / 500));
}

void ProcedureChangeScene::OnEnter(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnEnter(procedureOwner);
  // The counts belong to one entry. Left over from an earlier one, they could end the wait before
  // the new scenes are loaded, and old names in m_FinishedScenes would suppress progress reports.
  m_IsChangeSceneComplete = 0;
  m_FinishedScenes.clear();
  loadNum = 0;
  auto* ev = GameEntry::Event();
  // Subscribed ahead of the first LoadScene call, so that no result can arrive unheard.
  ev->Subscribe(framework::LoadSceneSuccessEventArgs::EventId, this, &ProcedureChangeScene::OnLoadSceneSuccess);
  ev->Subscribe(framework::LoadSceneUpdateEventArgs::EventId, this, &ProcedureChangeScene::OnLoadSceneUpdate);
  ev->Subscribe(framework::LoadSceneFailureEventArgs::EventId, this, &ProcedureChangeScene::OnLoadSceneFailure);

  GameEntry::Sound()->StopAllLoadingSounds();
  GameEntry::Sound()->StopAllLoadedSounds();
  GameEntry::Base()->ResetNormalGameSpeed();

  // ProcedureLaunch puts the first value under this key.
  int sceneId = procedureOwner.GetData<int>(Constant::ProcedureData::NextSceneId);
  const DRScene* row = DataTableExtension::FindRow<DRScene>(sceneId);
  if (!row) {
    // Returning here leaves loadNum at 0, so OnUpdate keeps waiting. LoadingScreen picks out
    // warnings that begin with "Can not load"; with another wording the player would see no reason
    // for the halt.
    Log::Warning("Can not load scene '{0}' from data table.", sceneId);
    return;
  }

  auto* sceneService = GameEntry::Scene();
  sceneService->LoadScene(AssetUtility::GetSceneAsset("Ground"), Constant::AssetPriority::SceneAsset);
  // The segment number travels along as user data, 0 here and k in the loop below; the plain
  // "Ground" scene carries none.
  sceneService->LoadScene(AssetUtility::GetSceneAsset("Ground0"), 0, std::any(0));
  int level = GameEntry::Setting()->GetInt(Constant::Setting::GameLevel, Constant::Setting::GameLevelDefault);
  const DRLevel* next = DataTableExtension::FindRow<DRLevel>(level + 1);
  // Not fatal: the Exp then counts as 0, which gives no extra segments, and the wording does not
  // match what LoadingScreen looks for.
  if (!next) Log::Warning("Can not find level '{0}' in the Level table; no ground segment is loaded.", level + 1);
  int n = SegmentCount(GameEntry::Config()->LoopMapSize(), next ? next->Exp() : 0);
  for (int k = 1; k <= n; ++k)
    sceneService->LoadScene(AssetUtility::GetSceneAsset("Ground" + std::to_string(k)), 0, std::any(k));
  sceneService->LoadScene(AssetUtility::GetSceneAsset(row->AssetName()), Constant::AssetPriority::SceneAsset);
  // The three are Ground, Ground0 and the scene from the table row, so two segments make 5.
  // Another LoadScene call above must raise this number, or the wait ends one scene early.
  loadNum = n + 3;
  m_BackgroundMusicId = row->BackgroundMusicId();
  GameEntry::SDK()->HideLogo();
}

void ProcedureChangeScene::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  framework::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  // The zero test is needed because 0 < 0 is false: without it, an entry that requested nothing
  // would go straight on to the ready screen.
  if (loadNum == 0 || m_IsChangeSceneComplete < loadNum) return;
  engine::World* world = engine::World::Current();
  // The loading screen stays until the window's renderer has warmed its draw states, so that the
  // first run does not stall on them.
  if (auto* window = world->GetSystem<engine::WindowBackend>(); window && !window->Renderer().WarmedUp()) return;
  // May be missing, for example when an earlier pass has already destroyed it.
  if (engine::GameObject* logo = world->Find("Logo")) {
    logo->SetActive(false);
    world->Destroy(logo);
  }
  // An id of zero or below plays nothing.
  if (m_BackgroundMusicId > 0) SoundExtension::PlayMusic(GameEntry::Sound(), m_BackgroundMusicId, {});
  ChangeState<ProcedureReady>(procedureOwner);
}

void ProcedureChangeScene::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  auto* ev = GameEntry::Event();
  // Drops the three subscriptions made in OnEnter, so that scene events no longer reach this
  // procedure once it is left.
  ev->UnsubscribeAll(this);
  framework::ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureChangeScene::OnLoadSceneSuccess(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::LoadSceneSuccessEventArgs&>(e);
  Log::Info("Load scene '{0}' OK.", ne.SceneAssetName());
  // Counted before the loadNum test, so a success that arrives before the batch size is set still
  // counts; only its progress report is skipped, which also avoids dividing by zero.
  m_IsChangeSceneComplete += 1;
  m_FinishedScenes.insert(ne.SceneAssetName());
  if (loadNum <= 0) return;
  // Single precision, truncated: 1 of 3 loads reports 33.
  float percent = static_cast<float>(m_IsChangeSceneComplete) * (1.0f / static_cast<float>(loadNum)) * 100.0f;
  GameEntry::SDK()->OnEvent(AnalyticsEvent::LoadProgress, std::to_string(static_cast<int>(percent)));
  ShowProgress(static_cast<float>(m_IsChangeSceneComplete) / static_cast<float>(loadNum));
}

void ProcedureChangeScene::OnLoadSceneUpdate(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::LoadSceneUpdateEventArgs&>(e);
  // A late progress report of a scene already counted would move the bar back.
  if (loadNum <= 0 || m_FinishedScenes.count(ne.SceneAssetName())) return;
  // Each scene owns an equal share of the bar. With 4 scenes, one finished and the next half
  // loaded, the bar stands at 0.25 + 0.125 = 0.375.
  float step = 1.0f / static_cast<float>(loadNum);
  ShowProgress(step * static_cast<float>(m_IsChangeSceneComplete) + step * ne.Progress());
}

void ProcedureChangeScene::OnLoadSceneFailure(engine::Component*, const framework::GameEventArgs& e) {
  // The failed scene is never counted, so the start-up stops here; the loading screen shows this line.
  const auto& ne = static_cast<const framework::LoadSceneFailureEventArgs&>(e);
  Log::Error("Can not load scene '{0}' with error message '{1}'.", ne.SceneAssetName(), ne.ErrorMessage());
}

// Both objects are looked up by name on each call, and one that is absent is passed over.
void ProcedureChangeScene::ShowProgress(float p) {
  engine::World* world = engine::World::Current();
  if (engine::GameObject* bar = world->Find("Loading2"))
    if (auto* image = bar->GetComponent<engine::Image>()) image->SetFillAmount(p);
  if (engine::GameObject* car = world->Find("CarImg")) {
    auto pos = car->GetTransform().LocalPosition();
    // Maps 0 to -265, 0.5 to 0 and 1 to 265, so the car keeps pace with the bar; y and z stay as
    // they were.
    pos.x = p * 530.0f - 265.0f;
    car->GetTransform().SetLocalPosition(pos);
  }
}

}  // namespace Quellar
