#pragma once
// The "Quality" developer window of the debug console: picks the quality level (Fastest .. Fantastic)
// at once and keeps it for the next launch, and lists what the renderer spends at that level.
#include "framework/debugger/debugger_window.h"

namespace Quellar {

class QualityDebuggerWindow : public framework::IDebuggerWindow {
 public:
  void OnDraw() override;

  /// Applies `level` (clamped to the engine's levels) and saves it as "Setting.QualityLevel".
  static void SetQualityLevel(int level);
};

}  // namespace Quellar
