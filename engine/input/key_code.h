#pragma once
// Keys as the game sees them, independent of the window library.
namespace engine {

enum class KeyCode {
  None = 0,
  Escape, Return, Space, Backspace, Tab, Delete,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Back,  ///< the phone's back button (the window back-end may map Escape to it too)
  Count
};

/// "Escape", "F1", "A"... ("None" for an unknown code).
const char* KeyName(KeyCode key);
/// Inverse of KeyName; KeyCode::None when unknown.
KeyCode KeyFromName(const char* name);

}  // namespace engine
