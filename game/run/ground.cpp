/*
 * Keeps the GroundData handed over in the show call's user data; data of another type leaves
 * groundData null and logs an error.
 */
#include "game/run/ground.h"

#include "engine/core/log.h"
#include "framework/entity/entity_logic_registry.h"

namespace Quellar {

void Ground::OnInit(const std::any& userData) { Entity::OnInit(userData); }

void Ground::OnShow(const std::any& userData) {
  Entity::OnShow(userData);
  groundData = std::dynamic_pointer_cast<GroundData>(EntityDataFrom(userData));
  if (!groundData) engine::Log::Error("groundData data is invalid.");
}

}  // namespace Quellar
