#include "game/shell/loading_screen.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/procedure/procedure_component.h"
#include "game/native/sdk_component.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"

namespace Quellar {

void LoadingScreen::Awake() {
  // The log is where every load failure is reported; the lines may come from any frame phase, so
  // they are shown at the next Update.
  m_Sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
    bool loadProblem = level == engine::LogLevel::Error ||
                       (level == engine::LogLevel::Warning && line.rfind("Can not load", 0) == 0);
    if (loadProblem && m_Problem.empty() && m_Pending.empty()) m_Pending = line;
  });
}

void LoadingScreen::OnDestroy() {
  if (m_Sink) engine::Log::RemoveSink(m_Sink);
  m_Sink = 0;
}

void LoadingScreen::Update() {
  if (!m_Pending.empty()) {
    ShowProblem(m_Pending);
    m_Pending.clear();
  }
  auto* procedure = GameEntry::Procedure();
  if (procedure && procedure->IsCurrent<ProcedureReady>()) {
    if (m_Sink) engine::Log::RemoveSink(m_Sink);
    m_Sink = 0;
    GetGameObject()->SetActive(false);
  }
}

void LoadingScreen::ShowProblem(const std::string& message) {
  m_Problem = message;
  // Loading has stopped: the native launch logo would otherwise cover this message.
  if (auto* sdk = GameEntry::SDK()) sdk->HideLogo();
  engine::GameObject* label = GetGameObject()->FindDescendant("LoadingText");
  if (!label) return;
  if (auto* text = label->GetComponent<engine::Text>()) {
    text->SetText("The game could not finish loading.\n" + message);
    text->SetColor({1.0f, 0.45f, 0.4f, 1.0f});
    // The whole message, cause included, in the room below the bar (the box keeps its top edge).
    text->SetFontSize(24);
    if (auto* rect = label->GetComponent<engine::RectTransform>()) {
      const engine::Vector2 size = rect->SizeDelta(), at = rect->AnchoredPosition();
      const float height = 360.0f;
      rect->SetSizeDelta({std::max(size.x, 680.0f), height});
      rect->SetAnchoredPosition({at.x, at.y + size.y * 0.5f - height * 0.5f});
    }
  }
}

}  // namespace Quellar
