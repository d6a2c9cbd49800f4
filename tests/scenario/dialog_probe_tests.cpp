// Every form of the garage and the dialogs opens on the ready screen with its layout complete (no
// missing widget, clip, sprite or text), animates and closes again without an error.
#include "tests/scenario/dialog_scenario.h"

#include "framework/datatable/data_table_component.h"
#include "game/data/data_rows.h"
#include "game/dialogs/get_money_dialog_params.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

TEST_F(DialogScenario, EveryFormOpensAndClosesCleanly) {
  // The pointer is stored below as const DRCar*; an any_cast has to name exactly that type, so a
  // plain DRCar* would not match.
  const DRCar* car = GameEntry::DataTable()->GetDataTable<DRCar>()->GetDataRow(10086);
  ASSERT_NE(car, nullptr);
  struct Case {
    int id;
    std::any userData;
  } cases[] = {{103, {}}, {103, std::any(true)}, {101, GetMoneyDialogParams{1, 100}},
               {101, GetMoneyDialogParams{2, 40}}, {104, std::any(car)}, {105, std::any(2)},
               {106, std::any(3)}, {107, {}}, {108, {}}, {109, {}}};
  for (auto& c : cases) {
    // Errors() keeps growing for the whole scenario, so only the entries past this count are
    // charged to the current form.
    const size_t errorsBefore = s.Errors().size();
    // Open would find a guide that is already on screen at once, and not wait for the one asked
    // for here with 3 as its data.
    if (c.id == 106)
      if (auto* guide = Find<UGuiForm>(106)) UIExtension::CloseUIForm(GameEntry::UI(), guide);
    auto* form = Open<UGuiForm>(c.id, c.userData);
    ASSERT_NE(form, nullptr) << c.id;
    s.Advance(1.0);
    EXPECT_TRUE(IsOpen(c.id)) << c.id;
    form->Close(false);
    s.Advance(0.6);
    EXPECT_FALSE(IsOpen(c.id)) << c.id;
    auto errors = s.Errors();
    for (size_t i = errorsBefore; i < errors.size(); ++i) ADD_FAILURE() << "form " << c.id << ": " << errors[i];
  }
}

TEST_F(DialogScenario, WrongUserDataClosesWithAMessageAndLetsTheReadyScreenGoOn) {
  struct Case {
    int id;
    const char* message;
  } cases[] = {{101, "The reward dialog was opened without its reward"},
               {104, "The unlock dialog was opened without a car"},
               {105, "The daily login dialog was opened without its day"},
               {106, "The guide was opened without its step"}};
  for (const auto& c : cases) {
    if (auto* guide = Find<UGuiForm>(106)) UIExtension::CloseUIForm(GameEntry::UI(), guide);
    // Cleared for each case, so a true value afterwards was set during this attempt.
    Nodes().SetBool(S::CanShowCarUnlock, false);
    // The request goes straight to UIExtension because Open would wait up to five seconds for a
    // form that is expected to stay closed.
    UIExtension::OpenUIForm(GameEntry::UI(), c.id, std::any(std::string("not the data")));
    s.Frames(5);
    EXPECT_FALSE(IsOpen(c.id)) << c.id;
    EXPECT_TRUE(s.LogContains(c.message)) << c.id;
    if (c.id != 106) {
      EXPECT_TRUE(s.DataNodeBool(S::CanShowCarUnlock)) << c.id;
    }
  }
}
