/*
 * Runs the garage, where cars on pages are looked at, bought, unlocked by a video or put in use.
 * Widget events arrive by name in ReceiveMessage and go on to the handlers. A page or toggle
 * change goes through SetCarInfo, which reads the page and the toggle that is on, sets m_NowCar
 * and redraws marks, stats, model and buttons. Buying and using act on m_NowCar, so it must be set
 * first. chooseCarDictionary remembers the chosen position of a page, while ownership and the car
 * in use live in the saved settings.
 */
#include "game/ui/buy_form.h"

#include <optional>
#include <algorithm>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/exceptions.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/paged_view.h"
#include "engine/ui/toggle.h"
#include "framework/datanode/data_node_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/event/event_component.h"
#include "framework/localization/localization_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
#include "game/data/wallet.h"
#include "game/dialogs/control_look.h"
#include "game/dialogs/dialog_support.h"
#include "game/native/sdk_component.h"
#include "game/run/game_events.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/ui_parse.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

namespace {
constexpr int kNotEnoughSound = 20006;
constexpr int kNewCarSound = 20002;
constexpr int kUseSound = 20004;
constexpr int kGarageGuideId = 5;

const DRCar* CarRow(int carId) { return DataTableExtension::FindRow<DRCar>(carId); }

int Diamonds() { return GameEntry::Setting()->GetInt(S::GameDiamond, 0); }
int UserCarId() { return GameEntry::Setting()->GetInt(S::UserCarId, S::UserCarIdDefault); }

// Reward-video status, asked of the native side at most once per display.
class VideoStatus {
 public:
  bool Ready() {
    if (!m_Asked) {
      m_Ready = GameEntry::SDK()->GetADStatus(ADType::RewardVideo);
      m_Asked = true;
    }
    return m_Ready;
  }

 private:
  bool m_Asked = false;
  bool m_Ready = false;
};

void SetAnimatorEnabled(engine::GameObject* object, bool enabled) {
  if (auto* animator = object ? object->GetComponent<engine::Animator>() : nullptr) animator->SetEnabled(enabled);
}
}  // namespace

// ---------------------------------------------------------------- rules

BuyForm::CarAction BuyForm::ActionOf(bool inUse, bool owned, bool pageOpen, int buyType) {
  // The order decides. A car in use is normally owned as well, so inUse must be tested first or
  // the car would be offered for use again. An unowned car of type 1 on a closed page matches
  // neither purchase case and falls through to Locked, as do the other buy types on any page.
  if (inUse) return CarAction::InUse;
  if (owned) return CarAction::Use;
  if (pageOpen && buyType == 1) return CarAction::Buy;
  if (pageOpen && buyType == 3) return CarAction::Video;
  return CarAction::Locked;
}

std::optional<std::string> BuyForm::LockedNotice(int buyType, int diamond) {
  // With type 0 the diamond column holds a day, and a day without a text here gives nullopt, which
  // makes ShowCarAction leave the label as it is. With type 2 it is a figure in M: 3 gives "3M
  // UNLOCK". The last return serves cars of type 1 or 3 on a closed page.
  if (buyType == 0) {
    switch (diamond) {
      case 2: return std::string("2nd DAY UNLOCK");
      case 4: return std::string("4th DAY UNLOCK");
      case 5: return std::string("5th DAY UNLOCK");
      default: return std::nullopt;
    }
  }
  if (buyType == 2) return std::to_string(diamond) + "M UNLOCK";
  return std::string("LOCKED");
}

std::string BuyForm::LockedByFirstCarText(const std::string& firstCarName) {
  auto* localization = GameEntry::Localization();
  if (!localization || !localization->HasRawString(kLockedByFirstCarKey)) return DialogSupport::ArgText("LOCKED");
  return localization->GetString(kLockedByFirstCarKey, firstCarName);
}

bool BuyForm::AttentionMark(bool owned, bool pageOpen, int buyType, int price, int diamonds, bool videoReady,
                            bool strict) {
  // An owned car or one on a closed page gets no mark. At a price of 100 with 100 diamonds the
  // loose test marks the car and the strict one does not; with 101 diamonds both do.
  if (owned || !pageOpen) return false;
  if (buyType == 1) return strict ? price < diamonds : price <= diamonds;
  return buyType == 3 && videoReady;
}

// ---------------------------------------------------------------- lookups

