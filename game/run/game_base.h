#pragma once
// The run controller: sets a run up, advances it every frame, tears it down. SurvivalGame is the
// only concrete kind. The run itself (launch, flight, props, streaming, result) builds on this.
#include <vector>

namespace engine {
class GameObject;
}

namespace Quellar {

class Entity;

enum class GameMode : int { Survival = 0 };

enum class CarRunState : int { Acceleration = 0, Jump = 1, Normal = 2, Good = 3, Beautiful = 4, Fantastic = 5 };

enum class CarSkill : int {
  NoDecelerationOnSand = 1,
  DoubleBonus = 2,
  ExtraBonus = 3,
  CrashingCashCarrier = 4,
  ExtraBoost = 5,
  Phantom = 6,
  CrashToGetExtraBonus = 7,
  PerfectStart = 8,
  ShuffleCapability = 9,
};

class GameBase {
 public:
  virtual ~GameBase() = default;

  virtual Quellar::GameMode GameMode() const = 0;
  /// `car`: the logic of the car entity shown last (a Car).
  virtual void Initialize(float chooseZXAngle, Entity* car);
  virtual void Shutdown();
  virtual void Update(float elapseSeconds, float realElapseSeconds);

  /// The run's reward has been taken; the main procedure then returns to the ready screen.
  bool GameOver() const { return m_GameOver; }
  void SetGameOver(bool value) { m_GameOver = value; }

  /// Ground segment objects by segment index, registered as their scenes load.
  static std::vector<engine::GameObject*>& groundList();
  static std::vector<int>& nowXIndex();
  /// Sizes the static tables from the configuration's segment count.
  static void EnsureStaticTables(int loopMapSize);

 protected:
  Entity* myCar = nullptr;
  float chooseZXAngle = 0.0f;

 private:
  bool m_GameOver = false;
};

class SurvivalGame : public GameBase {
 public:
  Quellar::GameMode GameMode() const override { return Quellar::GameMode::Survival; }
  void Update(float elapseSeconds, float realElapseSeconds) override { GameBase::Update(elapseSeconds, realElapseSeconds); }

 private:
  float m_ElapseSeconds = 0.0f;
};

}  // namespace Quellar
