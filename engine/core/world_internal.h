#pragma once
// What the world's source files share: a routine's record and the logging of a caught exception.
#include <algorithm>
#include <vector>

#include "engine/core/world.h"

namespace engine {

struct World::RoutineEntry {
  RoutineId id = 0;
  Component* host = nullptr;
  std::vector<Routine::Handle> stack;  // back() is the innermost running routine
  bool dead = false;
  bool running = false;

  void DestroyFrames() {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      // A frame waiting on a nested routine owns that handle too.
      if (auto nested = it->promise().nested) {
        it->promise().nested = {};
        if (std::find(stack.begin(), stack.end(), nested) == stack.end()) nested.destroy();
      }
      it->destroy();
    }
    stack.clear();
  }
};

/// Logs the exception being handled (call it inside a catch), naming `what` it came from.
void LogCurrentException(const char* what);

}  // namespace engine
