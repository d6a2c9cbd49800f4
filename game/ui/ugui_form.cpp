/*
 * Sets up a form's root object, resolves its named widgets and carries out the operations that
 * screens request by widget name. OnInit prepares the canvas and texts and fills the widget table
 * from the layout, so the name-based operations work only after it. Most of them go through GetObj
 * and throw for an unknown name, while sprite loading looks the widget up again when the asset
 * arrives. Closing and delayed actions run as routines on the form, and starting a close cancels
 * the ones already running.
 */
#include "game/ui/ugui_form.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/exceptions.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/localization/localization_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/asset_utility.h"
#include "game/data/sound_extension.h"
#include "game/shell/game_entry.h"
#include "game/ui/ui_extension.h"
#include "game/ui/ui_parse.h"

namespace Quellar {

using engine::Log;

// ---------------------------------------------------------------- widget table

engine::GameObject* MyDictionary::operator[](const std::string& name) const {
  auto it = m_Map.find(name);
  // A destroyed widget counts as missing although its entry stays in the map, so ContainsKey can
  // be true for a name that throws here.
  if (it == m_Map.end() || !it->second || it->second->IsDestroyed())
    throw engine::KeyNotFoundException("The widget '" + name + "' is not in the form's widget table.");
  return it->second;
}

// Applies the same test as operator[] but returns null, for callers that can do without the
// widget.
engine::GameObject* MyDictionary::Find(const std::string& name) const {
  auto it = m_Map.find(name);
  return it == m_Map.end() || !it->second || it->second->IsDestroyed() ? nullptr : it->second;
}

bool MyDictionary::Add(const std::string& name, engine::GameObject* object) {
  return m_Map.emplace(name, object).second;
}

namespace {

// A widget named `name` at or below `root`, the root itself included, inactive ones too.
engine::GameObject* FindWidget(engine::GameObject* root, const std::string& nameOrPath) {
  if (!root || nameOrPath.empty()) return nullptr;
  // A slash makes the text a path resolved from the root; a plain name is compared with the root
  // itself and then searched for among its descendants.
  if (nameOrPath.find('/') != std::string::npos) return root->FindChild(nameOrPath);
  if (root->Name() == nameOrPath) return root;
  return root->FindDescendant(nameOrPath);
}

template <typename T>
T* Need(engine::GameObject* object, const char* kind) {
  // The object must not be null. Callers pass the result of GetObj, which throws rather than
  // returning null.
  T* c = object->GetComponent<T>();
  if (!c) throw engine::NullReferenceException("The widget '" + object->Name() + "' has no " + kind + ".");
  return c;
}

bool IsSpriteAsset(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  // Lower-casing makes "Icon.PNG" match "png". The unsigned char parameter matters because
  // std::tolower is undefined for negative char values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "tga" || ext == "bmp";
}

// One failure callback for every form's sprite loads.
void OnChangeSourceImageFailure(const std::string&, framework::LoadResourceStatus, const std::string& errorMessage,
                                const std::any&) {
  Log::Error(errorMessage);
}

// Used in log messages, so it gives "?" for a form without an object instead of failing.
std::string FormName(const UGuiForm& form) {
  return form.GetGameObject() ? form.GetGameObject()->Name() : std::string("?");
}

}  // namespace

void UGuiForm::BuildWidgetTable() {
  // Clearing first makes a rebuild start from nothing. A layout without the list then leaves the
  // table empty with no message, while a list of the wrong type is logged.
  m_GameObjects.Clear();
  const nlohmann::json* layout = Layout();
  if (!layout || !layout->is_object() || !layout->contains("gameObjects")) return;
  const nlohmann::json& list = (*layout)["gameObjects"];
  if (!list.is_array()) {
    Log::Error("The widget table of form '{0}' is not a list.", FormName(*this));
    return;
  }
  for (const auto& entry : list) {
    // "Name", or {"name": "Name", "path": "Child/Path"} when the name alone is ambiguous.
    std::string name, path;
    if (entry.is_string()) {
      name = path = entry.get<std::string>();
    } else if (entry.is_object()) {
      name = engine::json::String(entry, "name");
      // An object entry without a path falls back to its name, which makes it equivalent to a
      // plain string entry.
      path = engine::json::String(entry, "path", name);
    }
    if (name.empty()) {
      Log::Error("Form '{0}' has an unnamed entry in its widget table.", FormName(*this));
      continue;
    }
    // A widget that cannot be found costs only its own entry: it is logged and the loop goes on,
    // and the error surfaces again when GetObj is asked for that name.
    engine::GameObject* object = FindWidget(GetGameObject(), path);
    if (!object) {
      Log::Error("Widget '{0}' of form '{1}' is not in its layout.", name, FormName(*this));
      continue;
    }
    // For a repeated name the first widget stays in the table and the later one is just reported.
    if (!m_GameObjects.Add(name, object))
      Log::Error("Widget '{0}' is listed twice in the widget table of form '{1}'.", name, FormName(*this));
  }
}

// ---------------------------------------------------------------- hooks

int UGuiForm::Depth() const { return m_CachedCanvas ? m_CachedCanvas->SortingOrder() : 0; }

void UGuiForm::OnInit(const std::any& userData) {
  framework::UIFormLogic::OnInit(userData);
  engine::GameObject* root = GetGameObject();

  m_CachedCanvas = root->GetComponent<engine::Canvas>();
  if (!m_CachedCanvas) m_CachedCanvas = root->AddComponent<engine::Canvas>();
  m_CachedCanvas->SetOverrideSorting(true);
  // Recorded before OnDepthChanged shifts the order, since that calculation needs the authored
  // value as its base.
  m_OriginalDepth = m_CachedCanvas->SortingOrder();

  m_CanvasGroup = root->GetComponent<engine::CanvasGroup>();
  if (!m_CanvasGroup) m_CanvasGroup = root->AddComponent<engine::CanvasGroup>();

  auto* rect = root->GetComponent<engine::RectTransform>();
  if (!rect) rect = root->AddComponent<engine::RectTransform>();
  rect->StretchToParent();

  if (!root->GetComponent<engine::GraphicRaycaster>()) root->AddComponent<engine::GraphicRaycaster>();

  // Authored texts are localization keys.
  auto* localization = GameEntry::Localization();
  for (engine::Text* text : root->GetComponentsInChildren<engine::Text>(true)) {
    // The text is replaced by its translation, so the key is gone afterwards. Running this twice
    // on one form would look up the translated text as if it were a key.
    if (localization && !text->GetText().empty()) text->SetText(localization->GetString(text->GetText(), 0));
    // Texts that name their own font keep it. The main font must be set before the form is
    // initialised to reach the others.
    if (text->Font().empty() && !s_MainFontPath.empty()) text->SetFont(s_MainFontPath);
  }

  BuildWidgetTable();
}

void UGuiForm::OnOpen(const std::any& userData) {
  framework::UIFormLogic::OnOpen(userData);
  engine::Transform& t = GetTransform();
  engine::Vector3 p = t.LocalPosition();
  // Only z is reset, on the form and then on its parent; x and y keep their values.
  t.SetLocalPosition({p.x, p.y, 0.0f});
  if (engine::Transform* parent = t.Parent()) {
    engine::Vector3 pp = parent->LocalPosition();
    parent->SetLocalPosition({pp.x, pp.y, 0.0f});
  }
  canClick = true;
}

void UGuiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
  // Read before the loop, because the root canvas is among those being shifted.
  int oldDepth = Depth();
  framework::UIFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
  // The difference between the wanted and the current root order. With an authored order of 5,
  // group depth 2 and form depth 3, the target is 20000 + 300 + 5 = 20305. From 5 the delta is
  // 20300, so a child canvas at 6 moves to 20306 and stays just above the root. Repeating the call
  // gives a delta of 0.
  int delta = uiGroupDepth * 10000 + depthInUIGroup * DepthFactor - oldDepth + m_OriginalDepth;
  for (engine::Canvas* canvas : GetGameObject()->GetComponentsInChildren<engine::Canvas>(true))
    canvas->SetSortingOrder(canvas->SortingOrder() + delta);
}