engine::PagedView* BuyForm::View() const {
  // The view is looked up afresh at each call, and a missing one throws here instead of giving
  // null, so callers use the result unchecked.
  auto* view = GetObj("PagePreviews")->GetComponent<engine::PagedView>();
  if (!view) throw engine::NullReferenceException("The widget 'PagePreviews' has no paged view.");
  return view;
}

int BuyForm::CurrentPage() const { return View()->CurrentPage(); }

engine::GameObject* BuyForm::PageObject(int page) const {
  engine::GameObject* object = View()->GetPage(page);
  if (!object) throw engine::NullReferenceException("The garage has no page " + std::to_string(page) + ".");
  return object;
}

engine::GameObject* BuyForm::CarMod(int page) const {
  engine::GameObject* mod = PageObject(page)->FindChild("CarMod");
  if (!mod) throw engine::NullReferenceException("Page " + std::to_string(page) + " of the garage has no 'CarMod'.");
  return mod;
}

engine::Toggle* BuyForm::PositionToggle(int position) const {
  engine::GameObject* object = GetObj("Xuanze")->FindChild(std::to_string(position));
  auto* toggle = object ? object->GetComponent<engine::Toggle>() : nullptr;
  if (!toggle) throw engine::NullReferenceException("'Xuanze' has no toggle '" + std::to_string(position) + "'.");
  return toggle;
}

bool BuyForm::Owned(int carId) const { return GameEntry::Setting()->GetInt(S::CarId(carId), 0) == 1; }

bool BuyForm::PageOpen(int carId) const {
  // The first car of a page is open from the start; the others open once that one is owned.
  int first = FirstCarOfPage(PageOf(carId));
  return carId == first || Owned(first);
}

int BuyForm::ChosenPosition(int page) const {
  auto it = chooseCarDictionary.find(page);
  // A page without a stored choice, or with a value below 2, gives position 1, so the result can
  // go straight to PositionToggle.
  return it != chooseCarDictionary.end() && it->second >= 2 ? it->second : 1;
}

// ---------------------------------------------------------------- hooks

void BuyForm::OnInit(const std::any& userData) {
  UGuiForm::OnInit(userData);
  // Must come before SetPage: OnChangeCar returns at once while this is false, so a page change
  // reported during setup does not redraw a form that is not ready.
  initEnd = false;
  m_PagedView = View();
  int page = PageOf(UserCarId());
  m_PagedView->SetDefaultPage(page);
  m_PagedView->SetPage(page, false);
  chooseCarDictionary.clear();
}

void BuyForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // Page changes during the open are the open's own.
  initEnd = false;
  engine::World* world = GetWorld();
  if (engine::GameObject* lighting = world ? world->Find("Lighting") : nullptr)
    if (engine::GameObject* groundLight = lighting->FindChild("GroundLight")) groundLight->SetActive(false);

  const int userCar = UserCarId();
  const int page = PageOf(userCar);
  const int position = PositionOf(userCar);
  m_PagedView = View();
  m_PagedView->SetDefaultPage(page);
  m_PagedView->SetPage(page, false);
  UpdataText("CarNum", {page});
  UpdataText("Zuanshinum", {Diamonds()});

  engine::Toggle* toggle = PositionToggle(position);
  // Noted before SetIsOn, because afterwards the toggle reads as on either way and the missing
  // notification could not be told.
  const bool alreadyOn = toggle->IsOn();
  toggle->SetIsOn(true);

  for (int p = 1; p <= PageCount; ++p)
    if (Owned(FirstCarOfPage(p)))
      if (engine::GameObject* lock = PageObject(p)->FindChild("Suo")) lock->SetActive(false);

  // A toggle that was on already sends no notification: show the car here then.
  if (position == 1 || alreadyOn) SetCarInfo(true);
  // The banner of the car shown is the one in front (page changes bring theirs forward).
  if (m_NowCar) ShowBanner(m_NowCar->LevelName());

  engine::GameObject* mod = CarMod(CurrentPage());
  SetAnimatorEnabled(mod, true);
  if (auto* animator = mod->GetComponent<engine::Animator>()) animator->Play("CarRotate", 0, 0.0f);

  GameEntry::SDK()->OnEvent(AnalyticsEvent::GarageOpen);

  const int level = GameEntry::Setting()->GetInt(S::GameLevel, S::GameLevelDefault);
  // The pointer form of any_cast gives null when the form was opened with no data or another type,
  // so the plain branch runs and nothing is thrown.
  const bool* levelUp = std::any_cast<bool>(&userData);
  if (levelUp && *levelUp) {
    PlayAnimator("LevelUp", "LevelupIn");
    int old = level + 1 - GameEntry::DataNode()->GetInt(S::LevelUpCount, 0);
    UpdataText("LevelText", {old});
    // The two gains start at the old level's values, five per level, and OnAnimationFrameEvnet
    // replaces them with the current level's when the LevelUpNum event comes: 35 at level 7.
    UpdataText("EngineSpeed", {old * 5});
    UpdataText("Currency", {old * 5});
    UpdataText("LevelText2", {level});
    GameEntry::DataNode()->SetInt(S::LevelUpCount, 0);
  } else {
    UpdataText("LevelText", {level});
    UpdataText("EngineSpeed", {level * 5});
    UpdataText("Currency", {level * 5});
  }

  DialogSupport::PlayFormState(*this, "FormIn");
  initEnd = true;
  // The pointer is kept so that OnClose turns this same camera on again, even if another one is
  // the main camera by then.
  camera = world ? engine::Camera::Main(*world) : nullptr;
  if (camera) camera->SetEnabled(false);
  // A second open without a close in between would otherwise register the handler twice.
  if (!m_Subscribed) {
    GameEntry::Event()->Subscribe(AnimationFrameEvnetArgs::EventId, this, &BuyForm::OnAnimationFrameEvnet);
    m_Subscribed = true;
  }
}

