/*
 * Keeps a group's forms in m_Forms, top first, and tells their logic when their state changes. Add
 * and MoveToTop only edit the list; depths and hooks follow when Refresh walks it, so a change to
 * the stack needs a Refresh after it. Remove sends its own cover and pause hooks first, because a
 * form off the list is no longer visited. Hooks can change the list during a walk, so an Info
 * pointer is looked up again before it is used after a hook.
 */
#include "framework/ui/ui_group.h"

#include <algorithm>

#include "engine/core/world.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_form_logic.h"

namespace framework {

namespace {
template <typename F>
void CallHook(UIForm* form, const char* what, F&& fn) {
  if (UIFormLogic* logic = form->Logic()) engine::World::Guard(what, [&] { fn(*logic); });
}
}  // namespace

void UIGroup::SetPause(bool pause) {
  if (m_Pause == pause) return;
  m_Pause = pause;
  Refresh();
}

UIGroup::Info* UIGroup::Find(const UIForm* form) {
  for (auto& i : m_Forms)
    if (i.form == form) return &i;
  return nullptr;
}

const UIGroup::Info* UIGroup::Find(const UIForm* form) const {
  for (auto& i : m_Forms)
    if (i.form == form) return &i;
  return nullptr;
}

bool UIGroup::HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
bool UIGroup::HasUIForm(const std::string& uiFormAssetName) const { return GetUIForm(uiFormAssetName) != nullptr; }

UIForm* UIGroup::GetUIForm(int serialId) const {
  for (auto& i : m_Forms)
    if (i.form->SerialId() == serialId) return i.form;
  return nullptr;
}

UIForm* UIGroup::GetUIForm(const std::string& uiFormAssetName) const {
  for (auto& i : m_Forms)
    if (i.form->UIFormAssetName() == uiFormAssetName) return i.form;
  return nullptr;
}

std::vector<UIForm*> UIGroup::GetUIForms(const std::string& uiFormAssetName) const {
  std::vector<UIForm*> out;
  for (auto& i : m_Forms)
    if (i.form->UIFormAssetName() == uiFormAssetName) out.push_back(i.form);
  return out;
}

std::vector<UIForm*> UIGroup::GetAllUIForms() const {
  std::vector<UIForm*> out;
  for (auto& i : m_Forms) out.push_back(i.form);
  return out;
}

bool UIGroup::IsCovered(const UIForm* form) const {
  const Info* i = Find(form);
  return i && i->covered;
}

bool UIGroup::IsPaused(const UIForm* form) const {
  const Info* i = Find(form);
  return i && i->paused;
}

void UIGroup::Add(UIForm* form) {
  // With both flags set, the first Refresh that finds the form on top of an unpaused group sends
  // OnResume and then OnReveal.
  m_Forms.insert(m_Forms.begin(), Info{form, true, true});
  form->m_Group = this;
}

void UIGroup::Remove(UIForm* form) {
  Info* i = Find(form);
  if (!i) return;
  // A form leaves covered and paused, like one that was pushed down.
  if (!i->covered) {
    i->covered = true;
    CallHook(form, "UIFormLogic.OnCover", [](UIFormLogic& l) { l.OnCover(); });
  }
  // OnCover may have changed m_Forms, which can move or drop the entry i pointed to.
  i = Find(form);
  if (i && !i->paused) {
    i->paused = true;
    CallHook(form, "UIFormLogic.OnPause", [](UIFormLogic& l) { l.OnPause(); });
  }
  // Erased by form, not through i, since OnPause may have shifted the entries.
  m_Forms.erase(std::remove_if(m_Forms.begin(), m_Forms.end(), [&](const Info& x) { return x.form == form; }),
                m_Forms.end());
  form->m_DepthInUIGroup = 0;
}

void UIGroup::MoveToTop(UIForm* form) {
  auto it = std::find_if(m_Forms.begin(), m_Forms.end(), [&](const Info& x) { return x.form == form; });
  if (it == m_Forms.end() || it == m_Forms.begin()) return;
  // Copied because erase invalidates the iterator; the flags travel along, so the next Refresh
  // still compares against the form's old state.
  Info info = *it;
  m_Forms.erase(it);
  m_Forms.insert(m_Forms.begin(), info);
}

void UIGroup::Refresh() { Refresh(false); }

void UIGroup::Refresh(bool allDepths) {
  // Hooks may open, close or refocus forms: walk a snapshot, and walk again if the stack changed.
  if (m_Refreshing) {
    m_RefreshAgain = true;
    return;
  }
  m_Refreshing = true;
  // At most eight passes run, so hooks that keep changing the stack cannot loop forever.
  int passes = 0;
  do {
    m_RefreshAgain = false;
    std::vector<UIForm*> snapshot = GetAllUIForms();
    bool pause = m_Pause;
    bool cover = false;
    // With three forms, the top one gets depth 3 and the bottom one 1.
    int depth = static_cast<int>(snapshot.size());
    for (UIForm* form : snapshot) {
      if (!Find(form)) {
        m_RefreshAgain = true;
        continue;
      }
      // allDepths reports even an unchanged place, as OnDepthChanged also carries the group's
      // depth.
      if (form->m_DepthInUIGroup != depth || allDepths) {
        form->m_DepthInUIGroup = depth;
        const int groupDepth = m_Depth;
        const int inGroup = depth;
        CallHook(form, "UIFormLogic.OnDepthChanged", [&](UIFormLogic& l) { l.OnDepthChanged(groupDepth, inGroup); });
      }
      --depth;
      Info* i = Find(form);
      if (!i) continue;
      if (pause) {
        if (!i->covered) {
          i->covered = true;
          CallHook(form, "UIFormLogic.OnCover", [](UIFormLogic& l) { l.OnCover(); });
        }
        if ((i = Find(form)) && !i->paused) {
          i->paused = true;
          CallHook(form, "UIFormLogic.OnPause", [](UIFormLogic& l) { l.OnPause(); });
        }
        continue;
      }
      if (i->paused) {
        i->paused = false;
        CallHook(form, "UIFormLogic.OnResume", [](UIFormLogic& l) { l.OnResume(); });
      }
      // Set only after the form's own resume, so it pauses just the forms below. With A over B
      // over C and only B pausing, A and B run, B is covered, and C is covered and paused.
      if (form->PauseCoveredUIForm()) pause = true;
      if (!(i = Find(form))) continue;
      if (cover) {
        if (!i->covered) {
          i->covered = true;
          CallHook(form, "UIFormLogic.OnCover", [](UIFormLogic& l) { l.OnCover(); });
        }
      } else {
        if (i->covered) {
          i->covered = false;
          CallHook(form, "UIFormLogic.OnReveal", [](UIFormLogic& l) { l.OnReveal(); });
        }
        cover = true;
      }
    }
    allDepths = false;
  } while (m_RefreshAgain && ++passes < 8);
  m_Refreshing = false;
}

}  // namespace framework
