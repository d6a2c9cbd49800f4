/*
 * Wraps a MenuForm in an adapter that runs each display call inside one guard, so an exception
 * from the form ends there and does not reach the run. Each override packs its call into a lambda,
 * the guard runs it at once, and a set of names already reported limits the log. The class sits in
 * an unnamed namespace, so callers get it through the factory at the end, as a plain RunHud.
 */
#include "game/run/run_hud.h"

#include <any>
#include <exception>
#include <functional>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "game/ui/menu_form.h"

namespace Quellar {

namespace {

// The main form's display. A widget the layout lacks is a content error: it is logged and the
// run's step goes on with the next display change.
class MenuFormHud final : public RunHud {
 public:
  // The form is borrowed and is not checked again before use; it must outlive this object.
  explicit MenuFormHud(MenuForm* form) : m_Form(form) {}

  void ShowPerfect() override { Guard("ShowPerfect", [&] { m_Form->ShowPerfect(); }); }
  void ChangeNoun(float angle) override { Guard("ChangeNoun", [&] { m_Form->ChangeNoun(angle); }); }
  void UpdataNowDis(int dis) override { Guard("UpdataNowDis", [&] { m_Form->UpdataNowDis(dis); }); }
  void UpdataMixDis(int dis) override { Guard("UpdataMixDis", [&] { m_Form->UpdataMixDis(dis); }); }
  void UpdateOil() override { Guard("UpdateOil", [&] { m_Form->UpdateOil(); }); }
  void UpdataMoney(int money, int change, bool jump) override {
    Guard("UpdataMoney", [&] { m_Form->UpdataMoney(money, change, jump); });
  }
  void PlayGoldAnimator(int gold) override { Guard("PlayGoldAnimator", [&] { m_Form->PlayGoldAnimator(gold); }); }
  void PlayDiamondAnimator() override { Guard("PlayDiamondAnimator", [&] { m_Form->PlayDiamondAnimator(); }); }
  // Widget calls are guarded under the widget's name, not the method's, so a failed text and a
  // failed animation on one widget share a single report.
  void UpdataText(const std::string& objName, int value) override {
    // The form takes a list of values of any type; a lone int goes in as a list of one.
    Guard(objName, [&] { m_Form->UpdataText(objName, std::vector<std::any>{std::any(value)}); });
  }
  void PlayAnimator(const std::string& objName, const std::string& stateName) override {
    Guard(objName, [&] { m_Form->PlayAnimator(objName, stateName); });
  }
  void PlayParticleSystem(const std::string& objName) override {
    Guard(objName, [&] { m_Form->PlayParticleSystem(objName); });
  }
  void UpdateFillAmount(const std::string& objName, float value) override {
    Guard(objName, [&] { m_Form->UpdateFillAmount(objName, value); });
  }
  void UpdateColor(const std::string& objName, const engine::Vector4& color) override {
    Guard(objName, [&] { m_Form->UpdateColor(objName, color); });
  }
  void RewindTweenObj(const std::string& objName) override {
    Guard(objName, [&] { m_Form->RewindTweenObj(objName); });
  }
  void ShowObject(const std::string& objName) override { Guard(objName, [&] { m_Form->ShowObject(objName); }); }
  void HideObject(const std::string& objName) override { Guard(objName, [&] { m_Form->HideObject(objName); }); }
  void PlayUISound(int uiSoundId) override { Guard("PlayUISound", [&] { m_Form->PlayUISound(uiSoundId); }); }

 private:
  // Runs fn before returning, which is why the lambdas may capture their arguments by reference.
  // An exception not derived from std::exception still passes through to the caller.
  void Guard(const std::string& what, const std::function<void()>& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      // Once per widget: the same fault would otherwise fill the log every frame.
      if (m_Reported.insert(what).second) engine::Log::Error("Main form display '{0}' failed: {1}", what, e.what());
    }
  }

  MenuForm* m_Form;
  std::set<std::string> m_Reported;
};

}  // namespace

// A null form gives a null display, so the caller must test the result before using it.
std::unique_ptr<RunHud> RunHud::ForMenuForm(MenuForm* form) {
  if (!form) return nullptr;
  return std::make_unique<MenuFormHud>(form);
}

}  // namespace Quellar
