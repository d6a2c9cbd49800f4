/*
 * Carries out actions that layout content asks for by name. ReceiveMessage matches the method
 * name, turns the text argument into a number or an object or passes it on as text, and calls the
 * matching public method. Those methods hand the work to the sound, UI or event component, or to
 * an animator or particle system. Numbers go through ParseIntArgument, which throws on bad text
 * before the action starts, and object paths go through Resolve.
 */
#include "game/ui/ui_helper.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/exceptions.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/ui_event.h"
#include "framework/event/event_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/sound_extension.h"
#include "game/run/game_events.h"
#include "game/shell/game_entry.h"
#include "game/ui/ui_extension.h"
#include "game/ui/ui_parse.h"

namespace Quellar {

void UIHelper::PlayUISound(int uiSoundId) { SoundExtension::PlayUISound(GameEntry::Sound(), uiSoundId); }

void UIHelper::PlayAnimation(const std::string& name) {
  auto* animator = GetGameObject()->GetComponent<engine::Animator>();
  if (!animator) throw engine::NullReferenceException("'" + GetGameObject()->Name() + "' has no animator.");
  animator->Play(name, 0, 0.0f);
}

void UIHelper::PlayParticleSystem(engine::ParticleSystem* particleSystem) {
  if (!particleSystem) throw engine::NullReferenceException("There is no particle system to play.");
  particleSystem->Play();
}

void UIHelper::PlayAnimation222(engine::Animator* animator) {
  if (!animator) throw engine::NullReferenceException("There is no animator to play.");
  animator->Play("11", 0, 0.0f);
}

void UIHelper::OpenUIForm(int formId) { UIExtension::OpenUIForm(GameEntry::UI(), formId); }

void UIHelper::CloseUIForm(framework::UIForm* uiForm) {
  if (uiForm && GameEntry::UI()) GameEntry::UI()->CloseUIForm(uiForm);
}

void UIHelper::AnimationFrameEvnet(const std::string& eventName) {
  // With no event component the event is dropped without an error.
  if (auto* ev = GameEntry::Event()) ev->Fire(this, std::make_shared<AnimationFrameEvnetArgs>(eventName));
}

// An empty path means this behaviour's own object; other paths are searched for relative to it.
engine::GameObject* UIHelper::Resolve(const std::string& path) const {
  return path.empty() ? GetGameObject() : engine::FindRelative(GetGameObject(), path);
}

bool UIHelper::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "AnimationFrameEvnet") {
    AnimationFrameEvnet(argument);
  } else if (method == "PlayUISound") {
    PlayUISound(ParseIntArgument(argument, method));
  } else if (method == "PlayAnimation") {
    PlayAnimation(argument);
  } else if (method == "PlayParticleSystem") {
    engine::GameObject* g = Resolve(argument);
    // A missing object and a missing component both arrive as null, which PlayParticleSystem turns
    // into an exception.
    PlayParticleSystem(g ? g->GetComponent<engine::ParticleSystem>() : nullptr);
  } else if (method == "PlayAnimation222") {
    engine::GameObject* g = Resolve(argument);
    PlayAnimation222(g ? g->GetComponent<engine::Animator>() : nullptr);
  } else if (method == "OpenUIForm") {
    OpenUIForm(ParseIntArgument(argument, method));
  } else if (method == "CloseUIForm") {
    engine::GameObject* g = Resolve(argument);
    // The search goes up through the parents, so the path may name an object inside the form.
    // Finding no form does nothing, unlike the play messages, which throw.
    CloseUIForm(g ? g->GetComponentInParent<framework::UIForm>() : nullptr);
  } else {
    // False means only that the name is unknown here. A known name returns true even if its action
    // had no effect, such as opening a single-instance form that is already open.
    return false;
  }
  return true;
}

void UIHelper::OnCollisionEnter(const engine::Collision& collision) {
  engine::Log::Info("collision = {0}", collision.gameObject ? collision.gameObject->Name() : std::string());
}

}  // namespace Quellar