void UGuiForm::OnDestroy() {
  framework::UIFormLogic::OnDestroy();
}

// Returns true for the names handled here and false for others, so a caller or derived form can
// tell that the message is still open.
bool UGuiForm::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "OpenUIForm") {
    OpenUIForm(ParseIntArgument(argument, method));
    return true;
  }
  if (method == "CloseUIForm") {
    // An empty argument means this form. A name that is not found yields null, which CloseUIForm
    // ignores.
    engine::GameObject* target = argument.empty() ? GetGameObject() : FindWidget(GetGameObject(), argument);
    CloseUIForm(target);
    return true;
  }
  if (method == "PlayUISound") {
    PlayUISound(ParseIntArgument(argument, method));
    return true;
  }
  if (method == "Close") {
    Close(ParseBoolArgument(argument));
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- widget operations

void UGuiForm::UpdataText(const std::string& objName, const std::vector<std::any>& args) {
  engine::GameObject* object = GetObj(objName);
  auto* text = Need<engine::Text>(object, "text");
  // The key comes from the object's tag and name, not from the current text: tag "Menu" and name
  // "Title" give "Menu.Title". Renaming or retagging the widget therefore changes which entry it
  // shows.
  std::string key = object->Tag() + "." + object->Name();
  auto* localization = GameEntry::Localization();
  text->SetText(localization ? localization->GetStringArgs(key, args) : "<NoKey>" + key);
}

engine::Routine UGuiForm::JumpNumber(std::string textObjName, int start, int end, float time) {
  engine::World* world = GetWorld();
  auto frameTime = [world] { return world ? world->GetTime().deltaTime : 0.0f; };
  // Written as a negation so that a NaN duration also takes this branch and shows the end value at
  // once.
  if (!(time > 0.0f)) {
    UpdataText(textObjName, {end});
    co_return;
  }
  // The step is fixed from the first frame's length.
  double raw = static_cast<double>(frameTime()) * (static_cast<double>(end - start) / time);
  // Converting a double outside the int range is undefined, so the value is limited before the
  // cast.
  raw = std::clamp(raw, -2147483647.0, 2147483647.0);
  // The fraction is cut off. From 0 to 10 over 1 s with frames of 0.25 s the raw step is 2.5 and
  // becomes 2, so the display shows 2, 4, 6, 8 and the last line sets 10.
  const int step = static_cast<int>(raw);
  // Wider than int so that repeated steps cannot overflow it; the value is clamped back to the int
  // range for display.
  long long value = start;
  float remaining = time;
  while (remaining > 0.0f) {
    remaining -= frameTime();
    value += step;
    UpdataText(textObjName, {static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX))});
    co_await engine::WaitForEndOfFrame{};
  }
  // Truncated steps or uneven frames can leave the count short of the target or past it, so the
  // exact end value is written last.
  UpdataText(textObjName, {end});
}

