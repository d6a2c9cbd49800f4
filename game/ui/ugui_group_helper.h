#pragma once
// The per-group object of the UI manager: a sorting canvas at the group's depth x 10000, so every
// form of a higher group draws above every form of a lower one.
#include "framework/ui/ui_group.h"

namespace engine {
class Canvas;
}

namespace Quellar {

class UGuiGroupHelper : public framework::UIGroupHelperBase {
 public:
  static constexpr int DepthFactor = 10000;

  void SetDepth(int depth) override;
  int Depth() const { return m_Depth; }
  engine::Canvas* CachedCanvas() const { return m_CachedCanvas; }

  void Awake() override;
  void Start() override;

 private:
  engine::Canvas* EnsureCanvas();
  int m_Depth = 0;
  engine::Canvas* m_CachedCanvas = nullptr;
};

}  // namespace Quellar
