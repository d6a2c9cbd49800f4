/*
 * Shows the task slots and pays out a claimed task. The settings hold which Challenge row each
 * slot has, the progress counters and the claimed flags; the form reads them on opening and keeps
 * no copy. ShowSlot passes them through ViewOf, which does the arithmetic, and SetReceive sets the
 * button. A claim arrives by name through ReceiveMessage, pays through Wallet, updates the button
 * and stores the flag.
 */
#include "game/dialogs/challenge_dialog_from.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "framework/datatable/data_table_component.h"
#include "framework/localization/localization_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
#include "game/data/wallet.h"
#include "game/dialogs/control_look.h"
#include "game/dialogs/dialog_support.h"
#include "game/native/sdk_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

namespace {
const DRChallenge* TaskRow(int slot) {
  // A slot with nothing stored looks up id 0, so the callers must expect nullptr.
  return DataTableExtension::FindRow<DRChallenge>(GameEntry::Setting()->GetInt(S::Task(slot), 0));
}
std::string Slot(const char* prefix, int slot, const char* suffix = "") {
  // Builds a control's name: "Task", 2 and "Text" give "Task2Text".
  return prefix + std::to_string(slot) + suffix;
}
// The task's description in the player's language; the table's own (English) text only when the
// dictionary has none, which the content check rules out for the shipped tasks.
std::string DescriptionOf(const DRChallenge& row) {
  const std::string key = "Challenge." + std::to_string(row.Id());
  auto* localization = GameEntry::Localization();
  if (localization && localization->HasRawString(key)) return localization->GetString(key);
  Log::Warning("Task {0} has no text '{1}' in the dictionary; its table text is shown.", row.Id(), key);
  return row.Desc();
}
}  // namespace

ChallengeDialogFrom::SlotView ChallengeDialogFrom::ViewOf(int counter, int count, bool claimed) {
  SlotView v;
  // With a target of 5, a counter of 7 gives progress 5 and a full bar, and a counter of 2 gives a
  // fill of 0.4 and no claim.
  v.progress = std::min(counter, count);
  // A target of zero (a bad row) counts as done rather than dividing by it.
  v.fill = count > 0 ? static_cast<float>(v.progress) / static_cast<float>(count) : 1.0f;
  v.claimed = claimed;
  // A target of zero passes this test as well, since a counter of 0 or more is capped to 0.
  v.claimable = v.progress >= count && !claimed;
  return v;
}

void ChallengeDialogFrom::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // Slots count from 1, as they do in the control names and setting keys.
  for (int slot = 1; slot <= SlotCount; ++slot) ShowSlot(slot);
  GameEntry::SDK()->OnEvent(AnalyticsEvent::TaskOpen);
  DialogSupport::PlayFormState(*this, "FormIn");
}

void ChallengeDialogFrom::ShowSlot(int slot) {
  const DRChallenge* row = TaskRow(slot);
  if (!row) {
    Log::Warning("Task slot {0} holds no task of the Challenge table; it shows as empty.", slot);
    UpdataText(Slot("Task", slot, "Text"), {std::string()});
    UpdataText(Slot("JinDuTiao", slot, "Text"), {0, 0});
    // The bar's name carries the slot number twice: "TaskJinDuTiao22" for slot 2.
    UpdateFillAmount("TaskJinDuTiao" + std::to_string(slot) + std::to_string(slot), 0.0f);
    SetReceive(slot, false, false);
    return;
  }
  UpdataText(Slot("Task", slot, "Text"), {DescriptionOf(*row)});
  UpdataText(Slot("Diamond", slot, "Text"), {row->Diamond()});
  UpdataText(Slot("Gold", slot, "Text"), {row->Money()});
  auto* settings = GameEntry::Setting();
  const bool claimed = settings->GetInt(S::FinishTask(slot), 0) != 0;
  // The counter belongs to the type of challenge and not to the slot, so two slots with tasks of
  // one type advance together, each against its own target.
  SlotView v = ViewOf(settings->GetInt(S::TaskFinishType(row->ChallengeType()), 0), row->Count(), claimed);
  UpdataText(Slot("JinDuTiao", slot, "Text"), {v.progress, row->Count()});
  UpdateFillAmount("TaskJinDuTiao" + std::to_string(slot) + std::to_string(slot), v.fill);
  SetReceive(slot, v.claimable, claimed);
}

void ChallengeDialogFrom::SetReceive(int slot, bool clickable, bool claimed) {
  // A claimed task passes no reason, and ControlLook stays silent without one: pressing it
  // explains nothing, while an unfinished task says why.
  ControlLook::Set(GetObj(Slot("ReceiveButton", slot)), clickable, claimed ? "" : "Why.TaskNotDone");
  UpdataText(Slot("Receive", slot), {DialogSupport::ArgText(claimed ? "claimed" : "claim")});
}

void ChallengeDialogFrom::OnReceiveButtonClick(int index) {
  // The index comes from a message's text, so it is checked before it becomes part of a setting
  // key.
  if (index < 1 || index > SlotCount) {
    Log::Warning("There is no task slot {0}.", index);
    return;
  }
  auto* settings = GameEntry::Setting();
  // Only a clickable button leads here; a second press of the same frame must not pay twice.
  if (settings->GetInt(S::FinishTask(index), 0) != 0) return;
  const DRChallenge* row = TaskRow(index);
  if (!row) {
    Log::Warning("Task slot {0} holds no task of the Challenge table.", index);
    return;
  }
  Wallet wallet(*settings);
  // Each of these adds saves on its own and clamps at the largest int.
  wallet.AddDiamonds(row->Diamond());
  wallet.AddMoney(row->Money());
  // The claimed state is passed in directly because the stored flag is still unset at this point;
  // running ShowSlot here would show the task as unclaimed.
  SetReceive(index, false, true);
  PlayParticleSystem("UIDiamond");
  PlayParticleSystem(Slot("huodeche", index));
  GameEntry::SDK()->OnEvent(AnalyticsEvent::TaskReward, std::to_string(row->Id()));
  settings->SetInt(S::FinishTask(index), 1);
  // The flag needs this Save, as those inside Wallet ran before it was set.
  settings->Save();
}

void ChallengeDialogFrom::OnClose(bool isShutdown, const std::any& userData) {
  UGuiForm::OnClose(isShutdown, userData);
  // Claims change the balances without telling the menu, so it is flushed when the dialog closes.
  // At shutdown the menu is left alone.
  if (isShutdown) return;
  if (MenuForm* menu = DialogSupport::MainForm()) menu->Flush();
}

bool ChallengeDialogFrom::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "OnReceiveButtonClick") {
    int index = 0;
    try {
      // std::stoi throws for text with no leading number and for one too large for an int; "2x"
      // reads as 2.
      index = std::stoi(argument);
    } catch (const std::exception&) {
      Log::Error("The claim button's argument '{0}' is not a slot number.", argument);
      // Still answered with true: the message was meant for this form, so the base class is not
      // asked to handle it.
      return true;
    }
    OnReceiveButtonClick(index);
    return true;
  }
  return UGuiForm::ReceiveMessage(method, argument);
}

}  // namespace Quellar