void UGuiForm::PlayAnimator(const std::string& objName, const std::string& stateName) {
  engine::GameObject* object = GetObj(objName);
  // Activated before playing. If the widget has no animator, the exception comes after it has
  // already become visible.
  object->SetActive(true);
  Need<engine::Animator>(object, "animator")->Play(stateName, 0, 0.0f);
}

void UGuiForm::PlayParticleSystem(const std::string& objName) {
  Need<engine::ParticleSystem>(GetObj(objName), "particle system")->Play();
}

void UGuiForm::UpdateFillAmount(const std::string& objName, float value) {
  Need<engine::Image>(GetObj(objName), "image")->SetFillAmount(value);
}

void UGuiForm::UpdateColor(const std::string& objName, const engine::Vector4& color) {
  Need<engine::Image>(GetObj(objName), "image")->SetColor(color);
}

void UGuiForm::RestartTweenObj(const std::string& objName) {
  engine::GameObject* object = GetObj(objName);
  // CreateTween runs on the authored animations before the restart, so tweens they make are there
  // for Restart to act on. RewindTweenObj keeps the same order.
  for (auto* authored : object->GetComponents<engine::TweenAnimation>()) authored->CreateTween();
  engine::Tweens::Restart(object, true);
}

void UGuiForm::RewindTweenObj(const std::string& objName) {
  engine::GameObject* object = GetObj(objName);
  for (auto* authored : object->GetComponents<engine::TweenAnimation>()) authored->CreateTween();
  engine::Tweens::Rewind(object, true);
}

void UGuiForm::HideObject(const std::string& objName) { GetObj(objName)->SetActive(false); }
void UGuiForm::ShowObject(const std::string& objName) { GetObj(objName)->SetActive(true); }

