// Daily login gifts day by day, the car announcements they lead to, and the distance unlocks of the
// ready screen, on the real game.
#include "tests/scenario/dialog_scenario.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "framework/datatable/data_table_component.h"
#include "game/data/data_rows.h"
#include "game/dialogs/day_login_dialog_from.h"
#include "game/dialogs/unlock_car_dialog_from.h"
#include "game/run/entity.h"
#include "game/run/entity_data.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

namespace {
const DRCar* Car(int id) { return GameEntry::DataTable()->GetDataTable<DRCar>()->GetDataRow(id); }

// The unlock window's ground behind the car: where its quad lands on the window, and its opacity.
struct Backdrop {
  engine::Rect onWindow;
  float alpha;
};

Backdrop BackdropOf(UnlockCarDialogFrom& d, const engine::Camera& camera) {
  engine::GameObject* quad = engine::FindRelative(d.GetGameObject(), "Panel/Window/Backdrop");
  if (!quad) return {engine::Rect(), -1.0f};
  engine::Vector2 mn(1e30f), mx(-1e30f);
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f}) {
      engine::Vector3 world = quad->GetTransform().TransformPoint(engine::Vector3(x, y, 0.0f));
      engine::Vector2 p = engine::Camera::ScreenToWindowPoint(camera.WorldToScreenPoint(world));
      mn = glm::min(mn, p);
      mx = glm::max(mx, p);
    }
  return {engine::Rect::MinMax(mn, mx), quad->GetComponent<engine::Renderer>()->GetMaterial()->Color().a};
}
}  // namespace

TEST_F(DialogScenario, LoginGiftsDayByDay) {
  struct Case {
    int day;
    int diamonds;  // added
    int car;       // 0: no car
  } cases[] = {{1, 50, 0}, {2, 0, 10086}, {3, 100, 0}, {4, 0, 10091}, {5, 0, 10096}, {7, 0, 10096}};
  for (const auto& c : cases) {
    SCOPED_TRACE("day " + std::to_string(c.day));
    SetInt(S::GameDiamond, 10);
    SetInt(S::UserCarId, 10001);
    if (c.car) Settings().RemoveSetting(S::CarId(c.car));
    Nodes().SetBool(S::CanShowCarUnlock, false);
    auto* d = Open<DayLoginDialogFrom>(105, std::any(c.day));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Day(), c.day);
    s.Advance(0.5);  // the day's own animation starts after 0.4 s
    Press(*d, "Confirm");
    Press(*d, "Confirm");  // one gift per opening
    EXPECT_EQ(s.SettingInt(S::GameDiamond), 10 + c.diamonds);
    if (c.car) {
      EXPECT_EQ(s.SettingInt(S::CarId(c.car)), 1);
      EXPECT_EQ(s.SettingInt(S::UserCarId), c.car);
      EXPECT_FALSE(s.DataNodeBool(S::CanShowCarUnlock)) << "the announcement lets the ready screen go on";
      auto* unlock = static_cast<UnlockCarDialogFrom*>(nullptr);
      ASSERT_TRUE(s.RunUntil([&] { return (unlock = Find<UnlockCarDialogFrom>(104)) != nullptr; }, 3.0));
      ASSERT_NE(unlock->Car(), nullptr);
      EXPECT_EQ(unlock->Car()->Id(), c.car);
      EXPECT_EQ(Events(AnalyticsEvent::CarObtained, std::to_string(c.car)), c.day == 7 ? 3 : 1);
      Press(*unlock, "Confirm");
      ASSERT_TRUE(s.RunUntil([&] { return !IsOpen(104); }, 2.0));
      EXPECT_TRUE(s.DataNodeBool(S::CanShowCarUnlock));
    } else {
      EXPECT_TRUE(s.DataNodeBool(S::CanShowCarUnlock));
      EXPECT_GE(Events(AnalyticsEvent::DiamondGain, std::to_string(c.diamonds)), 1);
      EXPECT_EQ(s.SettingInt(S::UserCarId), 10001);
    }
    ASSERT_TRUE(s.RunUntil([&] { return !IsOpen(105); }, 2.0));
  }
  // Every gift was saved at once: a new launch reads them back.
  ASSERT_TRUE(s.Relaunch());
  ASSERT_TRUE(s.RunUntil([] { return GameEntry::Setting() != nullptr; }, 5.0));
  EXPECT_EQ(s.SettingInt(S::CarId(10086)), 1);
  EXPECT_EQ(s.SettingInt(S::CarId(10091)), 1);
  EXPECT_EQ(s.SettingInt(S::UserCarId), 10096);
}