void BuyForm::OnClose(bool isShutdown, const std::any& userData) {
  UGuiForm::OnClose(isShutdown, userData);
  engine::World* world = GetWorld();
  if (engine::GameObject* lighting = world ? world->Find("Lighting") : nullptr)
    if (engine::GameObject* groundLight = lighting->FindChild("GroundLight")) groundLight->SetActive(true);
  // The camera may have gone with its scene meanwhile: compare pointers only.
  if (camera && world)
    for (engine::Camera* c : world->FindObjectsOfType<engine::Camera>(true))
      if (c == camera) c->SetEnabled(true);
  camera = nullptr;
  // At shutdown the event pool may have let its handlers go already.
  auto* events = GameEntry::Event();
  if (m_Subscribed && events && events->Check(AnimationFrameEvnetArgs::EventId, this, &BuyForm::OnAnimationFrameEvnet))
    events->Unsubscribe(AnimationFrameEvnetArgs::EventId, this, &BuyForm::OnAnimationFrameEvnet);
  // Cleared even when Check found no handler, so OnDestroy does not try again and the next OnOpen
  // subscribes anew.
  m_Subscribed = false;
  if (!isShutdown && GameEntry::DataNode()) GameEntry::DataNode()->SetBool(S::CanShowCarUnlock, true);
}

void BuyForm::OnDestroy() {
  // Covers a form destroyed without having been closed, whose handler would otherwise outlive it.
  if (m_Subscribed && GameEntry::Event()) GameEntry::Event()->UnsubscribeAll(this);
  m_Subscribed = false;
  UGuiForm::OnDestroy();
}

void BuyForm::OnAnimationFrameEvnet(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const AnimationFrameEvnetArgs&>(e);
  // The event carries a name, and other names are of no concern here; a form that is not available
  // skips the update too.
  if (ne.eventName() != "LevelUpNum" || !Available()) return;
  const int level = GameEntry::Setting()->GetInt(S::GameLevel, S::GameLevelDefault);
  UpdataText("EngineSpeed", {level * 5});
  UpdataText("Currency", {level * 5});
  PlayParticleSystem("Shengli_LevelUp");
  PlayParticleSystem("LevelUpCaiDai");
}

// ---------------------------------------------------------------- the shown car

void BuyForm::ShowAction(bool buy, bool use, bool inUse, bool locked) {
  // ShowCarAction sets at most one of the four, and none for a video car. The video button is not
  // among them, so each case there switches "Shipin" itself.
  if (buy) ShowObject("Buy");
  else HideObject("Buy");
  if (use) ShowObject("Zhuangbei");
  else HideObject("Zhuangbei");
  if (inUse) ShowObject("Zhuangbeihou");
  else HideObject("Zhuangbeihou");
  if (locked) ShowObject("Weijiesuo");
  else HideObject("Weijiesuo");
}

