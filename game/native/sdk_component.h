#pragma once
// The game's door to the native side of the phone: reward videos, sharing, analytics events, money
// reports, the player level and the launch logo. Calls go out as static calls on the native service
// class; answers come back as string messages, delivered on the main loop, that run the callbacks
// registered by the request.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/weak_handle.h"
#include "framework/base/service_registry.h"
#include "game/native/native_bridge.h"

namespace Quellar {

/// Analytics event codes sent through SDKComponent::OnEvent.
struct AnalyticsEvent {
  static constexpr int ADRequest = 20000;           ///< a reward video is requested; value: placement
  static constexpr int ADSuccess = 20001;           ///< a reward video reports success; value: placement
  static constexpr int ADFail = 20003;              ///< a reward video failed and a failure action ran; placement
  static constexpr int LoginRequest = 21000;        ///< login requested
  static constexpr int ShareRequest = 21100;        ///< sharing requested
  static constexpr int ShareSuccess = 21101;        ///< sharing succeeded; "1", then the native message
  static constexpr int DayLoginOpen = 30000;        ///< the daily login dialog is opened
  static constexpr int DayLoginCount = 31000;       ///< the same moment; the new daily login count
  static constexpr int RunStart = 40000;            ///< a run starts; the car's name
  static constexpr int PerfectLaunch = 41000;       ///< the launch is perfect; the car's name
  static constexpr int RewardConfirm = 42000;       ///< run reward confirmed; 1 plain, 2 multiplied
  static constexpr int GarageOpen = 50000;          ///< the garage opens
  static constexpr int CarChosen = 51000;           ///< a car is chosen in the garage; car id
  static constexpr int CarObtained = 52000;         ///< a car is bought, unlocked or given; car id
  static constexpr int ForceUpgrade = 60000;        ///< a Force upgrade is bought
  static constexpr int DragUpgrade = 61000;         ///< a Drag upgrade is bought
  static constexpr int OilUpgrade = 62000;          ///< an Oil upgrade is bought
  static constexpr int OffLineUpgrade = 63000;      ///< an OffLine upgrade is bought
  static constexpr int DiamondGain = 66000;         ///< diamonds are gained; how many
  static constexpr int CarBoughtWithDiamonds = 67000;  ///< a car is bought with diamonds; diamonds spent
  static constexpr int RunEnd = 69000;              ///< a run ends; the distance in whole metres
  static constexpr int LoadProgress = 70000;        ///< a scene load finished while loading; percent 0..100
  static constexpr int ShopFreeDiamond = 80000;     ///< the shop's free diamonds are taken
  static constexpr int ShopOpen = 81000;            ///< the shop opens
  static constexpr int TaskReward = 90000;          ///< a task reward is received; Challenge id
  static constexpr int TaskOpen = 91000;            ///< the task dialog opens
};

/// Ad kinds passed to ShowAD and GetADStatus.
struct ADType {
  static constexpr int RewardVideo = 4;
};

/// Placement ids of the reward videos.
struct ADPlacement {
  static constexpr const char* FreeForce = "v_1";
  static constexpr const char* FreeDrag = "v_2";
  static constexpr const char* FreeOil = "v_3";
  static constexpr const char* FreeOffLine = "v_4";
  static constexpr const char* RunReward = "v_5";
  static constexpr const char* UnlockCar = "v_6";
  static constexpr const char* OffLineReward = "v_7";
  static bool IsKnown(const std::string& placement);
};

/// Sources of money passed to SDKComponent::Bonus.
struct BonusType {
  static constexpr int OffLineEarnings = 2;
  static constexpr int FlyingFigure = 3;
  static constexpr int SmallMoneyProp = 4;
  static constexpr int LargeMoneyProp = 5;
  static constexpr int RunReward = 6;
};

/// What money is spent on, passed to SDKComponent::Buy.
struct BuyId {
  static constexpr const char* Force = "1";
  static constexpr const char* Drag = "2";
  static constexpr const char* Oil = "3";
  static constexpr const char* OffLine = "4";
};

class SDKComponent : public framework::ServiceComponent {
 public:
  using Action = std::function<void()>;
  /// Whoever registered an action may hand in a weak handle to itself: once it is destroyed,
  /// an answer finds the action gone and is ignored (with a warning) instead of running it.
  using Owner = engine::WeakHandle<const engine::Component>;

  static constexpr const char* JavaClassName = "com.trovik.service.JniService";

  /// The bridge of every component that was not given its own (the app sets it before the start
  /// scene loads). Without one, the component makes a desktop service recording in the save folder.
  static void SetDefaultBridge(std::shared_ptr<NativeBridge> bridge);
  static std::shared_ptr<NativeBridge> DefaultBridge();
  /// Uses `bridge` from now on (the native object is created again on the next call).
  void SetBridge(std::shared_ptr<NativeBridge> bridge);
  NativeBridge* Bridge() const { return m_Bridge.get(); }

  // Outgoing calls.
  void OnEvent(int id);
  void OnEvent(int id, const std::string& valueString);
  /// The value as decimal text.
  void OnEvent(int id, int value);
  void ShowAD(int type, const std::string& cpPlaceId, Action successAction = {}, Action failAction = {});
  void ShowAD(int type, const std::string& cpPlaceId, Owner owner, Action successAction, Action failAction = {});
  void Share(Action action = {});
  void Share(Owner owner, Action action);
  void SetPlayerLevel(int level);
  void Bonus(int num, int type);
  void Buy(const std::string& id, int num);
  /// Whether a reward video of `type` can be shown; false during the first five runs after install.
  bool GetADStatus(int type);
  void HideLogo();
  void Login(Action action = {});
  void Rate();

  // Incoming messages.
  void onVideoAdReward(const std::string& messgame);
  void SetAdState(const std::string& messgame);
  void ShareSuccess(const std::string& messgame);

  bool IsAdReady() const { return adReady; }
  bool HasCallBack(const std::string& key) const { return callBacks.count(key) > 0; }
  int CallBackCount() const { return static_cast<int>(callBacks.size()); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;

 private:
  struct CallBack {
    Action action;
    Owner owner;
    bool owned = false;
  };

  NativeObject* Ajo();
  void Call(const std::string& method, const NativeArgs& args);
  void RegisterCallBack(const std::string& key, Action action, Owner owner, bool owned);
  struct Lookup {
    Action action;      ///< a copy, so that the action may replace its own entry while it runs
    bool gone = false;  ///< its owner expired: the entry was dropped with a warning
  };
  Lookup FindCallBack(const std::string& key, const char* what);
  void RunAction(const Action& action, const std::string& key);

  static inline std::shared_ptr<NativeBridge> s_DefaultBridge;

  // The bridge outlives the object made through it.
  std::shared_ptr<NativeBridge> m_Bridge;
  std::unique_ptr<NativeObject> ajo;
  bool m_AjoFailed = false;
  std::map<std::string, CallBack> callBacks;
  bool adReady = false;
};

}  // namespace Quellar
