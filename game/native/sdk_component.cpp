/*
 * Turns game requests into calls on a lazily created native object, and native messages back into
 * callbacks. A request first stores its actions under a text key, then reports an analytics event,
 * then makes the call. Update later hands queued messages to ReceiveMessage, whose handlers look
 * the action up by the same key and run it. The ad state travels the same way: a SetAdState
 * message sets the flag that GetADStatus returns. If the native object can't be created, outgoing
 * calls do nothing.
 */
#include "game/native/sdk_component.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"
#include "game/native/desktop_native_service.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using engine::Log;

namespace {

// Success and failure have separate entries for each placement, for example "AD_success_v_1" and
// "AD_fail_v_1". Sharing has a single entry, so a new share action replaces the one before it.
constexpr const char* kSuccessPrefix = "AD_success_";
constexpr const char* kFailPrefix = "AD_fail_";
constexpr const char* kShareKey = "share";
constexpr const char* kLoginKey = "login";

// A whole 32-bit integer with optional surrounding blanks and sign, as the native side writes it.
bool ParseInt32(std::string_view text, int& out) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars accepts a minus sign but no plus sign, so one plus is removed here; "++5" is
  // refused by the next check.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Both tests are needed: ec catches text without digits and values beyond 32 bits, while the end
  // pointer catches trailing characters such as in "12x".
  return ec == std::errc() && end == text.data() + text.size();
}

// Keeps empty fields, so the field count is always one more than the number of separators:
// "1#0#v_5" gives three fields, "1#0#" gives three with the last one empty, and an empty text
// gives one empty field.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  while (true) {
    auto at = text.find(separator, start);
    fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return fields;
    start = at + 1;
  }
}

}  // namespace

bool ADPlacement::IsKnown(const std::string& placement) {
  for (const char* p : {FreeForce, FreeDrag, FreeOil, FreeOffLine, RunReward, UnlockCar, OffLineReward})
    if (placement == p) return true;
  return false;
}

void SDKComponent::SetDefaultBridge(std::shared_ptr<NativeBridge> bridge) { s_DefaultBridge = std::move(bridge); }

std::shared_ptr<NativeBridge> SDKComponent::DefaultBridge() { return s_DefaultBridge; }

// The old object is released before its bridge, which has to outlive it. Clearing the failure flag
// lets Ajo try again with the new bridge.
void SDKComponent::SetBridge(std::shared_ptr<NativeBridge> bridge) {
  ajo.reset();
  m_AjoFailed = false;
  m_Bridge = std::move(bridge);
}

void SDKComponent::Awake() {
  framework::ServiceComponent::Awake();
  // A bridge given through SetBridge comes first, then the shared default.
  if (!m_Bridge) m_Bridge = s_DefaultBridge;
  if (!m_Bridge) {
    // Nobody chose a service: the desktop one, recording next to the saved settings.
    m_Bridge = std::make_shared<DesktopNativeService>(
        DesktopNativeService::OptionsForSaveFolder(framework::SettingComponent::SaveDirectory()));
  }
}

void SDKComponent::Start() {
  adReady = false;
  // The result is not needed; creating the object now brings a failure into the log at start
  // rather than at the first request.
  Ajo();
}

void SDKComponent::OnDestroy() {
  // Drops the stored actions together with whatever they captured.
  callBacks.clear();
  ajo.reset();
  framework::ServiceComponent::OnDestroy();
}

void SDKComponent::Update() {
  if (!m_Bridge) return;
  // Unscaled time keeps the bridge's clock independent of the game's time scale. The bridge is
  // updated before delivery, so that an answer it posts here need not wait for the next frame.
  if (auto* world = GetWorld()) m_Bridge->Update(*world, world->GetTime().unscaledDeltaTime);
  m_Bridge->DeliverMessages([this](const NativeMessage& m) {
    // One failing answer must not cost the ones queued behind it.
    engine::World::Guard(m.method.c_str(), [&] {
      if (!ReceiveMessage(m.method, m.message))
        Log::Warning("Native message for unknown method '{0}' ignored: '{1}'.", m.method, m.message);
    });
  });
}

