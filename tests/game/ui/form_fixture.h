#pragma once
// A headless world with the event pool, resources, localization and the UI manager (groups with the
// game's group helper), GameEntry looking them up, and a scratch content folder for test layouts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui_module.h"
#include "framework/localization/localization_component.h"
#include "framework/ui/ui_component.h"
#include "game/shell/game_entry.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ugui_group_helper.h"
#include "tests/framework/resource/content_fixture.h"
#include "game/game_kinds.h"

namespace ui_test {

/// A plain form of the game's base, counting what the tests look at.
class TestGuiForm : public Quellar::UGuiForm {
 public:
  bool ReceiveMessage(const std::string& method, const std::string& argument) override {
    if (method == "Ping") {
      ++pings;
      return true;
    }
    return UGuiForm::ReceiveMessage(method, argument);
  }
  int pings = 0;
};

inline std::string FormAsset(const std::string& name) { return "Assets/GameMain/UI/UIForms/" + name + ".object"; }

class FormFixture : public quellar_test::ContentFixture {
 protected:
  void SetUp() override {
    Quellar::RegisterGameKinds();
    ContentFixture::SetUp();
    engine::InstallUIModule(*world);
    Quellar::GameEntry::ResetForNewWorld();
    localization = root->AddComponent<framework::LocalizationComponent>();
    ui = root->AddComponent<framework::UIComponent>();
    ui->SetUIGroupHelperFactory([] { return std::make_unique<Quellar::UGuiGroupHelper>(); });
    ui->AddUIGroup("Default", 0);
    ui->AddUIGroup("Deep", 2);
    root->AddComponent<Quellar::GameEntry>();
    Frames(1);  // GameEntry looks the services up on its first frame
  }
  void TearDown() override {
    Quellar::GameEntry::ResetForNewWorld();
    ContentFixture::TearDown();
  }

  /// Opens a layout into a group and runs the frames it takes to show.
  TestGuiForm* Open(const std::string& name, const std::string& group = "Default") {
    int id = ui->OpenUIForm(FormAsset(name), group);
    Frames(3);
    framework::UIForm* form = ui->GetUIForm(id);
    return form ? dynamic_cast<TestGuiForm*>(form->Logic()) : nullptr;
  }
  bool Logged(const std::string& part) const { return Warned(part); }

  framework::LocalizationComponent* localization = nullptr;
  framework::UIComponent* ui = nullptr;
};

}  // namespace ui_test
