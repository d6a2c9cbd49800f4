#pragma once
// The game's procedure base: says whether a message raised while it is current uses the
// platform's native dialog instead of the game's dialog form.
#include "framework/procedure/procedure_base.h"
#include "framework/procedure/procedure_owner.h"

namespace Quellar {

using ProcedureOwner = framework::ProcedureOwner;

class ProcedureBase : public framework::ProcedureBase {
 public:
  virtual bool UseNativeDialog() const = 0;
};

}  // namespace Quellar
