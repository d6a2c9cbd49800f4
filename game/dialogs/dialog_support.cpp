/*
 * Gives the dialogs one way to reach the main form, turn argument words into localized text, play
 * a form state and put a car model under a holder. ArgText gets its dictionary key from ArgKeyOf
 * and falls back to the word itself. LoadCarModel works in two stages: it hands two callbacks to
 * the resource component, and the success one later looks up the holder, reuses or builds the
 * model and places it through PlaceCarModel. Nothing is kept here between calls, so whatever a
 * late callback needs is captured by value.
 */
#include "game/dialogs/dialog_support.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/object_loader.h"
#include "framework/localization/localization_component.h"
#include "framework/resource/resource_component.h"
#include "game/data/asset_utility.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar::DialogSupport {

using engine::Log;

MenuForm* MainForm() {
  return dynamic_cast<MenuForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm));
}

namespace {
// Words with their own entry name (the entry's value may hold the number as {0}).
std::string ArgKeyOf(const std::string& word, std::string& number) {
  if (word == "2nd DAY UNLOCK") return "Arg.DayUnlock2";
  if (word == "4th DAY UNLOCK") return "Arg.DayUnlock4";
  if (word == "5th DAY UNLOCK") return "Arg.DayUnlock5";
  const std::string suffix = "M UNLOCK";
  // The size test is strict, so a bare "M UNLOCK" has no number and takes the plain entry below.
  // "3000M UNLOCK" leaves number at "3000" and gives "Arg.MUnlock", so one entry serves every
  // distance.
  if (word.size() > suffix.size() && word.compare(word.size() - suffix.size(), suffix.size(), suffix) == 0) {
    number = word.substr(0, word.size() - suffix.size());
    return "Arg.MUnlock";
  }
  return "Arg." + word;
}
}  // namespace

std::string ArgText(const std::string& word) {
  auto* localization = GameEntry::Localization();
  std::string number;
  std::string key = ArgKeyOf(word, number);
  // Without a localization component or an entry the full word comes back, number included.
  if (!localization || !localization->HasRawString(key)) return word;
  return number.empty() ? localization->GetString(key) : localization->GetString(key, number);
}

void PlayFormState(UGuiForm& form, const std::string& stateName) {
  engine::GameObject* root = form.GetGameObject();
  auto* animator = root ? root->GetComponent<engine::Animator>() : nullptr;
  if (!animator) {
    Log::Warning("Form '{0}' has no animator for '{1}'.", root ? root->Name() : std::string("?"), stateName);
    return;
  }
  animator->Play(stateName, 0, 0.0f);
}

std::string CarModelName(int page, int position) {
  return "Color" + std::to_string(page) + "_" + std::to_string(position);
}

void PlaceCarModel(engine::GameObject* model, engine::GameObject* holder, const std::string& modelName) {
  model->SetName(modelName);
  model->SetParent(holder, false);
  engine::Transform& t = model->GetTransform();
  t.SetLocalPosition(engine::Vector3(0.0f));
  t.SetLocalEulerAngles(engine::Vector3(90.0f, 0.0f, 0.0f));
  t.SetLocalScale(engine::Vector3(1.0f));
}

void LoadCarModel(const std::string& modelName, engine::WeakHandle<const engine::Component> alive, ModelHolder holder, ModelPlaced placed) {
  auto* resource = GameEntry::Resource();
  if (!resource) {
    Log::Error("There is no resource component to load the car model '{0}' with.", modelName);
    return;
  }
  framework::LoadAssetCallbacks callbacks;
  callbacks.success = [modelName, alive, holder, placed](const std::string& assetName, const framework::AssetPtr& asset,
                                                         float, const std::any&) {
    // This must come before holder() runs, because the holder and placed callbacks may use the
    // form that asked.
    if (!alive) return;
    engine::GameObject* parent = holder ? holder() : nullptr;
    engine::World* world = engine::World::Current();
    if (!parent || !world) return;
    // The name is the key for spotting duplicates, which is why PlaceCarModel sets it on each new
    // instance. The search happens on arrival rather than at the request, so the second of two
    // crossed loads finds the first one's model.
    engine::GameObject* model = parent->FindChild(modelName);
    if (!model) {
      if (!asset || asset->Json().is_null()) {
        Log::Error("The car model '{0}' is not an object template.", assetName);
        return;
      }
      engine::ObjectTemplate tmpl(asset->Json(), asset->FullPath());
      model = engine::ObjectLoader::Instantiate(*world, tmpl, parent);
      if (!model) {
        Log::Error("The car model '{0}' could not be made.", assetName);
        return;
      }
      PlaceCarModel(model, parent, modelName);
    }
    // Also runs for a model that was already there, which keeps its current transform.
    if (placed) placed(model);
  };
  callbacks.failure = [](const std::string&, framework::LoadResourceStatus, const std::string& errorMessage,
                         const std::any&) { Log::Error(errorMessage); };
  resource->LoadAsset(AssetUtility::GetEntityAsset("Color/" + modelName), Constant::AssetPriority::UIFormAsset,
                      std::move(callbacks));
}

}  // namespace Quellar::DialogSupport
