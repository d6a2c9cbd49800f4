#pragma once
// The garage (form id 103): twenty pages of five cars, a turning model of the chosen one, its ratings,
// emblem and name, and what can be done with it: use, buy with diamonds, unlock by a video, or a
// notice of how it is won elsewhere. Also shows the player's level and, after a level-up, plays it.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/ui/ugui_form.h"

namespace engine {
class Camera;
class GameObject;
class PagedView;
class Toggle;
}  // namespace engine

namespace framework {
class GameEventArgs;
}

namespace Quellar {

class DRCar;

class BuyForm : public UGuiForm {
 public:
  static constexpr int PageCount = 20;
  static constexpr int CarsPerPage = 5;
  static constexpr int FirstCarId = 10001;

  // ---- the rules of the garage
  static int CarIdOf(int page, int position) { return FirstCarId + CarsPerPage * (page - 1) + (position - 1); }
  static int PageOf(int carId) { return (carId - FirstCarId) / CarsPerPage + 1; }
  /// 1..5 (id mod 5, where 0 reads as 5).
  static int PositionOf(int carId) { return carId % CarsPerPage == 0 ? CarsPerPage : carId % CarsPerPage; }
  static int FirstCarOfPage(int page) { return CarIdOf(page, 1); }
  /// Pages wrap around: 0 is page 20 and 21 is page 1.
  static int WrapPage(int page) { return (page - 1 + PageCount) % PageCount + 1; }

  enum class CarAction { InUse, Use, Buy, Video, Locked };
  /// What the action area offers for a car.
  static CarAction ActionOf(bool inUse, bool owned, bool pageOpen, int buyType);
  /// Argument of the locked notice; nothing when the notice keeps its text.
  static std::optional<std::string> LockedNotice(int buyType, int diamond);
  /// The "LOCKED" notice of a car on a closed page, in the player's language: it names the page's
  /// first car, which opens the page ("LOCKED" where the dictionary has no such entry).
  static std::string LockedByFirstCarText(const std::string& firstCarName);
  static constexpr const char* kLockedByFirstCarKey = "Arg.LockedByFirstCar";
  /// The attention mark on the action (`strict` false) or on a position toggle (`strict`: more
  /// diamonds than the price are needed).
  static bool AttentionMark(bool owned, bool pageOpen, int buyType, int price, int diamonds, bool videoReady,
                            bool strict);

  const DRCar* NowCar() const { return m_NowCar; }
  /// Position last chosen on each page.
  const std::map<int, int>& ChooseCarDictionary() const { return chooseCarDictionary; }
  bool InitEnd() const { return initEnd; }

  // ---- bound to the layout
  void OnChangeCar(int newPage, int oldPage);
  void OnToggleChange(bool isOn);
  void OnBuyCar();
  void OnPlayADClick();
  void OnUseCar();
  void OnSuerButtonClick();

  /// Shows the car of the toggle that is on (the argument has no effect).
  void SetCarInfo(bool init);

  void OnInit(const std::any& userData) override;
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;
  void OnDestroy() override;

 private:
  // The parts of SetCarInfo for the chosen car; videoReady asks the video status at most once.
  void ShowAttentionMarks(int page, const DRCar* car, bool owned, bool open, const std::function<bool()>& videoReady);
  void ShowCarStats(const DRCar* car);
  /// Brings the level's banner to the front and hides the others, but for `fadingOut`'s, which stays
  /// under it, without its label, while the new one fades in.
  void ShowBanner(const std::string& level, const std::string& fadingOut = {});
  void ShowCarAction(int page, int carId, const DRCar* car, bool owned, bool open,
                     const std::function<bool()>& videoReady);
  engine::PagedView* View() const;
  int CurrentPage() const;
  engine::GameObject* PageObject(int page) const;
  engine::GameObject* CarMod(int page) const;
  engine::Toggle* PositionToggle(int position) const;
  bool Owned(int carId) const;
  bool PageOpen(int carId) const;
  void ShowAction(bool buy, bool use, bool inUse, bool locked);
  void ShowModel(int page, int position);
  void PreloadModel(int page);
  int ChosenPosition(int page) const;
  void OnAnimationFrameEvnet(engine::Component* sender, const framework::GameEventArgs& e);

  engine::PagedView* m_PagedView = nullptr;
  const DRCar* m_NowCar = nullptr;
  std::map<int, int> chooseCarDictionary;
  bool initEnd = false;
  engine::Camera* camera = nullptr;
  bool m_Subscribed = false;
  int m_VideoCarId = 0;  // the car a requested video unlocks (0: none pending)
};

}  // namespace Quellar
