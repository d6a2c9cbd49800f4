#pragma once
#include "game/shell/procedures/procedure_base.h"

namespace Quellar {

/// First procedure: build info, language, resource variant, quality, sound settings, default dictionary.
class ProcedureLaunch : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;

 private:
  void InitLanguageSettings();
  void InitCurrentVariant();
  void InitQualitySettings();
  void InitSoundSettings();
};

}  // namespace Quellar
