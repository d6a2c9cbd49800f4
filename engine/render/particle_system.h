#pragma once
// Particle systems: emission by rate and bursts, lifetime, speed, size and colour over life, local
// or world simulation space and gravity. Simulated in LateUpdate on game time with the system's own
// seeded random source, so headless runs repeat exactly; drawn as camera-facing billboards.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/renderer.h"

namespace engine {

/// A value picked uniformly between two bounds at emission.
struct MinMaxFloat {
  float min = 1.0f, max = 1.0f;
  float Pick(Random& r) const { return min == max ? min : r.Range(min, max); }
};

/// Piecewise linear function of the normalised age 0..1; with no keys it is 1.
struct FloatKeys {
  std::vector<std::pair<float, float>> keys;  ///< (time, value), sorted by time
  float Evaluate(float t) const;
};

/// Piecewise linear colour over the normalised age; with no keys it is white.
struct ColorKeys {
  std::vector<std::pair<float, Vector4>> keys;
  Vector4 Evaluate(float t) const;
};

struct ParticleBurst {
  float time = 0.0f;     ///< seconds into the cycle
  int count = 10;
  int cycles = 1;        ///< how many times it fires per cycle
  float interval = 0.1f; ///< seconds between its repeats
};

enum class SimulationSpace { Local, World };
enum class EmitShape { Point, Cone, Sphere, Box };

struct Particle {
  Vector3 position{0.0f};  ///< in the simulation space
  Vector3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float startSize = 1.0f;
  float rotation = 0.0f;   ///< degrees about the view axis
  Vector4 startColor{1.0f};
};

/// What the GPU back-end draws for one particle.
struct Billboard {
  Vector3 position{0.0f};  ///< world
  float size = 1.0f;
  float rotation = 0.0f;
  Vector4 color{1.0f};
};

class ParticleSystem : public Renderer {
 public:
  ParticleSystem();

  // Main module.
  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0.0f;
  MinMaxFloat startLifetime{5.0f, 5.0f};
  MinMaxFloat startSpeed{5.0f, 5.0f};
  MinMaxFloat startSize{1.0f, 1.0f};
  MinMaxFloat startRotation{0.0f, 0.0f};
  Vector4 startColor{1.0f};
  Vector4 startColor2{1.0f};  ///< with `randomColor`, each particle lerps between the two
  bool randomColor = false;
  float gravityModifier = 0.0f;
  float drag = 0.0f;  ///< fraction of speed lost per second
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  // Emission.
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
  // Shape (local space; particles leave along +z for cone and box).
  EmitShape shape = EmitShape::Cone;
  float shapeAngle = 25.0f;
  float shapeRadius = 1.0f;
  Vector3 shapeBox{1.0f};
  // Over lifetime.
  FloatKeys sizeOverLifetime;
  ColorKeys colorOverLifetime;
  /// 0 = seeded from the world's random source at Awake.
  uint64_t seed = 0;

  /// Starts emitting (children too unless told otherwise). A running system keeps running.
  void Play(bool withChildren = true);
  /// Stops emitting; living particles fade out unless `clear`.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  /// Emits `count` particles at once, playing or not.
  void Emit(int count);
  /// Advances the simulation by `dt` seconds (LateUpdate does this with the frame's game time).
  void Simulate(float dt);

  bool IsPlaying() const { return m_Playing; }
  bool IsEmitting() const { return m_Emitting; }
  bool IsStopped() const { return !m_Playing && m_Particles.empty(); }
  /// Playing or still holding particles.
  bool IsAlive() const { return m_Playing || !m_Particles.empty(); }
  int ParticleCount() const { return static_cast<int>(m_Particles.size()); }
  /// Seconds into the current cycle.
  float Time() const { return m_Time; }
  const std::vector<Particle>& Particles() const { return m_Particles; }
  /// Total particles emitted since the component was made.
  int64_t EmittedTotal() const { return m_EmittedTotal; }

  /// Current particles as world-space billboards.
  void CollectBillboards(std::vector<Billboard>& out) const;
  Bounds WorldBounds() const override;

  void Awake() override;
  void LateUpdate() override;
  /// Content keys: the field names above; ranges as a number or [min, max]; "bursts": [{"time",
  /// "count", "cycles", "interval"}]; "shape": "Point"|"Cone"|"Sphere"|"Box"; "simulationSpace":
  /// "Local"|"World"; "sizeOverLifetime": [[t, v], ...]; "colorOverLifetime": [[t, r, g, b, a], ...].
  void Deserialize(const nlohmann::json& data) override;

 private:
  void EmitOne();
  void RunEmission(float from, float to, float dt);

  std::vector<Particle> m_Particles;
  Random m_Random{1};
  bool m_Seeded = false;
  bool m_Playing = false;
  bool m_Emitting = false;
  float m_Time = 0.0f;
  float m_DelayLeft = 0.0f;
  double m_RateAccumulator = 0.0;
  int64_t m_EmittedTotal = 0;
};

}  // namespace engine
