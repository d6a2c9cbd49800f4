// Routines: started on a host component, resumed by the frame loop when what they wait for has come,
// stopped with their host.
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world_internal.h"

namespace engine {

// A refused start returns 0. Otherwise the id comes back even if the routine ends before its first
// wait; the entry is then marked dead and left for RunRoutines to drop.
RoutineId World::StartRoutine(Component* host, Routine routine) {
  if (!routine.Valid()) return 0;
  if (!host || host->m_Destroyed || !host->m_GameObject->ActiveInHierarchy()) {
    Log::Warning("Routine could not be started because the host object '{0}' is inactive.",
                 host && host->m_GameObject ? host->m_GameObject->Name() : std::string("null"));
    return 0;
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = m_NextRoutineId++;
  entry->host = host;
  entry->stack.push_back(routine.Release());
  // The entry lives on the heap, so raw stays valid if the routine starts others while it runs and
  // m_Routines reallocates.
  RoutineEntry* raw = entry.get();
  RoutineId id = raw->id;
  m_Routines.push_back(std::move(entry));
  // Runs at once up to its first wait.
  if (!ResumeRoutine(*raw)) raw->dead = true;
  return id;
}

// Only marks the entry, because it may be the one now running; its frames are destroyed later, in
// RunRoutines.
void World::StopRoutine(RoutineId id) {
  for (auto& r : m_Routines)
    if (r->id == id) r->dead = true;
}

void World::StopRoutinesOf(const Component* host) {
  for (auto& r : m_Routines)
    if (r->host == host) r->dead = true;
}

void World::StopRoutinesOf(const GameObject* object) {
  for (auto& r : m_Routines)
    if (r->host && r->host->m_GameObject == object) r->dead = true;
}

int World::RoutineCount() const {
  int n = 0;
  for (auto& r : m_Routines)
    if (!r->dead) ++n;
  return n;
}

// Resumes the innermost coroutine on the stack again and again, entering children and returning to
// parents, until one waits for something the frame loop must bring. False means the routine is
// over and the caller must mark it dead.
bool World::ResumeRoutine(RoutineEntry& e) {
  e.running = true;
  bool alive = true;
  while (true) {
    Routine::Handle top = e.stack.back();
    auto& p = top.promise();
    // Cleared before resuming, because the awaitable reached next sets them anew.
    p.wait = WaitKind::None;
    p.condition = nullptr;
    top.resume();
    if (p.error) {
      std::exception_ptr err = p.error;
      p.error = nullptr;
      try {
        std::rethrow_exception(err);
      } catch (...) {
        LogCurrentException(("routine of '" + e.host->m_GameObject->Name() + "'").c_str());
      }
      // An exception in a nested coroutine ends the whole routine; its parents on the stack are
      // not resumed and cannot catch it.
      alive = false;
      break;
    }
    if (e.dead) { alive = false; break; }  // stopped from inside
    if (top.done()) {
      top.destroy();
      e.stack.pop_back();
      if (e.stack.empty()) { alive = false; break; }
      e.stack.back().promise().wait = WaitKind::None;
      continue;  // the parent goes on at once
    }
    if (p.wait == WaitKind::Nested) {
      Routine::Handle child = p.nested;
      p.nested = {};
      e.stack.push_back(child);
      continue;
    }
    break;  // waiting
  }
  e.running = false;
  return alive;
}

void World::RunRoutines(bool endOfFrame) {
  size_t n = m_Routines.size();
  // n is fixed up front, so routines started during this pass, which have already run to their
  // first wait, are not looked at until a later one.
  for (size_t i = 0; i < n && i < m_Routines.size(); ++i) {
    RoutineEntry* e = m_Routines[i].get();
    if (e->dead || e->stack.empty()) continue;
    // Deactivating the host ends the routine for good; it does not go on when the host becomes
    // active again.
    if (e->host->m_Destroyed || !e->host->m_GameObject->ActiveInHierarchy()) {
      e->dead = true;
      continue;
    }
    auto& p = e->stack.back().promise();
    bool ready = false;
    if (endOfFrame) {
      ready = p.wait == WaitKind::EndOfFrame;
    } else {
      switch (p.wait) {
        // The small tolerance absorbs rounding in the summed time: 1.9999999999 already meets a
        // deadline of 2.0.
        case WaitKind::Seconds: ready = m_Time.time + 1e-9 >= p.waitUntilTime; break;
        // A wait begun in frame 10 is ready from frame 11, even if this pass comes later in frame
        // 10.
        case WaitKind::NextFrame: ready = m_Time.frameCount > p.waitFrame; break;
        case WaitKind::None: ready = true; break;
        case WaitKind::Until: {
          bool ok = Guard("routine condition", [&] { ready = p.condition && p.condition(); });
          if (!ok) { e->dead = true; continue; }
          break;
        }
        case WaitKind::EndOfFrame:
        case WaitKind::Nested: break;
      }
    }
    if (ready && !ResumeRoutine(*e)) e->dead = true;
  }
  // Drop finished and stopped routines (never one that is running further up the stack).
  auto it = std::remove_if(m_Routines.begin(), m_Routines.end(), [](auto& r) {
    if (!r->dead || r->running) return false;
    r->DestroyFrames();
    return true;
  });
  m_Routines.erase(it, m_Routines.end());
}

// ---------------------------------------------------------------- awaitables

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  World* w = World::Current();
  h.promise().wait = WaitKind::Seconds;
  h.promise().waitUntilTime = (w ? w->GetTime().time : 0.0) + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  World* w = World::Current();
  h.promise().wait = WaitKind::NextFrame;
  h.promise().waitFrame = w ? static_cast<long>(w->GetTime().frameCount) : 0;
}

}  // namespace engine
