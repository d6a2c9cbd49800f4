#pragma once

namespace Quellar {

/// User data of the reward dialog: Mode 1 pays a run's money, Mode 2 the offline earnings.
struct GetMoneyDialogParams {
  int Mode = 1;
  int Money = 0;
  /// A run reward for a run that beat the best distance (the title says so).
  bool NewRecord = false;
};

}  // namespace Quellar
