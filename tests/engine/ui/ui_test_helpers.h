#pragma once
// A headless world with the UI systems and helpers to build canvases and widgets in a few lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"

namespace uitest {

using namespace engine;

struct UIFixture : ::testing::Test {
  UIFixture() {
    Screen::Reset();
    Input::Reset();
    InstallUIModule(world);
  }
  ~UIFixture() override {
    Input::Reset();
    Screen::Reset();
  }

  GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0, bool raycaster = true) {
    GameObject* g = world.CreateObject(name);
    g->AddComponent<RectTransform>();
    auto* c = g->AddComponent<Canvas>();
    c->SetSortingOrder(sortingOrder);
    if (raycaster) g->AddComponent<GraphicRaycaster>();
    return g;
  }

  /// A widget with a RectTransform (centre anchors unless given) and, unless told otherwise, an Image.
  GameObject* MakeWidget(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, bool image = true,
                         Vector2 anchorMin = Vector2(0.5f), Vector2 anchorMax = Vector2(0.5f)) {
    GameObject* g = world.CreateObject(name, parent);
    auto* rt = g->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    if (image) g->AddComponent<Image>();
    return g;
  }

  /// Screen pixels of a canvas point at the default 720x1280 screen (y flips).
  static Vector2 At(float cx, float cy) { return {cx, 1280.0f - cy}; }

  void Frames(int n) { world.StepFrames(n, 1.0 / 60.0); }

  World world{std::make_unique<TestClock>()};
};

}  // namespace uitest
