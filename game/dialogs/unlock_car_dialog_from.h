#pragma once
// Announces a newly won car (form id 104) with its model; confirming makes it owned and current.
#include <any>
#include <memory>
#include <string>

#include "game/ui/ugui_form.h"

namespace Quellar {

class DRCar;

class UnlockCarDialogFrom : public UGuiForm {
 public:
  /// The model shown for a car: "Color" + page + "_1" (the page's first paint).
  static std::string ModelNameOf(int carId);

  const DRCar* Car() const { return car; }

  /// The confirm button.
  void OnSuerButtonClick();

  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;
  void OnDestroy() override;

 private:
  const DRCar* car = nullptr;
};

}  // namespace Quellar