void BuyForm::SetCarInfo(bool /*init*/) {
  ShowObject("Xuanze");
  // Made once per call and shared by the marks and the video button, so they agree. A page without
  // cars of type 3 does not ask the native side at all.
  VideoStatus video;
  std::vector<engine::GameObject*> children = GetObj("Xuanze")->Children();
  for (engine::GameObject* child : children) {
    auto* toggle = child->GetComponent<engine::Toggle>();
    if (!toggle || !toggle->IsOn()) continue;
    int position = 0;
    // Children not named by a number are skipped, as are numbers outside the page's positions.
    try {
      position = std::stoi(child->Name());
    } catch (const std::exception&) {
      continue;
    }
    if (position < 1 || position > CarsPerPage) continue;
    const int page = CurrentPage();
    // Stored before the row lookup, so the choice is remembered even if the Car table lacks the
    // car; m_NowCar then keeps the previous car.
    chooseCarDictionary[page] = position;
    const int carId = CarIdOf(page, position);
    const DRCar* car = CarRow(carId);
    if (!car) {
      Log::Warning("The garage has no car '{0}' in the Car table.", carId);
      continue;
    }
    m_NowCar = car;
    const bool owned = Owned(carId);
    const bool open = PageOpen(carId);

    auto videoReady = [&video] { return video.Ready(); };
    ShowAttentionMarks(page, car, owned, open, videoReady);
    ShowCarStats(car);
    ShowModel(page, position);
    ShowCarAction(page, carId, car, owned, open, videoReady);
  }
}

// The big mark for the chosen car, the small ones for every car of the page.
void BuyForm::ShowAttentionMarks(int page, const DRCar* car, bool owned, bool open,
                                 const std::function<bool()>& videoReady) {
  const int diamonds = Diamonds();
  // The type test comes first so that other cars cause no native call. The big mark takes the
  // loose price test, as OnBuyCar does, and the small ones the strict test.
  const bool bigMark = AttentionMark(owned, open, car->BuyType(), car->Diamond(), diamonds,
                                     car->BuyType() == 3 && videoReady(), false);
  if (bigMark) ShowObject("ShipinGanTanHao");
  else HideObject("ShipinGanTanHao");
  for (int q = 1; q <= CarsPerPage; ++q) {
    const int id = CarIdOf(page, q);
    const DRCar* other = CarRow(id);
    const bool mark = other && AttentionMark(Owned(id), PageOpen(id), other->BuyType(), other->Diamond(), diamonds,
                                             other->BuyType() == 3 && videoReady(), true);
    if (mark) ShowObject("SmallGanTanHao" + std::to_string(q));
    else HideObject("SmallGanTanHao" + std::to_string(q));
  }
}

void BuyForm::ShowCarStats(const DRCar* car) {
  UpdataText("BuyNum", {car->Diamond()});
  UpdataText("StrLevel", {car->StrLevel()});
  UpdataText("SpeLevel", {car->SpeLevel()});
  UpdataText("BouLevel", {car->BouLevel()});
  std::string skill = car->SkillTex();
  auto* localization = GameEntry::Localization();
  // The table's own text stays as the fallback when the dictionary has no entry; skill 2 is looked
  // up as "CarSkill.2".
  const std::string skillKey = "CarSkill." + std::to_string(car->Skill());
  if (localization && localization->HasRawString(skillKey)) skill = localization->GetString(skillKey);
  UpdataText("EwaiText", {skill});
  // Levels are drawn against a full bar of five, so level 3 fills 0.6; without the cast the
  // integer division would give 0.
  UpdateFillAmount("Redjindutiao", static_cast<float>(car->StrLevel()) / 5.0f);
  UpdateFillAmount("Greenjindutiao", static_cast<float>(car->SpeLevel()) / 5.0f);
  UpdateFillAmount("Bluejindutiao", static_cast<float>(car->BouLevel()) / 5.0f);

  for (engine::GameObject* emblem : GetObj("HuiZhang")->Children()) emblem->SetActive(false);
  ShowObject(car->LevelName());
  UpdataText("CarName" + car->LevelName(), {car->CarName()});
}

