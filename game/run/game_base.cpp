#include "game/run/game_base.h"

#include <cstddef>

namespace Quellar {

std::vector<engine::GameObject*>& GameBase::groundList() {
  static std::vector<engine::GameObject*> list;
  return list;
}

std::vector<int>& GameBase::nowXIndex() {
  static std::vector<int> list;
  return list;
}

void GameBase::EnsureStaticTables(int loopMapSize) {
  if (loopMapSize < 0) loopMapSize = 0;
  if (static_cast<int>(groundList().size()) != loopMapSize) groundList().assign(static_cast<size_t>(loopMapSize), nullptr);
  if (static_cast<int>(nowXIndex().size()) != loopMapSize) nowXIndex().assign(static_cast<size_t>(loopMapSize), 0);
}

void GameBase::Initialize(float angle, Entity* car) {
  m_GameOver = false;
  chooseZXAngle = angle;
  myCar = car;
}

void GameBase::Shutdown() {}

void GameBase::Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

}  // namespace Quellar
