#pragma once
#include "game/shell/procedures/procedure_base.h"

namespace Quellar {

/// No splash is drawn: the launch logo belongs to the native side.
class ProcedureSplash : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
};

}  // namespace Quellar