// Only the front banner is drawn: stacked ones show through each other while the form fades in.
void BuyForm::ShowBanner(const std::string& level, const std::string& fadingOut) {
  engine::GameObject* front = GetObj(level + "UI");
  if (!front || !front->Parent()) return;
  front->SetAsLastSibling();
  for (engine::GameObject* banner : front->Parent()->Children()) {
    // The banner being faded out stays active beneath the new one but loses its labels, so two car
    // names are not readable at once.
    const bool under = !fadingOut.empty() && banner->Name() == fadingOut + "UI";
    banner->SetActive(banner == front || under);
    for (engine::GameObject* label : banner->Children()) label->SetActive(banner == front);
  }
}

void BuyForm::ShowCarAction(int page, int carId, const DRCar* car, bool owned, bool open,
                            const std::function<bool()>& videoReady) {
  switch (ActionOf(UserCarId() == carId, owned, open, car->BuyType())) {
    case CarAction::InUse:
      ShowAction(false, false, true, false);
      HideObject("Shipin");
      break;
    case CarAction::Use:
      ShowAction(false, true, false, false);
      HideObject("Shipin");
      break;
    case CarAction::Buy:
      HideObject("Shipin");
      ShowAction(true, false, false, false);
      break;
    case CarAction::Video:
      ShowAction(false, false, false, false);
      ShowObject("Shipin");
      ControlLook::Set(GetObj("Shipin"), videoReady(), "Why.NoVideo");
      break;
    case CarAction::Locked:
      HideObject("Shipin");
      ShowAction(false, false, false, true);
      if (auto notice = LockedNotice(car->BuyType(), car->Diamond())) {
        // A car of a closed page opens with the page's first car: say which one.
        const DRCar* first = *notice == "LOCKED" ? CarRow(FirstCarOfPage(page)) : nullptr;
        // The day and M texts leave first null and are shown as they are; a first car without a
        // row falls back to the plain notice in the same way.
        UpdataText("WeijiesuoText", {first ? LockedByFirstCarText(first->CarName()) : DialogSupport::ArgText(*notice)});
      }
      break;
  }
}

void BuyForm::ShowModel(int page, int position) {
  const std::string name = DialogSupport::CarModelName(page, position);
  if (engine::GameObject* model = CarMod(page)->FindChild(name)) {
    model->SetActive(true);
    return;
  }
  // The load can finish after the form is gone, so both callbacks test this weak handle before
  // they touch a member.
  auto alive = engine::Weak(this);
  // The model goes to its own page, and shows only if it is still the car chosen on the page in view
  // (the player may have chosen another one, or paged on, while it loaded).
  DialogSupport::LoadCarModel(
      name, alive,
      [this, alive, page]() -> engine::GameObject* {
        if (!alive) return nullptr;
        // Each link is checked and a missing one gives null, where View and CarMod would throw
        // inside the loader's callback.
        engine::GameObject* view = gameObjects().Find("PagePreviews");
        auto* paged = view ? view->GetComponent<engine::PagedView>() : nullptr;
        engine::GameObject* pageObject = paged ? paged->GetPage(page) : nullptr;
        return pageObject ? pageObject->FindChild("CarMod") : nullptr;
      },
      [this, alive, page, position](engine::GameObject* model) {
        if (!alive) return;
        engine::GameObject* view = gameObjects().Find("PagePreviews");
        auto* paged = view ? view->GetComponent<engine::PagedView>() : nullptr;
        // The choice is read when the model arrives, not when it was asked for. If position 2 was
        // wanted and the player has since chosen 3, the model is placed but stays hidden.
        auto chosen = chooseCarDictionary.find(page);
        const bool shown = paged && paged->CurrentPage() == page && chosen != chooseCarDictionary.end() &&
                           chosen->second == position;
        model->SetActive(shown);
      });
}

void BuyForm::PreloadModel(int page) {
  // Asks for the car the page would show on arrival, and skips the load when its model is there
  // already.
  const std::string name = DialogSupport::CarModelName(page, ChosenPosition(page));
  if (CarMod(page)->FindChild(name)) return;
  auto alive = engine::Weak(this);
  DialogSupport::LoadCarModel(name, alive, [this, alive, page]() -> engine::GameObject* {
    if (!alive) return nullptr;
    engine::GameObject* view = gameObjects().Find("PagePreviews");
    auto* paged = view ? view->GetComponent<engine::PagedView>() : nullptr;
    engine::GameObject* pageObject = paged ? paged->GetPage(page) : nullptr;
    return pageObject ? pageObject->FindChild("CarMod") : nullptr;
  });
}

