#pragma once
// Game time (scaled by the game speed), real time, and the clocks that drive the loop.
#include <chrono>
#include <cstdint>

namespace engine {

/// Source of real time in seconds. The windowed game uses the wall clock; tests advance their own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  SteadyClock() : m_Start(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
  }

 private:
  std::chrono::steady_clock::time_point m_Start;
};

/// A clock that only moves when told to: headless runs repeat frame for frame.
class TestClock final : public Clock {
 public:
  double Now() const override { return m_Now; }
  void Advance(double seconds) { m_Now += seconds; }

 private:
  double m_Now = 0.0;
};

/// Time as components read it (values of the frame being run).
struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  /// Longest step of game time one frame may take, so a stall does not explode physics.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  double time = 0.0;                 ///< game seconds since start (scaled); fixed time inside fixed steps
  float deltaTime = 0.0f;            ///< game seconds of this frame (the fixed step inside fixed steps)
  double unscaledTime = 0.0;         ///< real seconds since start, at frame begin
  float unscaledDeltaTime = 0.0f;    ///< real seconds of this frame
  double realtimeSinceStartup = 0.0; ///< real seconds now
  float fixedDeltaTime = kFixedDeltaTime;
  double fixedTime = 0.0;            ///< game time of the last fixed step
  float timeScale = 1.0f;            ///< the game speed
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
