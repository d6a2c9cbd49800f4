#pragma once
// The main form: the four upgrades, the ready screen (money, diamonds, best distance, badges, the
// start/steer area, navigation) and the run display that the run controller drives.
#include <any>
#include <string>

#include "engine/core/math.h"
#include "game/shell/constant.h"
#include "game/ui/ugui_form.h"

namespace engine {
struct PointerEventData;
class RectTransform;
class Toggle;
}

namespace Quellar {

class DRLevel;
class ProcedureReady;

class MenuForm : public UGuiForm {
 public:
  // ---- display (run controller, dialogs, ready procedure)
  /// Shows `money`; with `jumpNuber` rolls the display from money - change to money over 1 s.
  virtual void UpdataMoney(int money, int change, bool jumpNuber);
  /// The same on the diamond count "Zuanshinum".
  virtual void UpdataDiamond(int diamond, int change, bool jumpNuber);
  /// Current distance of the run: text, marker and progress fill against the next level's target.
  virtual void UpdataNowDis(int dis);
  /// A new best distance; passes as many level targets as it beats (saved level, scene preloads).
  virtual void UpdataMixDis(int dis);
  /// The next level's target distance in "Max".
  virtual void UpdataLevelDis(int dis);
  /// Low fuel: turns the gauge red and restarts its blinking tween (when it has one).
  virtual void UpdateOil();
  /// The perfect-launch banner.
  virtual void ShowPerfect();
  virtual void ShowArrow();
  /// Eases the steering needle "Noun" 30% of the way toward `angle` (degrees about z).
  virtual void ChangeNoun(float angle);
  /// Text of the road sign "Lupai".
  virtual void UpdateLupai(const std::string& text);
  /// Floating "+gold" effect in the first free of three slots.
  virtual void PlayGoldAnimator(int gold);
  virtual void PlayDiamondAnimator();
  /// Refreshes money, diamonds, the badges and the upgrade buttons from the saved values.
  virtual void Flush();
  /// Shows or hides the evening bonus banner with its particles.
  void ShowEveningBanner(bool show);
  /// Where the evening bonus banner stands while it shows; null while it is hidden.
  const engine::RectTransform* ShownEveningBanner() const;
  /// Whether the ready screen is on show and standing still: not hidden behind the garage, its
  /// entrance ("FormIn") played to the end.
  bool ReadyScreenSettled() const;

  // ---- upgrades
  virtual void OnAddForceButtonClick(bool isOn);
  virtual void OnDragButtonClick(bool isOn);
  virtual void OnAddOilButtonClick(bool isOn);
  virtual void OnAddOffLineButtonClick(bool isOn);
  /// Reward-video callbacks: one free level of the upgrade.
  virtual void OnForceVideoReward();
  virtual void OnDragVideoReward();
  virtual void OnOilVideoReward();
  virtual void OnOffLineVideoReward();
  /// Which upgrade buttons can be pressed: affordable, or carrying the video offer.
  virtual void UpdateButton();
  /// Offers upgrade 1..4 (Force, Drag, Oil, OffLine) for free by a reward video.
  virtual void ShowFreeUpgrade(int index);
  /// Removes any free-upgrade offer.
  virtual void CleanFreeUp();

  // ---- input and navigation
  /// On the ready screen starts the run; during a run records where the steering touch began.
  virtual void OnRectButtonDown(const engine::PointerEventData& eventData);
  /// During a run: steering from the horizontal drag distance.
  virtual void OnRectButtonDrag(const engine::PointerEventData& eventData);
  virtual void OnRectButtonUp(const engine::PointerEventData& eventData);
  virtual void OnCarButtonClick();
  virtual void OnSettingClick();
  virtual void OnShopClick();
  virtual void OnChallengeClick();
  /// Another car was chosen (unlock dialog): the ready screen shows it.
  virtual void OnChangeCar();

  /// The ready procedure the form was opened with; null while closed or opened without it.
  ProcedureReady* ProcedureMenu() const { return m_ProcedureMenu; }
  /// Row of the next level to reach (null when the Level table has none).
  const DRLevel* LevelRow() const { return drLevel; }

  void OnInit(const std::any& userData) override;
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  void OnResume() override;
  void OnReveal() override;
  /// Shows the ready screen's controls or the run's display, whichever is current.
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;

 private:
  // The upgrade cards (menu_form_upgrades.cpp).
  struct Upgrade;
  static const Upgrade kUpgrades[4];  // Force, Drag, Oil, OffLine
  /// A press of a card is one "on" notification: its toggle springs back at once.
  void SpringUpgradeTogglesBack();
  void PressUpgrade(int index, bool isOn);
  void VideoReward(int index);
  float UpgradeCost(int index) const;
  /// The toggle at or above the upgrade's cost text.
  engine::Toggle* UpgradeButton(int index) const;
  void ShowUpgradeTexts(int index);
  void ShineUpgrade(int index);
  void HighlightLine(int index);
  void CloseUpgradeGuide();
  void PlaceMarker(const std::string& objName, float distance);
  void PlayEffect(const char* state, const int* gold);
  void OpenWithThis(UIFormId id);
  bool OnReadyScreen() const;
  /// What the form shows now: 1 the ready controls, 0 the run's display, 2 neither (the run is over).
  int ScreenNow(bool ready) const;
  void ShowScreen(bool ready);
  /// Shows the run display's steering line while it is wanted.
  void UpdateSteerHint(bool ready);

  ProcedureReady* m_ProcedureMenu = nullptr;
  const DRLevel* drLevel = nullptr;
  engine::Vector2 startPoint{0.0f};
  int m_Screen = -1;  // 1 ready controls shown, 0 run display shown, 2 neither (the run is over), -1 not decided yet
  bool m_Steered = false;  // the player has steered once: the run display drops its steering hint
};

}  // namespace Quellar