// ---------------------------------------------------------------- handlers

void BuyForm::OnToggleChange(bool isOn) {
  // Changing cars can also report the toggle that goes off; the one going on does the redrawing.
  if (!isOn) return;
  // ShowModel turns a model on but hides none, so the old one must go first or both cars would be
  // seen.
  for (engine::GameObject* model : CarMod(CurrentPage())->Children()) model->SetActive(false);
  SetCarInfo(true);
}

void BuyForm::OnChangeCar(int /*newPage*/, int /*oldPage*/) {
  if (!initEnd) return;
  const int current = CurrentPage();
  // Read before the toggle: turning it on already shows the new page's car.
  const std::string oldLevel = m_NowCar ? m_NowCar->LevelName() : std::string();
  // If the toggle was off, this reports OnToggleChange and the car is drawn there. If it was on,
  // nothing is reported, which is why SetCarInfo is still called below.
  PositionToggle(ChosenPosition(current))->SetIsOn(true);
  UpdataText("CarNum", {current});

  SetCarInfo(true);
  if (m_NowCar && m_NowCar->LevelName() != oldLevel) {
    ShowBanner(m_NowCar->LevelName(), oldLevel);
    engine::GameObject* banner = GetObj(m_NowCar->LevelName() + "UI");
    if (auto* image = banner->GetComponent<engine::Image>()) {
      image->SetAlpha(0.0f);
      // Faded in, it covers the old one, which would show through again when the form fades out.
      auto alive = engine::Weak(this);
      const std::string level = m_NowCar->LevelName();
      engine::Tweens::DOFade(*image, 1.0f, 1.0f).OnComplete([this, alive, level] {
        // The player may have paged on during the second of fading; the later change then owns the
        // banners, and this one must not raise its own.
        if (alive && m_NowCar && m_NowCar->LevelName() == level) ShowBanner(level);
      });
    }
  }

  // Each page is stopped and turned back to the same pose; after the loop the page in view gets
  // its animator back.
  for (int p = 1; p <= View()->PageCount(); ++p) {
    engine::GameObject* mod = CarMod(p);
    SetAnimatorEnabled(mod, false);
    mod->GetTransform().SetLocalEulerAngles(engine::Vector3(230.0f, 0.0f, 135.0f));
    // Pages out of sight keep their models hidden: every shown model costs each frame.
    const bool nearby = p == current || p == WrapPage(current - 1) || p == WrapPage(current + 1);
    if (!nearby)
      for (engine::GameObject* model : mod->Children()) model->SetActive(false);
  }
  engine::GameObject* mod = CarMod(current);
  SetAnimatorEnabled(mod, true);
  if (auto* animator = mod->GetComponent<engine::Animator>()) animator->Play("CarRotate", 0, 0.0f);

  // The neighbours are loaded ahead so that their cars can be ready when the player pages on; from
  // page 1, current - 1 wraps to the last page.
  for (int k : {current - 1, current, current + 1}) PreloadModel(WrapPage(k));
}

void BuyForm::OnBuyCar() {
  if (!m_NowCar) return;
  const DRCar& car = *m_NowCar;
  auto* settings = GameEntry::Setting();
  int diamonds = Diamonds();
  if (!(static_cast<float>(car.Diamond()) <= static_cast<float>(diamonds))) {
    PlayUISound(kNotEnoughSound);
    return;
  }
  // The wallet has the last word: an empty result means the purchase was refused, so the car must
  // not be marked as owned.
  std::optional<int> left = Wallet(*settings).SpendDiamonds(car.Diamond());
  if (!left) {
    PlayUISound(kNotEnoughSound);
    return;
  }
  diamonds = *left;
  GameEntry::SDK()->OnEvent(AnalyticsEvent::CarBoughtWithDiamonds, std::to_string(car.Diamond()));
  // Ownership is stored before the call of OnUseCar at the end, which turns down a car that is not
  // owned.
  settings->SetInt(S::CarId(car.Id()), 1);
  settings->Save();
  GameEntry::SDK()->OnEvent(AnalyticsEvent::CarObtained, std::to_string(car.Id()));

  HideObject("Zhuangbeihou");
  HideObject("Buy");
  HideObject("Shipin");
  ShowObject("Zhuangbei");
  UpdataText("Zuanshinum", {diamonds});
  PlayParticleSystem("huodeche");
  if (engine::GameObject* lock = PageObject(CurrentPage())->FindChild("Suo")) lock->SetActive(false);
  ShowObject("Xuanze");
  PlayUISound(kNewCarSound);
  HideObject("ShipinGanTanHao");
  HideObject("SmallGanTanHao" + std::to_string(PositionOf(car.Id())));
  OnUseCar();
}

