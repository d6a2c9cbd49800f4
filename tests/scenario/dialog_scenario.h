#pragma once
// The dialogs' scenario fixture: the real game on the ready screen, with helpers to open a form by id,
// wait for it, prepare saved values and reward videos, and read widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "game/native/sdk_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"
#include "tests/scenario/harness.h"

namespace Quellar::testing {

class DialogScenario : public ::testing::Test {
 protected:
  using S = Constant::Setting;

  void SetUp() override {
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(s.RunUntil([&] { return Ready() && Ready()->CanStart(); }, 40.0)) << "stuck in "
                                                                                  << s.CurrentProcedureName();
  }

  ProcedureReady* Ready() const {
    auto* p = GameEntry::Procedure();
    return p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
  }

  /// Opens a form by id and runs frames until it is open; null when it did not open in time.
  template <typename T>
  T* Open(int formId, std::any userData = {}) {
    UIExtension::OpenUIForm(GameEntry::UI(), formId, std::move(userData));
    T* form = nullptr;
    s.RunUntil([&] { return (form = Find<T>(formId)) != nullptr; }, 5.0);
    s.Frames(2);
    return Find<T>(formId);
  }
  template <typename T>
  T* Find(int formId) const {
    return dynamic_cast<T*>(UIExtension::GetUIForm(GameEntry::UI(), formId));
  }
  bool IsOpen(int formId) const { return UIExtension::GetUIForm(GameEntry::UI(), formId) != nullptr; }

  framework::SettingComponent& Settings() const { return *GameEntry::Setting(); }
  framework::DataNodeComponent& Nodes() const { return *GameEntry::DataNode(); }
  void SetInt(const std::string& key, int value) {
    Settings().SetInt(key, value);
    Settings().Save();
  }

  /// Reward videos are offered from now on (past the first five runs, the native side says ready).
  void VideosReady(bool ready = true) {
    Nodes().SetInt(S::GameTimes, 10);
    s.Native().SetAdStateReply(std::string(ready ? "1" : "0"));
    GameEntry::SDK()->GetADStatus(ADType::RewardVideo);
    s.Frames(3);
  }

  /// A 3D model in a fading form, watched frame by frame while the form is less than half opaque.
  struct FaintWatch {
    bool done = false;  ///< `until` came true in time
    int faintFrames = 0;
    float largest = 0.0f;  ///< the model's largest scale in those frames
  };
  /// Runs frames until `until` (at most `seconds`), watching `model`'s scale while `group` is faint.
  FaintWatch WatchWhileFaint(const engine::CanvasGroup& group, const engine::GameObject& model,
                             const std::function<bool()>& until, double seconds = 2.0) {
    FaintWatch w;
    w.done = s.RunUntil([&] {
      if (until()) return true;
      if (group.Alpha() < 0.5f) {
        ++w.faintFrames;
        w.largest = std::max(w.largest, model.GetTransform().LocalScale().x);
      }
      return false;
    }, seconds);
    return w;
  }

  /// Presses a widget's button as a player would.
  /// A widget of the form's table, or any object of its layout by name (confirm buttons).
  static engine::GameObject* Widget(const UGuiForm& form, const std::string& name) {
    engine::GameObject* o = form.gameObjects().Find(name);
    return o ? o : form.GetGameObject()->FindDescendant(name);
  }
  static void Press(UGuiForm& form, const std::string& widget) {
    engine::GameObject* o = Widget(form, widget);
    ASSERT_NE(o, nullptr) << widget;
    auto* b = o->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << widget;
    b->Press();
  }
  static std::string TextOf(const UGuiForm& form, const std::string& widget) {
    auto* t = form.GetObj(widget)->GetComponent<engine::Text>();
    return t ? t->GetText() : std::string("<no text>");
  }
  static bool Shown(const UGuiForm& form, const std::string& widget) { return form.GetObj(widget)->ActiveSelf(); }
  static bool Clickable(const UGuiForm& form, const std::string& widget) {
    auto* b = form.GetObj(widget)->GetComponent<engine::Button>();
    return b && b->Interactable();
  }

  /// Number of "onEvent" calls whose text contains `code` (and `value`, when given).
  int Events(int code, const std::string& value = {}) {
    int n = 0;
    for (const auto& t : s.Native().EventTexts())
      if (t.find(std::to_string(code)) != std::string::npos &&
          (value.empty() || t.find("\"" + value + "\"") != std::string::npos))
        ++n;
    return n;
  }

  Scenario s;
};

}  // namespace Quellar::testing
