#pragma once
// Pointer, touch and key state. The window back-end feeds raw events (screen pixels, origin top-left) at any
// time; the InputSystem applies them at the start of the next frame, so that queries answer the same all frame
// long and "down this frame" flags last exactly one frame. Tests and the autoplay bot script taps and drags
// with the injection calls at the bottom; scripted events are spread over frames like real ones.
//
// Pointer ids: 0 is the mouse's primary button or the first finger; further fingers use 1, 2, ...
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One pointer (finger or mouse button) as seen during the current frame.
struct Touch {
  int fingerId = 0;
  Vector2 position{0.0f};       ///< screen pixels
  Vector2 deltaPosition{0.0f};  ///< movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

/// A raw input event as queued by the back-end or the injection API.
struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, PointerCancel, KeyDown, KeyUp };
  Type type = Type::PointerMove;
  int pointerId = 0;
  Vector2 position{0.0f};
  KeyCode key = KeyCode::None;
};

class Input {
 public:
  // ---- fed by the window back-end (may be called between frames) ----
  static void PointerDown(int pointerId, float x, float y);
  /// Movement of a pressed pointer, or of the mouse hovering (pointer 0 without a press).
  static void PointerMove(int pointerId, float x, float y);
  static void PointerUp(int pointerId, float x, float y);
  /// The system took the pointer away (e.g. the app lost focus): released without a click.
  static void PointerCancel(int pointerId);
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);

  // ---- queries, for the frame being run ----
  /// Button 0: pointer 0 is down. Other buttons are not tracked and read false.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);  ///< went down this frame
  static bool GetMouseButtonUp(int button);    ///< went up this frame
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool AnyKey();
  /// Last known position of pointer 0 (screen pixels).
  static Vector2 mousePosition();
  /// Pointers down this frame, including those that ended this frame.
  static int touchCount();
  static Touch GetTouch(int index);
  static bool IsPointerDown(int pointerId);
  static Vector2 PointerPosition(int pointerId);

  // ---- headless injection: tests and the autoplay bot ----
  /// Press and release at a screen point: down at the next frame, up at the frame after.
  static void InjectTap(Vector2 screenPoint, int pointerId = 0);
  /// Press at `from`, move in `frames` equal steps to `to` (one step per frame), release at `to` a frame later.
  static void InjectDrag(Vector2 from, Vector2 to, int frames, int pointerId = 0);
  /// Press and hold (no release) / release later.
  static void InjectPress(Vector2 screenPoint, int pointerId = 0);
  static void InjectRelease(Vector2 screenPoint, int pointerId = 0);
  /// A key pressed for one frame.
  static void InjectKeyPress(KeyCode key);
  /// Frames of scripted input still to come.
  static int PendingScriptFrames();

  // ---- replays ----
  /// Called at the start of every frame with the events about to be applied (queued, then scripted);
  /// it may replace them (a replay plays its recorded ones) and reads them (a recorder). Null: none.
  using FrameHook = std::function<void(std::vector<InputEvent>& events)>;
  static void SetFrameHook(FrameHook hook);

  // ---- used by the InputSystem ----
  /// Applies this frame's events (queued raw ones, then the next scripted frame) and returns them in order.
  static std::vector<InputEvent> BeginFrame();
  /// Everything back to no pointers, no keys, no queued or scripted events (tests call this between cases).
  static void Reset();
};

}  // namespace engine