// Names are matched exactly, including case. False means that no handler has this name, which
// Update logs; a malformed argument to a known method still returns true.
bool SDKComponent::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "onVideoAdReward") onVideoAdReward(argument);
  else if (method == "SetAdState") SetAdState(argument);
  else if (method == "ShareSuccess") ShareSuccess(argument);
  else return false;
  return true;
}

// Returns the native object, creating it on first use, or null when that fails. A failure is
// remembered, so later calls return null without trying or logging again until SetBridge clears
// it.
NativeObject* SDKComponent::Ajo() {
  if (ajo || m_AjoFailed) return ajo.get();
  if (!m_Bridge) m_Bridge = s_DefaultBridge;
  if (!m_Bridge) {
    m_AjoFailed = true;
    Log::Error("No native service: native calls are ignored.");
    return nullptr;
  }
  ajo = m_Bridge->CreateObject(JavaClassName);
  if (!ajo) {
    // Logged once; the game goes on without videos, sharing or analytics.
    m_AjoFailed = true;
    Log::Error("Can not create the native service object '{0}': native calls are ignored.", JavaClassName);
  }
  return ajo.get();
}

void SDKComponent::Call(const std::string& method, const NativeArgs& args) {
  if (auto* object = Ajo()) object->CallStatic(method, args);
}

void SDKComponent::OnEvent(int id) { Call("onEvent", {id}); }

void SDKComponent::OnEvent(int id, const std::string& valueString) { Call("onEvent", {id, valueString}); }

void SDKComponent::OnEvent(int id, int value) { OnEvent(id, std::to_string(value)); }

// Holds at most one action per key, the latest. An empty action just removes the entry.
void SDKComponent::RegisterCallBack(const std::string& key, Action action, Owner owner, bool owned) {
  callBacks.erase(key);
  if (action) callBacks[key] = CallBack{std::move(action), std::move(owner), owned};
}

// Has three outcomes: no entry gives an empty action, an expired owner gives an empty action with
// gone set, and otherwise a copy of the action is returned and the entry stays. Callers that must
// use it up erase it themselves, as ShareSuccess does.
SDKComponent::Lookup SDKComponent::FindCallBack(const std::string& key, const char* what) {
  auto it = callBacks.find(key);
  if (it == callBacks.end()) return {};
  // An action registered without an owner also holds an empty handle, so the owned flag is what
  // tells it apart from one whose owner was destroyed.
  if (it->second.owned && !it->second.owner) {
    Log::Warning("Native {0} answer for '{1}' ignored: whoever asked for it is gone.", what, key);
    callBacks.erase(it);
    return Lookup{{}, true};
  }
  return Lookup{it->second.action, false};
}

void SDKComponent::RunAction(const Action& action, const std::string& key) {
  engine::World::Guard(key.c_str(), action);
}

// The actions are stored before the call goes out, so they are in place whenever the answer comes.
// An empty action is not stored and leaves an earlier one for the same placement as it was.
void SDKComponent::ShowAD(int type, const std::string& cpPlaceId, Action successAction, Action failAction) {
  if (successAction) RegisterCallBack(kSuccessPrefix + cpPlaceId, std::move(successAction), {}, false);
  if (failAction) RegisterCallBack(kFailPrefix + cpPlaceId, std::move(failAction), {}, false);
  OnEvent(AnalyticsEvent::ADRequest, cpPlaceId);
  Call("showAD", {type, cpPlaceId});
}

void SDKComponent::ShowAD(int type, const std::string& cpPlaceId, Owner owner, Action successAction, Action failAction) {
  // The owner is copied, not moved, because the failure action below needs it too.
  if (successAction) RegisterCallBack(kSuccessPrefix + cpPlaceId, std::move(successAction), owner, true);
  if (failAction) RegisterCallBack(kFailPrefix + cpPlaceId, std::move(failAction), owner, true);
  OnEvent(AnalyticsEvent::ADRequest, cpPlaceId);
  Call("showAD", {type, cpPlaceId});
}

void SDKComponent::Share(Action action) {
  if (action) RegisterCallBack(kShareKey, std::move(action), {}, false);
  OnEvent(AnalyticsEvent::ShareRequest);
  Call("share", {std::string("ttt"), std::string("ttt2"), std::string("ttt3")});
}