void UGuiForm::ChangeSourceImage(const std::string& objName, const std::string& path) {
  auto* resource = GameEntry::Resource();
  if (!resource) {
    Log::Error("There is no resource component to load the sprite '{0}' with.", path);
    return;
  }
  framework::LoadAssetCallbacks callbacks;
  auto alive = engine::Weak(this);
  callbacks.success = [this, alive](const std::string& assetName, const framework::AssetPtr& asset, float,
                                    const std::any& userData) {
    // The load can finish after the form is gone, so this test must come before anything that
    // reads the form's members.
    if (!alive) return;
    // The pointer form of any_cast gives null for another type instead of throwing.
    const auto* name = std::any_cast<std::string>(&userData);
    if (!name) return;
    // The name is resolved on arrival, not when the load starts, so a widget destroyed in the
    // meantime is reported rather than used.
    engine::GameObject* object = m_GameObjects.Find(*name);
    auto* image = object ? object->GetComponent<engine::Image>() : nullptr;
    if (!image) {
      Log::Error("The widget '{0}' has no image for the sprite '{1}'.", *name, assetName);
      return;
    }
    // The image receives the asset's name, not the asset object. A null asset or a name without
    // one of the known image extensions sets an empty sprite name.
    image->SetSprite(asset && IsSpriteAsset(assetName) ? assetName : std::string());
  };
  callbacks.failure = &OnChangeSourceImageFailure;
  // The widget name travels as a copy inside the user data, because the caller's string may no
  // longer exist when the callback runs.
  resource->LoadAsset(AssetUtility::GetUISpriteAsset(path), std::move(callbacks), std::any(objName));
}

// ---------------------------------------------------------------- closing and waits

void UGuiForm::Close(bool ignoreFade) {
  // Must come before StartRoutine, or it would stop the closing routine as well. It also drops
  // pending waits and running number displays, and a second Close during the fade starts the fade
  // over.
  StopAllRoutines();
  if (ignoreFade) UIExtension::CloseUIForm(GameEntry::UI(), this);
  else StartRoutine(CloseCo(FadeTime));
}

engine::Routine UGuiForm::CloseCo(float /*duration*/) {
  if (auto* animator = GetGameObject()->GetComponent<engine::Animator>()) {
    animator->Play("FormOut", 0, 0.0f);
  } else {
    // Still close: a form without its closing clip must not stay on screen.
    Log::Warning("Form '{0}' has no animator for 'FormOut'; it closes without it.", FormName(*this));
  }
  // The form stays open for FadeTime (0.4 s) whether or not an animation plays, and is closed
  // after that.
  co_await engine::WaitForSeconds{FadeTime};
  UIExtension::CloseUIForm(GameEntry::UI(), this);
}

void UGuiForm::WaitClose(float waitTime, std::function<void()> action) {
  // Cancels earlier waits first, so of several calls only the last one's action is still pending.
  StopAllRoutines();
  if (waitTime <= 0.0f) {
    UIExtension::CloseUIForm(GameEntry::UI(), this);
    return;
  }
  StartRoutine(CloseWait(waitTime, std::move(action)));
}

engine::Routine UGuiForm::CloseWait(float waitTime, std::function<void()> action) {
  co_await engine::WaitForSeconds{waitTime};
  // An empty function is allowed; calling one without this test would throw
  // std::bad_function_call.
  if (action) action();
}

// Only describes the wait: the caller has to start it. When started on this form, a later Close or
// WaitClose cancels it before the action runs.
engine::Routine UGuiForm::OpenWait(float waitTime, std::function<void()> action) {
  co_await engine::WaitForSeconds{waitTime};
  if (action) action();
}

// ---------------------------------------------------------------- sounds, forms, font

void UGuiForm::PlayUISound(int uiSoundId) { SoundExtension::PlayUISound(GameEntry::Sound(), uiSoundId); }

void UGuiForm::OpenUIForm(int formId) { UIExtension::OpenUIForm(GameEntry::UI(), formId); }

void UGuiForm::CloseUIForm(engine::GameObject* uiFormObject) {
  // Null is accepted because ReceiveMessage passes on the result of a search that may find
  // nothing.
  if (!uiFormObject) return;
  if (auto* form = uiFormObject->GetComponent<UGuiForm>()) UIExtension::CloseUIForm(GameEntry::UI(), form);
}

void UGuiForm::SetMainFont(framework::AssetPtr font) {
  // A null font is logged and the previous font and path stay in use.
  if (!font) {
    Log::Error("Main font is invalid.");
    return;
  }
  s_MainFont = std::move(font);
  // Read from s_MainFont because the parameter has just been moved from.
  s_MainFontPath = s_MainFont->Name();
  // A throw-away text on the font, so the renderer has opened it before the first form shows.
  if (engine::World* world = engine::World::Current()) {
    engine::GameObject* probe = world->CreateObject("MainFont Probe");
    probe->AddComponent<engine::Text>()->SetFont(s_MainFontPath);
    world->Destroy(probe);
  }
}

}  // namespace Quellar