TEST_F(DialogScenario, ReadyScreenOffersTheSecondDayAndWaitsForTheAnnouncement) {
  SetInt(S::Guide1, 1);
  SetInt(S::Guide3, 1);
  SetInt(S::DayLoginCount, 1);
  Settings().SetString(S::DayLoginDate, "2000/1/1");
  Settings().Save();
  ASSERT_TRUE(s.Relaunch());
  DayLoginDialogFrom* login = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (login = Find<DayLoginDialogFrom>(105)) != nullptr; }, 30.0));
  EXPECT_EQ(login->Day(), 2);
  s.Advance(1.0);
  EXPECT_FALSE(Ready()->CanStart());
  Press(*login, "Confirm");
  UnlockCarDialogFrom* unlock = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (unlock = Find<UnlockCarDialogFrom>(104)) != nullptr; }, 3.0));
  s.Advance(2.0);
  EXPECT_FALSE(Ready()->CanStart()) << "the sequence waits while the car is announced";
  Press(*unlock, "Confirm");
  ASSERT_TRUE(s.RunUntil([&] { return Ready()->CanStart(); }, 5.0));
  EXPECT_EQ(s.SettingInt(S::UserCarId), 10086);
  EXPECT_EQ(s.SettingInt(S::DayLoginCount), 2);
}

TEST_F(DialogScenario, UnlockDialogShowsTheModelAndGrantsTheCar) {
  const DRCar* car = Car(10086);
  ASSERT_NE(car, nullptr);
  auto* d = Open<UnlockCarDialogFrom>(104, std::any(car));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(TextOf(*d, "CarUnlockName"), car->CarName());
  engine::GameObject* holder = d->GetObj("CarMod");
  ASSERT_TRUE(s.RunUntil([&] { return holder->FindChild("Color18_1") != nullptr; }, 3.0));
  engine::GameObject* model = holder->FindChild("Color18_1");
  EXPECT_TRUE(model->ActiveSelf());
  EXPECT_EQ(holder->ChildCount(), 1);
  EXPECT_NEAR(model->GetTransform().LocalEulerAngles().x, 90.0f, 0.01f);

  // The dialog lies over the game's picture: its showroom camera leaves the screen as it is, and the
  // window's own ground covers the window.
  s.Advance(0.5);  // the dialog has come in
  auto* camera = engine::FindRelative(d->GetGameObject(), "UnlockCamera")->GetComponent<engine::Camera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(camera->ClearFlags(), engine::CameraClearFlags::SolidColor) << "a flat screen instead of the game";
  EXPECT_NE(camera->ClearFlags(), engine::CameraClearFlags::Skybox);
  {
    const engine::Rect window =
        engine::FindRelative(d->GetGameObject(), "Panel/Window")->GetComponent<engine::RectTransform>()->ScreenRect();
    const Backdrop b = BackdropOf(*d, *camera);
    ASSERT_GE(b.alpha, 0.0f) << "the window has a ground";
    EXPECT_NEAR(b.onWindow.x, window.x, 2.0f);
    EXPECT_NEAR(b.onWindow.y, window.y, 2.0f);
    EXPECT_NEAR(b.onWindow.width, window.width, 2.0f);
    EXPECT_NEAR(b.onWindow.height, window.height, 2.0f);
    EXPECT_NEAR(b.alpha, 1.0f, 1e-3f);
  }
  Press(*d, "Confirm");
  EXPECT_EQ(s.SettingInt(S::CarId(10086)), 1);
  EXPECT_EQ(s.SettingInt(S::UserCarId), 10086);
  EXPECT_EQ(Events(AnalyticsEvent::CarObtained, "10086"), 1);
  // While the dialog fades out the car stays in its window (the preview never shows empty), and the
  // window's ground fades with the dialog.
  ASSERT_TRUE(IsOpen(104));
  auto* group = d->GetGameObject()->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  int fadeFrames = 0;
  float faintest = 1.0f;
  ASSERT_TRUE(s.RunUntil([&] {
    if (!IsOpen(104)) return true;
    ++fadeFrames;
    EXPECT_TRUE(model->ActiveInHierarchy()) << "frame " << fadeFrames << " of the fade";
    const float alpha = BackdropOf(*d, *camera).alpha;
    EXPECT_NEAR(alpha, group->Alpha(), 0.02f) << "frame " << fadeFrames << " of the fade";
    faintest = std::min(faintest, alpha);
    return false;
  }, 2.0));
  EXPECT_GT(fadeFrames, 2) << "the dialog fades out";
  EXPECT_LT(faintest, 0.5f) << "the window's ground fades with the dialog";
  s.Frames(2);
  EXPECT_EQ(holder->ChildCount(), 0) << "closing destroys the model";
  EXPECT_TRUE(s.DataNodeBool(S::CanShowCarUnlock));

  // The next opening loads it again; the shown car follows the new choice.
  d = Open<UnlockCarDialogFrom>(104, std::any(Car(10006)));
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(s.RunUntil([&] { return d->GetObj("CarMod")->FindChild("Color2_1") != nullptr; }, 3.0));
  EXPECT_TRUE(s.RunUntil([&] { auto* shown = Ready()->MyCar(); return shown && shown->Available() && shown->GetEntityData()->TypeId() == 10086; }, 3.0));
}

