#pragma once
// Small pieces the dialogs and the garage share: the main form, localized argument words, playing a
// state on a form's own animator, and loading the showroom car models.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace Quellar {

class MenuForm;
class UGuiForm;

namespace DialogSupport {

/// The open main form (form id 100), or null.
MenuForm* MainForm();

/// A word the code passes as a text argument ("claim", "Double", "LOCKED", "3000M UNLOCK"...) in the
/// current language: its "Arg." entry when the dictionary has one, else the word itself.
std::string ArgText(const std::string& word);

/// Plays `stateName` from the start on the animator of the form's root object. A form without one
/// logs a warning (the dialog still works, it only does not animate).
void PlayFormState(UGuiForm& form, const std::string& stateName);

/// The model "Color<page>_<position>".
std::string CarModelName(int page, int position);

/// Where a loaded car model goes; null when its holder is gone (the model is then dropped).
using ModelHolder = std::function<engine::GameObject*()>;
/// Runs with the placed model (a new instance, or the one the holder already had).
using ModelPlaced = std::function<void(engine::GameObject* model)>;

/// Loads the entity asset "Color/<modelName>" and, when it arrives, puts an instance named `modelName`
/// under the holder at local position 0, rotation (90, 0, 0) and scale 1. A holder that already has a
/// child of that name (two requests crossed) keeps it and gets no second one. A failed load logs the
/// loader's message. Nothing happens once `alive` (the asking form) is gone.
void LoadCarModel(const std::string& modelName, engine::WeakHandle<const engine::Component> alive, ModelHolder holder, ModelPlaced placed = {});

/// Places an instantiated or existing model under `holder` as LoadCarModel does.
void PlaceCarModel(engine::GameObject* model, engine::GameObject* holder, const std::string& modelName);

}  // namespace DialogSupport

}  // namespace Quellar
