#pragma once
// The kinds of prop on the road, named from the type id its PropData carries.
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace Quellar {

enum class PropKind : int {
  None = 0,       // any other type id: nothing happens
  Invincibility,  // 2: ten seconds of invincibility
  Money,          // 3: 500 money; the prop stays in place
  CashCarrier,    // 4: 5000 money while invincible or with CrashingCashCarrier
  ObstacleCar,    // 100: smashed for 50 money, counts as a car hit
  Obstacle,       // 101: smashed for 50 money
  SpeedPad,       // 200..209: a forward push of speedUpV[type id - 200]
  Diamond,        // 30000: one diamond
};

/// The first and last type id of a speed pad.
constexpr int kFirstSpeedPadType = 200;
constexpr int kLastSpeedPadType = 209;

constexpr PropKind PropKindOf(int typeId) {
  switch (typeId) {
    case 2:
      return PropKind::Invincibility;
    case 3:
      return PropKind::Money;
    case 4:
      return PropKind::CashCarrier;
    case 100:
      return PropKind::ObstacleCar;
    case 101:
      return PropKind::Obstacle;
    case 30000:
      return PropKind::Diamond;
    default:
      return typeId >= kFirstSpeedPadType && typeId <= kLastSpeedPadType ? PropKind::SpeedPad : PropKind::None;
  }
}

/// One contact as the effects see it: the prop's object (may be null), where it was, its type id.
struct PropContact {
  engine::GameObject* object = nullptr;
  engine::Vector3 position{0.0f};
  int typeId = 0;
};

}  // namespace Quellar
