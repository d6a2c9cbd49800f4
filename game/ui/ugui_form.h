#pragma once
// Base of every screen and dialog of the game: the form's canvas and sort order, texts localised once,
// and operations on the form's named widgets. Widgets are never kept in fields: every operation looks
// its widget up by name in the widget table (the layout's "gameObjects" list).
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "framework/resource/resource_component.h"
#include "framework/ui/ui_form_logic.h"

namespace engine {
class Canvas;
class CanvasGroup;
class GameObject;
}  // namespace engine

namespace Quellar {

/// Widget name -> widget object of one form instance.
class MyDictionary {
 public:
  /// The widget; throws KeyNotFoundException naming `name` when the table lacks it.
  engine::GameObject* operator[](const std::string& name) const;
  engine::GameObject* Find(const std::string& name) const;
  bool ContainsKey(const std::string& name) const { return m_Map.count(name) > 0; }
  /// False (the old entry stays) when the name is already there.
  bool Add(const std::string& name, engine::GameObject* object);
  void Clear() { m_Map.clear(); }
  int Count() const { return static_cast<int>(m_Map.size()); }

 private:
  std::unordered_map<std::string, engine::GameObject*> m_Map;
};

class UGuiForm : public framework::UIFormLogic {
 public:
  static constexpr int DepthFactor = 100;
  static constexpr float FadeTime = 0.4f;

  /// The form's named widgets.
  const MyDictionary& gameObjects() const { return m_GameObjects; }
  /// Set to true on every open; a handler clears it to ignore further clicks until the next open.
  bool canClick = true;
  /// Sort order of the root canvas as authored.
  int OriginalDepth() const { return m_OriginalDepth; }
  /// Current sort order of the root canvas.
  int Depth() const;
  engine::Canvas* CachedCanvas() const { return m_CachedCanvas; }
  engine::CanvasGroup* GetCanvasGroup() const { return m_CanvasGroup; }

  // ---- named widgets
  /// The widget; throws KeyNotFoundException naming it when the table lacks it.
  engine::GameObject* GetObj(const std::string& objName) const { return m_GameObjects[objName]; }
  /// Text = localized "<tag>.<name>" formatted with `args`.
  void UpdataText(const std::string& objName, const std::vector<std::any>& args = {});
  /// A routine (start it on this form) rolling an integer display from `start` to `end` over `time` s.
  engine::Routine JumpNumber(std::string textObjName, int start, int end, float time);
  /// Activates the widget and plays `stateName` on its animator from the start.
  void PlayAnimator(const std::string& objName, const std::string& stateName);
  void PlayParticleSystem(const std::string& objName);
  void UpdateFillAmount(const std::string& objName, float value);
  void UpdateColor(const std::string& objName, const engine::Vector4& color);
  /// Every tween bound to the widget (or with its name as id), from the start, delays included.
  void RestartTweenObj(const std::string& objName);
  void RewindTweenObj(const std::string& objName);
  void HideObject(const std::string& objName);
  void ShowObject(const std::string& objName);
  /// Loads the UI sprite `path` and puts it on the widget's image when it arrives.
  void ChangeSourceImage(const std::string& objName, const std::string& path);

  // ---- closing and waits
  void Close() { Close(false); }
  /// Stops this form's routines; closes at once, or after the "FormOut" animation.
  void Close(bool ignoreFade);
  engine::Routine CloseCo(float duration);
  /// Stops this form's routines; closes at once when `waitTime` <= 0, else runs `action` after it.
  void WaitClose(float waitTime, std::function<void()> action);
  engine::Routine CloseWait(float waitTime, std::function<void()> action);
  engine::Routine OpenWait(float waitTime, std::function<void()> action);

  // ---- sounds and forms (also bound to layout buttons)
  void PlayUISound(int uiSoundId);
  void OpenUIForm(int formId);
  /// Closes the form carried by `uiFormObject`; anything else is ignored.
  void CloseUIForm(engine::GameObject* uiFormObject);

  /// The game's main font (loaded once during preload).
  static void SetMainFont(framework::AssetPtr font);
  static const framework::AssetPtr& MainFont() { return s_MainFont; }
  /// Content path of the main font for texts ("" until set).
  static const std::string& MainFontPath() { return s_MainFontPath; }
  /// Lets go of the main font: the next world's preload sets its own.
  static void ResetForNewWorld() {
    s_MainFont.reset();
    s_MainFontPath.clear();
  }

  void OnInit(const std::any& userData) override;
  void OnOpen(const std::any& userData) override;
  void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;
  /// Layout bindings: "OpenUIForm" <id>, "CloseUIForm" [path], "PlayUISound" <id>, "Close".
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;
  void OnDestroy() override;

 protected:
  /// Rebuilds the widget table from the layout's "gameObjects" list (run by init).
  void BuildWidgetTable();

 private:
  static inline framework::AssetPtr s_MainFont;
  static inline std::string s_MainFontPath;

  MyDictionary m_GameObjects;
  engine::Canvas* m_CachedCanvas = nullptr;
  engine::CanvasGroup* m_CanvasGroup = nullptr;
  int m_OriginalDepth = 0;
};

}  // namespace Quellar