void SDKComponent::Share(Owner owner, Action action) {
  if (action) RegisterCallBack(kShareKey, std::move(action), std::move(owner), true);
  OnEvent(AnalyticsEvent::ShareRequest);
  Call("share", {std::string("ttt"), std::string("ttt2"), std::string("ttt3")});
}

void SDKComponent::SetPlayerLevel(int level) { Call("setPlayerLevel", {level}); }

void SDKComponent::Bonus(int num, int type) { Call("bonus", {num, type}); }

void SDKComponent::Buy(const std::string& id, int num) { Call("buy", {id, num}); }

bool SDKComponent::GetADStatus(int type) {
  // No reward video during the first five runs after installation. A node not yet written reads
  // as "not the first launch" / "no run yet".
  if (auto* nodes = GameEntry::DataNode()) {
    bool firstGame = nodes->HasNode(Constant::Setting::FirstGameNode) && nodes->GetBool(Constant::Setting::FirstGameNode);
    int gameTimes = nodes->HasNode(Constant::Setting::GameTimes) ? nodes->GetInt(Constant::Setting::GameTimes) : 0;
    // Runs 0 to 4 on a first launch are refused here, before the native side is asked; a count of
    // 5 passes.
    if (firstGame && gameTimes < 5) return false;
  }
  // The returned value is dropped. The call asks the native side for a SetAdState message, and the
  // result below is the state from the latest one delivered.
  if (auto* object = Ajo()) object->CallStaticBool("getADStatus", {type});
  return adReady;
}

void SDKComponent::HideLogo() { Call("hideLogo", {}); }

void SDKComponent::Login(Action action) {
  RegisterCallBack(kLoginKey, std::move(action), {}, false);
  OnEvent(AnalyticsEvent::LoginRequest);
  Call("login", {});
}

void SDKComponent::Rate() { Call("rate", {}); }

// "1#0#v_5" runs the action under "AD_success_v_5" and reports ADSuccess with "v_5". Any first
// number other than 1 counts as a failure. The second number must parse but is not used.
void SDKComponent::onVideoAdReward(const std::string& messgame) {
  auto fields = Split(messgame, '#');
  int result = 0;
  int unused = 0;
  if (fields.size() != 3 || !ParseInt32(fields[0], result) || !ParseInt32(fields[1], unused)) {
    Log::Warning("Malformed video answer '{0}' ignored: expected 'result#number#placement'.", messgame);
    return;
  }
  const std::string& placement = fields[2];
  if (placement.empty()) {
    Log::Warning("Video answer '{0}' without a placement ignored.", messgame);
    return;
  }
  if (!ADPlacement::IsKnown(placement)) {
    // No reward for it, but a watched video is still reported.
    Log::Warning("Video answer '{0}' for unknown placement '{1}': no reward.", messgame, placement);
    if (result == 1) OnEvent(AnalyticsEvent::ADSuccess, placement);
    return;
  }
  if (result == 1) {
    // The success action stays registered: a repeated answer pays again, as the native side asks. The
    // watched video is reported whether or not someone is left to pay.
    Lookup found = FindCallBack(kSuccessPrefix + placement, "video success");
    if (found.action && !found.gone) RunAction(found.action, kSuccessPrefix + placement);
    OnEvent(AnalyticsEvent::ADSuccess, placement);
  } else {
    Lookup found = FindCallBack(kFailPrefix + placement, "video failure");
    // Unlike a success, a failure is reported only when an action was there to run. That action
    // stays registered as well.
    if (!found.action) return;
    RunAction(found.action, kFailPrefix + placement);
    OnEvent(AnalyticsEvent::ADFail, placement);
  }
}

// Only the exact text "1" means ready; anything else, including an empty text, means not ready.
void SDKComponent::SetAdState(const std::string& messgame) { adReady = messgame == "1"; }

void SDKComponent::ShareSuccess(const std::string& messgame) {
  Lookup found = FindCallBack(kShareKey, "share");
  // Without a live action neither the callback nor the event happens, so a repeated message for
  // the same share is ignored.
  if (!found.action) return;
  // Taken out before it runs, so that a share the action itself starts keeps its own callback.
  callBacks.erase(kShareKey);
  RunAction(found.action, kShareKey);
  OnEvent(AnalyticsEvent::ShareSuccess, messgame);
}

}  // namespace Quellar
