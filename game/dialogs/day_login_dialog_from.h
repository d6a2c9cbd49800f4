#pragma once
// The daily login gift (form id 105): diamonds on days 1 and 3, a car on days 2, 4 and 5.
#include <any>
#include <string>

#include "game/ui/ugui_form.h"

namespace Quellar {

class DayLoginDialogFrom : public UGuiForm {
 public:
  /// The gift of a login day: diamonds, or a car (any day other than 1 to 4 gives day 5's car).
  struct Gift {
    int diamonds = 0;
    int carId = 0;
  };
  static Gift GiftOf(int day);

  int Day() const { return day; }

  /// The confirm button: grants the gift.
  void OnSuerButtonClick();

  void OnOpen(const std::any& userData) override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;

 private:
  int day = 0;
};

}  // namespace Quellar
