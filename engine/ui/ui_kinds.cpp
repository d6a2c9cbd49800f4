// The engine/ui folder's kinds, registered under the names content files use.
#include "engine/engine_kinds.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/paged_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_collector.h"

namespace engine {

// Maps the type names used in content to component classes. The initialiser of the function's
// static runs once, so further calls register nothing again. A new widget needs its line here
// before content can name it. The strings are a contract with existing layouts: renaming a class
// is harmless, but changing its string breaks the files that use it.
void RegisterEngineUiKinds() {
  static const bool registered = [] {
    auto& components = ComponentRegistry::Instance();
    components.Register<Button>("Button");
    components.Register<Canvas>("Canvas");
    components.Register<GraphicRaycaster>("GraphicRaycaster");
    components.Register<CanvasGroup>("CanvasGroup");
    components.Register<EventTrigger>("EventTrigger");
    components.Register<Image>("Image");
    components.Register<PagedView>("PagedView");
    components.Register<RectTransform>("RectTransform");
    components.Register<Text>("Text");
    components.Register<ContentSizeFitter>("ContentSizeFitter");
    components.Register<Toggle>("Toggle");
    components.Register<ToggleGroup>("ToggleGroup");
    components.Register<RectMask>("RectMask");
    // The value only gives the static something to hold.
    return true;
  }();
  (void)registered;
}

}  // namespace engine
