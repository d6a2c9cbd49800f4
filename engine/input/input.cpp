/*
 * Collects raw and scripted input events and turns them into per-frame pointer and key state. The
 * feeding calls only append to a queue, and the injection calls append whole frames to a script.
 * BeginFrame clears last frame's flags, merges the queue with one script frame, lets the hook edit
 * the result and applies it. The queries read that applied state, so a queued event is invisible
 * to them until the next BeginFrame.
 */
#include "engine/input/input.h"

#include <bitset>
#include <deque>
#include <map>

namespace engine {

namespace {
struct PointerInfo {
  bool down = false;
  bool downThisFrame = false;
  bool upThisFrame = false;
  Vector2 position{0.0f};
  Vector2 frameStart{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);

// The map keeps pointers sorted by id, which gives GetTouch a stable order. Each element of script
// is one future frame, the front being the next to play.
struct InputState {
  std::map<int, PointerInfo> pointers;
  Vector2 mouse{0.0f};
  std::bitset<kKeys> held, down, up;
  std::vector<InputEvent> queued;
  std::deque<std::vector<InputEvent>> script;
};
InputState& S() {
  static InputState s;
  return s;
}

// Outside InputState: Reset() between test cases leaves an installed recorder in place.
Input::FrameHook& Hook() {
  static Input::FrameHook hook;
  return hook;
}

void Queue(InputEvent::Type type, int id, Vector2 p, KeyCode key = KeyCode::None) {
  S().queued.push_back({type, id, p, key});
}

// Out-of-range codes fall to 0, the slot of KeyCode::None, which the callers treat as no key.
size_t KeyIndex(KeyCode k) {
  auto i = static_cast<size_t>(k);
  return i < kKeys ? i : 0;
}

// Grows the script with empty frames as needed: index 2 on an empty script creates frames 0, 1 and
// 2.
std::vector<InputEvent>& ScriptFrame(size_t index) {
  while (S().script.size() <= index) S().script.emplace_back();
  return S().script[index];
}

void Apply(const InputEvent& e) {
  InputState& s = S();
  switch (e.type) {
    case InputEvent::Type::PointerDown: {
      PointerInfo& p = s.pointers[e.pointerId];
      // A fresh press starts with no movement. A repeated down of a pressed pointer keeps
      // frameStart, so the jump shows up in its delta.
      if (!p.down) p.frameStart = e.position;
      p.down = true;
      p.downThisFrame = true;
      p.position = e.position;
      p.phase = TouchPhase::Began;
      if (e.pointerId == 0) s.mouse = e.position;
      break;
    }
    case InputEvent::Type::PointerMove: {
      if (e.pointerId == 0) s.mouse = e.position;
      auto it = s.pointers.find(e.pointerId);
      // Hovering moves the mouse position but creates no pointer, so it does not count as a touch.
      if (it == s.pointers.end() || !it->second.down) break;
      it->second.position = e.position;
      break;
    }
    case InputEvent::Type::PointerUp: {
      if (e.pointerId == 0) s.mouse = e.position;
      auto it = s.pointers.find(e.pointerId);
      if (it == s.pointers.end() || !it->second.down) break;
      it->second.position = e.position;
      it->second.down = false;
      it->second.upThisFrame = true;
      it->second.phase = TouchPhase::Ended;
      break;
    }
    case InputEvent::Type::PointerCancel: {
      // Sets upThisFrame just as a release does; only the phase tells the two apart. The last
      // position is kept.
      auto it = s.pointers.find(e.pointerId);
      if (it == s.pointers.end() || !it->second.down) break;
      it->second.down = false;
      it->second.upThisFrame = true;
      it->second.phase = TouchPhase::Canceled;
      break;
    }
    case InputEvent::Type::KeyDown: {
      size_t k = KeyIndex(e.key);
      if (k == 0) break;
      // Key repeat sends KeyDown while the key is held; only the first one raises the flag.
      if (!s.held[k]) s.down[k] = true;
      s.held[k] = true;
      break;
    }
    case InputEvent::Type::KeyUp: {
      size_t k = KeyIndex(e.key);
      if (k == 0) break;
      if (s.held[k]) s.up[k] = true;
      s.held[k] = false;
      break;
    }
  }
}

const PointerInfo* Find(int id) {
  auto it = S().pointers.find(id);
  return it == S().pointers.end() ? nullptr : &it->second;
}
}  // namespace

void Input::PointerDown(int id, float x, float y) { Queue(InputEvent::Type::PointerDown, id, {x, y}); }
void Input::PointerMove(int id, float x, float y) { Queue(InputEvent::Type::PointerMove, id, {x, y}); }
void Input::PointerUp(int id, float x, float y) { Queue(InputEvent::Type::PointerUp, id, {x, y}); }
void Input::PointerCancel(int id) {
  // Uses the position as of the last applied frame; moves still in the queue are not considered.
  const PointerInfo* p = Find(id);
  Queue(InputEvent::Type::PointerCancel, id, p ? p->position : Vector2(0.0f));
}
void Input::KeyDown(KeyCode key) { Queue(InputEvent::Type::KeyDown, 0, {}, key); }
void Input::KeyUp(KeyCode key) { Queue(InputEvent::Type::KeyUp, 0, {}, key); }

bool Input::GetMouseButton(int button) {
  if (button != 0) return false;
  const PointerInfo* p = Find(0);
  // A press and release within one frame still counts as held for that frame.
  return p && (p->down || (p->downThisFrame && p->upThisFrame));
}
bool Input::GetMouseButtonDown(int button) {
  const PointerInfo* p = button == 0 ? Find(0) : nullptr;
  return p && p->downThisFrame;
}
bool Input::GetMouseButtonUp(int button) {
  const PointerInfo* p = button == 0 ? Find(0) : nullptr;
  return p && p->upThisFrame;
}
bool Input::GetKey(KeyCode key) {
  size_t k = KeyIndex(key);
  // Including down makes a key pressed and released within one frame read as held for that frame.
  return k && (S().held[k] || S().down[k]);
}
bool Input::GetKeyDown(KeyCode key) {
  size_t k = KeyIndex(key);
  return k && S().down[k];
}
bool Input::GetKeyUp(KeyCode key) {
  size_t k = KeyIndex(key);
  return k && S().up[k];
}
bool Input::AnyKey() {
  if ((S().held | S().down).any()) return true;
  for (auto& [id, p] : S().pointers)
    if (p.down || p.downThisFrame) return true;
  return false;
}
Vector2 Input::mousePosition() { return S().mouse; }

int Input::touchCount() {
  int n = 0;
  for (auto& [id, p] : S().pointers)
    if (p.down || p.upThisFrame) ++n;
  return n;
}

// Index counts the same pointers as touchCount, in ascending id order; outside that range the
// result is a default Touch. A pointer that began the frame at (100, 200) and is now at (110, 200)
// has a delta of (10, 0).
Touch Input::GetTouch(int index) {
  int n = 0;
  for (auto& [id, p] : S().pointers) {
    if (!(p.down || p.upThisFrame)) continue;
    if (n++ == index) return Touch{id, p.position, p.position - p.frameStart, p.phase};
  }
  return Touch{};
}

bool Input::IsPointerDown(int id) {
  const PointerInfo* p = Find(id);
  return p && p->down;
}
Vector2 Input::PointerPosition(int id) {
  const PointerInfo* p = Find(id);
  // A hovering mouse has no pointer entry, so id 0 falls back to the mouse position.
  return p ? p->position : (id == 0 ? S().mouse : Vector2(0.0f));
}

void Input::InjectTap(Vector2 p, int id) {
  // Taken before the script grows, so the tap follows whatever is already scripted: two taps in a
  // row fill four frames.
  size_t start = S().script.size();
  ScriptFrame(start).push_back({InputEvent::Type::PointerDown, id, p, KeyCode::None});
  ScriptFrame(start + 1).push_back({InputEvent::Type::PointerUp, id, p, KeyCode::None});
}

// With frames = 4 from x 0 to 100, the press is in the first frame, the moves to 25, 50, 75 and
// 100 in the next four, and the release in the sixth.
void Input::InjectDrag(Vector2 from, Vector2 to, int frames, int id) {
  // Also keeps the division below from being by zero.
  if (frames < 1) frames = 1;
  size_t start = S().script.size();
  ScriptFrame(start).push_back({InputEvent::Type::PointerDown, id, from, KeyCode::None});
  for (int i = 1; i <= frames; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(frames);
    ScriptFrame(start + static_cast<size_t>(i))
        .push_back({InputEvent::Type::PointerMove, id, from + (to - from) * t, KeyCode::None});
  }
  ScriptFrame(start + static_cast<size_t>(frames) + 1).push_back({InputEvent::Type::PointerUp, id, to, KeyCode::None});
}

void Input::InjectPress(Vector2 p, int id) {
  ScriptFrame(S().script.size()).push_back({InputEvent::Type::PointerDown, id, p, KeyCode::None});
}
void Input::InjectRelease(Vector2 p, int id) {
  ScriptFrame(S().script.size()).push_back({InputEvent::Type::PointerUp, id, p, KeyCode::None});
}
void Input::InjectKeyPress(KeyCode key) {
  size_t start = S().script.size();
  ScriptFrame(start).push_back({InputEvent::Type::KeyDown, 0, {}, key});
  ScriptFrame(start + 1).push_back({InputEvent::Type::KeyUp, 0, {}, key});
}
int Input::PendingScriptFrames() { return static_cast<int>(S().script.size()); }

std::vector<InputEvent> Input::BeginFrame() {
  InputState& s = S();
  // Pointers that ended last frame are gone now; the rest start a new frame.
  for (auto it = s.pointers.begin(); it != s.pointers.end();) {
    // A released pointer has by now been visible for one whole frame with upThisFrame set, so it
    // can go.
    if (!it->second.down) {
      it = s.pointers.erase(it);
      continue;
    }
    it->second.downThisFrame = false;
    it->second.upThisFrame = false;
    // Rebased each frame so that deltaPosition covers one frame and not the whole drag.
    it->second.frameStart = it->second.position;
    it->second.phase = TouchPhase::Stationary;
    ++it;
  }
  // Only the edge flags are cleared; held lasts until a KeyUp is applied.
  s.down.reset();
  s.up.reset();

  // The queue is emptied before the hook runs, so input fed from inside the hook waits for the
  // next frame.
  std::vector<InputEvent> events = std::move(s.queued);
  s.queued.clear();
  if (!s.script.empty()) {
    for (auto& e : s.script.front()) events.push_back(e);
    // One script frame is used up per call, even an empty one.
    s.script.pop_front();
  }
  // The hook must come before Apply, so that its changes reach both the state and the returned
  // list.
  if (Hook()) Hook()(events);
  for (const auto& e : events) Apply(e);
  // Only Stationary is promoted, so Began, Ended and Canceled win over Moved. A pointer that moves
  // and comes back within the frame stays Stationary.
  for (auto& [id, p] : s.pointers)
    if (p.phase == TouchPhase::Stationary && p.position != p.frameStart) p.phase = TouchPhase::Moved;
  return events;
}

void Input::Reset() { S() = InputState{}; }

void Input::SetFrameHook(FrameHook hook) { Hook() = std::move(hook); }

}  // namespace engine