void BuyForm::OnPlayADClick() {
  if (!m_NowCar) return;
  m_VideoCarId = m_NowCar->Id();
  GameEntry::SDK()->ShowAD(ADType::RewardVideo, ADPlacement::UnlockCar, engine::Weak(this), [this] {
    // One car per watched video, and the car it was asked for.
    if (m_VideoCarId == 0) return;
    const int carId = m_VideoCarId;
    // Cleared before the purchase, so a second reward call finds 0 and gives nothing.
    m_VideoCarId = 0;
    const bool shown = m_NowCar && m_NowCar->Id() == carId;
    // If car 7 was asked for and car 9 is shown now, m_NowCar becomes 7 for the purchase, and
    // SetCarInfo below puts 9 back with its own buttons.
    if (!shown) {
      const DRCar* row = CarRow(carId);
      if (!row) return;
      m_NowCar = row;
    }
    // A video car takes the ordinary purchase path, so its Diamond value is checked and spent
    // there too.
    OnBuyCar();
    if (!shown && Available()) SetCarInfo(true);
  });
}

void BuyForm::OnUseCar() {
  if (!m_NowCar) return;
  const int carId = m_NowCar->Id();
  if (!Owned(carId)) {
    Log::Warning("Car '{0}' is not owned; it can not be put in use.", carId);
    return;
  }
  auto* settings = GameEntry::Setting();
  settings->SetInt(S::UserCarId, carId);
  settings->Save();
  ShowObject("Zhuangbeihou");
  HideObject("Buy");
  HideObject("Zhuangbei");
  PlayUISound(kUseSound);
  auto* nodes = GameEntry::DataNode();
  // The default of -100 matches no guide step. The dialog may have been closed already, so its
  // form is looked for before it is closed.
  if (nodes->GetInt(S::GuideId, -100) == kGarageGuideId) {
    int guide = nodes->GetInt(S::GuideDialogId, -100);
    if (GameEntry::UI()->HasUIForm(guide)) GameEntry::UI()->CloseUIForm(guide);
  }
  GameEntry::SDK()->OnEvent(AnalyticsEvent::CarChosen, std::to_string(carId));
}

void BuyForm::OnSuerButtonClick() {
  GameEntry::Event()->Fire(this, std::make_shared<GameOverEventArgs>());
  Close(true);
}

bool BuyForm::ReceiveMessage(const std::string& method, const std::string& argument) {
  const bool on = ParseBoolArgument(argument);
  if (method == "OnChangeCar") {
    int newPage = 0, oldPage = 0;
    // "3,2" gives new page 3 and old page 2; "3" alone leaves the old page at 0.
    auto comma = argument.find(',');
    try {
      newPage = std::stoi(argument.substr(0, comma));
      if (comma != std::string::npos) oldPage = std::stoi(argument.substr(comma + 1));
    } catch (const std::exception&) {
      Log::Error("The page change '{0}' does not name the pages.", argument);
      return true;
    }
    OnChangeCar(newPage, oldPage);
  } else if (method == "OnToggleChange") {
    OnToggleChange(on);
  } else if (method == "OnBuyCar") {
    OnBuyCar();
  } else if (method == "OnPlayADClick") {
    OnPlayADClick();
  } else if (method == "OnUseCar") {
    OnUseCar();
  } else if (method == "OnSuerButtonClick") {
    OnSuerButtonClick();
  } else if (method == "OnPrevPage" || method == "OnNextPage") {
    // The arrows beside the pages turn them one at a time, round from the last to the first.
    engine::PagedView* view = View();
    // Previous from page 1 asks for WrapPage(0), which is the last page.
    view->SetPage(WrapPage(view->CurrentPage() + (method == "OnNextPage" ? 1 : -1)), true);
  } else {
    // Names not known here go to the base class, and its answer is passed on to the sender.
    return UGuiForm::ReceiveMessage(method, argument);
  }
  return true;
}

}  // namespace Quellar