TEST_F(DialogScenario, TheUnlockedCarComesInWithItsDialog) {
  // The dialog fades in and out; the 3D car, drawn whole whatever the dialog's opacity, grows and
  // shrinks with it instead of standing out of a window that is still nearly transparent. Twice: the
  // second opening of the same form starts small again.
  for (int carId : {10086, 10006}) {
    SCOPED_TRACE(carId);
    UIExtension::OpenUIForm(GameEntry::UI(), 104, std::any(Car(carId)));
    UnlockCarDialogFrom* d = nullptr;
    ASSERT_TRUE(s.RunUntil([&] { return (d = Find<UnlockCarDialogFrom>(104)) != nullptr; }, 5.0));
    auto* group = d->GetGameObject()->GetComponent<engine::CanvasGroup>();
    engine::GameObject* holder = d->GetObj("CarMod");
    ASSERT_NE(group, nullptr);
    const FaintWatch in = WatchWhileFaint(*group, *holder, [&] { return group->Alpha() >= 1.0f; });
    ASSERT_TRUE(in.done);
    EXPECT_GT(in.faintFrames, 0) << "the dialog fades in";
    EXPECT_LT(in.largest, 0.5f) << "the car was drawn big in a dialog less than half opaque";
    s.Frames(2);
    EXPECT_FLOAT_EQ(holder->GetTransform().LocalScale().x, 1.0f) << "the car at its full size once the dialog is in";
    ASSERT_TRUE(s.RunUntil([&] { return holder->ChildCount() == 1; }, 3.0));
    // Fading out, the car shrinks with the dialog instead of standing whole over the ready screen once
    // the window has all but gone.
    Press(*d, "Confirm");
    const FaintWatch out = WatchWhileFaint(*group, *holder, [&] { return !IsOpen(104); });
    ASSERT_TRUE(out.done);
    EXPECT_GT(out.faintFrames, 0) << "the dialog fades out";
    EXPECT_LT(out.largest, 0.5f) << "the car stood big in a dialog less than half opaque on its way out";
    s.Frames(2);
  }
}

TEST_F(DialogScenario, BestDistanceUnlocksCarsInTableOrder) {
  // The distance cars below 3000 m that are not owned, in table order.
  std::vector<int> expected;
  for (const DRCar* r : GameEntry::DataTable()->GetDataTable<DRCar>()->GetDataRows(
           [](const DRCar& c) { return c.BuyType() == 2 && c.Diamond() < 3000; }))
    expected.push_back(r->Id());
  ASSERT_GE(expected.size(), 2u);
  SetInt(S::GameMAXDis, 3000);
  SetInt(S::Guide1, 1);
  SetInt(S::CarId(expected.back()), 1);  // already owned: not offered
  expected.pop_back();
  ASSERT_TRUE(s.Relaunch());
  std::vector<int> shown;
  for (size_t i = 0; i < expected.size(); ++i) {
    UnlockCarDialogFrom* d = nullptr;
    ASSERT_TRUE(s.RunUntil([&] { return (d = Find<UnlockCarDialogFrom>(104)) != nullptr && d->Car(); }, 30.0)) << i;
    const int id = d->Car()->Id();
    shown.push_back(id);
    // The model on show is the announced car's own paint, wherever it sits on its page.
    const std::string model = "Color" + std::to_string((id - 10001) / 5 + 1) + "_" + std::to_string((id - 10001) % 5 + 1);
    engine::GameObject* holder = d->GetObj("CarMod");
    EXPECT_TRUE(s.RunUntil([&] { return holder->FindChild(model) != nullptr; }, 3.0)) << id << " shows no " << model;
    EXPECT_EQ(holder->ChildCount(), 1) << id;
    s.Advance(0.5);
    Press(*d, "Confirm");
    ASSERT_TRUE(s.RunUntil([&] { return !IsOpen(104); }, 2.0));
  }
  EXPECT_EQ(shown, expected);
  // 3000 m also passed level targets: the garage comes next with the level-up, then the screen is ready.
  UGuiForm* garage = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (garage = Find<UGuiForm>(103)) != nullptr; }, 5.0));
  s.Advance(1.0);
  Press(*garage, "Back");
  ASSERT_TRUE(s.RunUntil([&] { return Ready()->CanStart(); }, 10.0));
  for (int id : expected) EXPECT_EQ(s.SettingInt(S::CarId(id)), 1) << id;
}
