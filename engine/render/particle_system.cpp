/*
 * Simulates an emitter's particles on the CPU and turns them into billboards for drawing.
 * LateUpdate feeds the frame time to Simulate, which ages, moves and removes living particles
 * first and then spends the same time on the start delay and the emission cycle, where RunEmission
 * decides how many are due and EmitOne spawns them. Particles are stored in world or emitter space
 * according to simulationSpace, so spawning, gravity and CollectBillboards must all treat that
 * setting alike. Play and Stop steer this through two flags: playing lasts until the last particle
 * is gone, emitting only until the cycle ends.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979f;

// Interpolates linearly between keys, which must be sorted by time, and holds the end values
// outside them. Keys (0, 1) and (0.5, 3) give 2 at t = 0.25. Two keys at one time make a step:
// that exact time yields the first, later times start from the second.
template <typename T>
T EvaluateKeys(const std::vector<std::pair<float, T>>& keys, float t, T fallback) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      float span = keys[i].first - keys[i - 1].first;
      float k = span > 0 ? (t - keys[i - 1].first) / span : 1.0f;
      return keys[i - 1].second + (keys[i].second - keys[i - 1].second) * k;
    }
  return keys.back().second;
}

// A single number becomes a range with equal ends, and a reversed pair is swapped, so [5, 2] reads
// as 2 to 5. Anything else is logged and keeps the value passed in.
MinMaxFloat ReadRange(const nlohmann::json& d, const char* key, MinMaxFloat f) {
  if (!d.contains(key)) return f;
  const auto& v = d[key];
  if (v.is_number()) return {v.get<float>(), v.get<float>()};
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
    float a = v[0].get<float>(), b = v[1].get<float>();
    return {std::min(a, b), std::max(a, b)};
  }
  Log::Error("'{0}' must be a number or [min, max].", key);
  return f;
}
}  // namespace

// Without keys the factor is 1, which leaves the start size unchanged; the colour version does the
// same with white.
float FloatKeys::Evaluate(float t) const { return EvaluateKeys(keys, t, 1.0f); }
Vector4 ColorKeys::Evaluate(float t) const { return EvaluateKeys(keys, t, Vector4(1.0f)); }

ParticleSystem::ParticleSystem() {
  auto m = std::make_shared<Material>("Particles/Additive");
  m->SetMainTexture(Texture::BuiltIn("particle"));
  SetSharedMaterial(m);
  SetCastShadows(false);
}

void ParticleSystem::Awake() {
  if (!m_Seeded) {
    // One draw from the world's source keeps the whole run reproducible from its seed.
    m_Random.Seed(seed != 0 ? seed : static_cast<uint64_t>(GetWorld()->GetRandom().Range(1, 0x7fffffff)));
    m_Seeded = true;
  }
  if (playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
  // A start from rest resets the clock, the delay and the fractional emission but not the particle
  // list, so particles left over from a Stop without clear live on.
  if (!m_Playing) {
    m_Playing = true;
    m_Emitting = true;
    m_Time = 0.0f;
    m_DelayLeft = std::max(0.0f, startDelay);
    m_RateAccumulator = 0.0;
  } else if (!m_Emitting) {
    m_Emitting = true;
  }
  // Passing false keeps each system found from starting a search of its own.
  if (withChildren)
    for (ParticleSystem* p : GetGameObject()->GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Play(false);
}

// Without clear, the living particles finish their lives, because Simulate moves and ages them
// whatever the flags say.
void ParticleSystem::Stop(bool withChildren, bool clear) {
  m_Playing = false;
  m_Emitting = false;
  if (clear) m_Particles.clear();
  if (withChildren)
    for (ParticleSystem* p : GetGameObject()->GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
  m_Particles.clear();
  if (withChildren)
    for (ParticleSystem* p : GetGameObject()->GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Clear(false);
}

// Works whether or not the system is playing; only maxParticles limits it.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  // When full, the new particle is dropped rather than an old one replaced, and no random numbers
  // are used up.
  if (static_cast<int>(m_Particles.size()) >= std::max(0, maxParticles)) return;
  Particle p;
  Vector3 pos(0.0f), dir(0, 0, 1);
  switch (shape) {
    case EmitShape::Point: {
      float a = m_Random.Range(0.0f, shapeAngle) * math::Deg2Rad, turn = m_Random.Range(0.0f, 2.0f * kPi);
      dir = {std::sin(a) * std::cos(turn), std::sin(a) * std::sin(turn), std::cos(a)};
      break;
    }
    case EmitShape::Cone: {
      // The square root spreads particles evenly over the disc: a draw of 0.25 lands at half the
      // radius, the circle that holds a quarter of the area.
      float r = shapeRadius * std::sqrt(m_Random.Value()), turn = m_Random.Range(0.0f, 2.0f * kPi);
      pos = {r * std::cos(turn), r * std::sin(turn), 0.0f};
      // Tilt grows from none at the centre to shapeAngle at the rim; with 45 degrees, half way out
      // gives a slope of 0.5, about 27 degrees. A zero radius has no rim, so the tilt is drawn at
      // random instead.
      float spread = shapeRadius > 0 ? r / shapeRadius : m_Random.Value();
      // The clamp stays below 90 degrees, where the tangent has no finite value.
      float t = std::tan(math::Clamp(shapeAngle, 0.0f, 89.0f) * math::Deg2Rad) * spread;
      dir = math::Normalized(Vector3(std::cos(turn) * t, std::sin(turn) * t, 1.0f));
      break;
    }
    case EmitShape::Sphere: {
      // A uniform height plus a uniform turn covers the sphere's surface evenly. The cube root
      // below does the same for its volume: a draw of 0.125 lands at half the radius.
      float z = m_Random.Range(-1.0f, 1.0f), turn = m_Random.Range(0.0f, 2.0f * kPi);
      float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
      dir = {s * std::cos(turn), s * std::sin(turn), z};
      pos = dir * (shapeRadius * std::cbrt(m_Random.Value()));
      break;
    }
    // Leaves dir at its initial +z, so box particles all set off in parallel.
    case EmitShape::Box:
      pos = {m_Random.Range(-0.5f, 0.5f) * shapeBox.x, m_Random.Range(-0.5f, 0.5f) * shapeBox.y,
             m_Random.Range(-0.5f, 0.5f) * shapeBox.z};
      break;
  }
  float speed = startSpeed.Pick(m_Random);
  // World particles are converted once at birth and stay behind when the emitter moves; local ones
  // are stored relative to it and follow it.
  if (simulationSpace == SimulationSpace::World) {
    const Transform& t = GetTransform();
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  // The lower limit keeps the division by lifetime in CollectBillboards valid.
  p.lifetime = std::max(0.001f, startLifetime.Pick(m_Random));
  p.startSize = startSize.Pick(m_Random);
  p.rotation = startRotation.Pick(m_Random);
  p.startColor = randomColor ? glm::mix(startColor, startColor2, m_Random.Value()) : startColor;
  m_Particles.push_back(p);
  ++m_EmittedTotal;
}

void ParticleSystem::RunEmission(float from, float to, float dt) {
  // Bursts fire when their time falls in [from, to): consecutive steps split time without overlap.
  for (const auto& b : bursts)
    for (int c = 0; c < std::max(1, b.cycles); ++c) {
      // Time 1, interval 0.5 and 3 cycles fire at 1, 1.5 and 2. An interval of 0 fires all repeats
      // together.
      float at = b.time + static_cast<float>(c) * std::max(0.0f, b.interval);
      if (at >= from && at < to) Emit(b.count);
    }
  // Carries the fraction between steps: at 10 per second and 0.016 s steps, the seventh step
  // reaches 1.12, emits one and keeps 0.12.
  m_RateAccumulator += static_cast<double>(std::max(0.0f, rateOverTime)) * dt;
  // The small tolerance lets a sum that rounding left just under a whole number count now. The
  // subtraction then goes slightly negative, so no extra particle is gained.
  auto n = static_cast<int>(std::floor(m_RateAccumulator + 1e-4));
  if (n > 0) {
    m_RateAccumulator -= n;
    Emit(n);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move the living particles.
  Vector3 gravity(0, -kGravity * gravityModifier, 0);
  // Turns world-down into the emitter's frame, so local particles still fall downwards when the
  // emitter is tilted.
  if (simulationSpace == SimulationSpace::Local) gravity = GetTransform().InverseTransformDirection(gravity);
  // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor at 0 makes a long step stop a particle
  // instead of reversing it.
  float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (auto& p : m_Particles) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
  }
  m_Particles.erase(std::remove_if(m_Particles.begin(), m_Particles.end(),
                                   [](const Particle& p) { return p.age >= p.lifetime; }),
                    m_Particles.end());

  if (m_Emitting) {
    float left = dt;
    // The delay uses up part of the step: 0.1 s of delay in a 0.25 s step leaves 0.15 s for
    // emission. Only Play sets it, so loops do not repeat it.
    if (m_DelayLeft > 0) {
      float used = std::min(m_DelayLeft, left);
      m_DelayLeft -= used;
      left -= used;
    }
    float cycle = std::max(0.001f, duration);
    // Splits the step at cycle ends so that bursts of the next cycle are not skipped. With
    // duration 1, time 0.9 and 0.3 s left, it runs 0.9 to 1 and then 0 to 0.2.
    while (left > 0 && m_Emitting) {
      float step = std::min(left, cycle - m_Time);
      RunEmission(m_Time, m_Time + step, step);
      m_Time += step;
      left -= step;
      if (m_Time >= cycle - 1e-6f) {
        if (looping) m_Time = 0.0f;
        else {
          m_Time = cycle;
          m_Emitting = false;
        }
      }
    }
  }
  if (m_Playing && !m_Emitting && m_Particles.empty()) m_Playing = false;
}

void ParticleSystem::LateUpdate() { Simulate(GetWorld()->GetTime().deltaTime); }

void ParticleSystem::CollectBillboards(std::vector<Billboard>& out) const {
  Matrix4 toWorld = simulationSpace == SimulationSpace::Local ? GetTransform().LocalToWorldMatrix() : Matrix4(1.0f);
  // A billboard has one size, so only the x scale counts; in world space the emitter's scale does
  // not affect it.
  float scale = simulationSpace == SimulationSpace::Local ? GetTransform().LossyScale().x : 1.0f;
  for (const auto& p : m_Particles) {
    float t = math::Clamp01(p.age / p.lifetime);
    Billboard b;
    b.position = Vector3(toWorld * Vector4(p.position, 1.0f));
    b.size = p.startSize * sizeOverLifetime.Evaluate(t) * scale;
    b.rotation = p.rotation;
    b.color = p.startColor * colorOverLifetime.Evaluate(t);
    out.push_back(b);
  }
}

// Builds a temporary billboard list on each call, so its cost grows with the particle count.
Bounds ParticleSystem::WorldBounds() const {
  Vector3 origin = GetTransform().Position();
  if (m_Particles.empty()) return Bounds(origin, Vector3(std::max(0.1f, shapeRadius * 2)));
  std::vector<Billboard> b;
  CollectBillboards(b);
  // Starts at a particle, not at the emitter, so the box does not stretch back to an emitter that
  // has moved away.
  Bounds out(b[0].position, Vector3(0));
  float grow = 0;
  for (const auto& x : b) {
    out.Encapsulate(x.position);
    grow = std::max(grow, x.size);
  }
  out.extents += Vector3(grow * 0.5f);
  return out;
}

void ParticleSystem::Deserialize(const nlohmann::json& d) {
  Renderer::Deserialize(d);
  duration = json::Float(d, "duration", duration);
  looping = json::Bool(d, "looping", looping);
  playOnAwake = json::Bool(d, "playOnAwake", playOnAwake);
  startDelay = json::Float(d, "startDelay", startDelay);
  startLifetime = ReadRange(d, "startLifetime", startLifetime);
  startSpeed = ReadRange(d, "startSpeed", startSpeed);
  startSize = ReadRange(d, "startSize", startSize);
  startRotation = ReadRange(d, "startRotation", startRotation);
  startColor = json::Color(d, "startColor", startColor);
  // The key's presence alone switches on the random mix between the two colours.
  if (d.contains("startColor2")) {
    startColor2 = json::Color(d, "startColor2", startColor2);
    randomColor = true;
  }
  gravityModifier = json::Float(d, "gravityModifier", gravityModifier);
  drag = json::Float(d, "drag", drag);
  std::string space = json::String(d, "simulationSpace", "");
  if (space == "World") simulationSpace = SimulationSpace::World;
  else if (space == "Local") simulationSpace = SimulationSpace::Local;
  else if (!space.empty()) Log::Error("Unknown simulationSpace '{0}' on '{1}'.", space, Name());
  maxParticles = json::Int(d, "maxParticles", maxParticles);
  rateOverTime = json::Float(d, "rateOverTime", rateOverTime);
  if (d.contains("bursts") && d["bursts"].is_array()) {
    // A given list replaces the earlier bursts, so an empty array removes them.
    bursts.clear();
    for (const auto& b : d["bursts"]) {
      ParticleBurst pb;
      pb.time = json::Float(b, "time", 0.0f);
      pb.count = json::Int(b, "count", 10);
      pb.cycles = json::Int(b, "cycles", 1);
      pb.interval = json::Float(b, "interval", 0.1f);
      bursts.push_back(pb);
    }
  }
  std::string sh = json::String(d, "shape", "");
  if (sh == "Point") shape = EmitShape::Point;
  else if (sh == "Cone") shape = EmitShape::Cone;
  else if (sh == "Sphere") shape = EmitShape::Sphere;
  else if (sh == "Box") shape = EmitShape::Box;
  else if (!sh.empty()) Log::Error("Unknown particle shape '{0}' on '{1}'.", sh, Name());
  shapeAngle = json::Float(d, "shapeAngle", shapeAngle);
  shapeRadius = json::Float(d, "shapeRadius", shapeRadius);
  shapeBox = json::Vec3(d, "shapeBox", shapeBox);
  if (d.contains("sizeOverLifetime") && d["sizeOverLifetime"].is_array()) {
    sizeOverLifetime.keys.clear();
    for (const auto& k : d["sizeOverLifetime"])
      if (k.is_array() && k.size() >= 2 && k[0].is_number() && k[1].is_number())
        sizeOverLifetime.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
    // EvaluateKeys relies on ascending times, so content may list its keys in any order.
    std::sort(sizeOverLifetime.keys.begin(), sizeOverLifetime.keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  if (d.contains("colorOverLifetime") && d["colorOverLifetime"].is_array()) {
    colorOverLifetime.keys.clear();
    for (const auto& k : d["colorOverLifetime"]) {
      // An entry is time, red, green, blue and an optional alpha that defaults to 1; shorter or
      // non-numeric entries are skipped.
      if (!k.is_array() || k.size() < 4) continue;
      bool ok = true;
      for (const auto& v : k) ok = ok && v.is_number();
      if (!ok) continue;
      float a = k.size() >= 5 ? k[4].get<float>() : 1.0f;
      colorOverLifetime.keys.emplace_back(k[0].get<float>(),
                                          Vector4(k[1].get<float>(), k[2].get<float>(), k[3].get<float>(), a));
    }
    std::sort(colorOverLifetime.keys.begin(), colorOverLifetime.keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // Takes effect only before the first Awake, which seeds the generator once.
  if (d.contains("seed") && d["seed"].is_number_unsigned()) seed = d["seed"].get<uint64_t>();
  // With no material given, builds one here; any blend other than "Alpha" means additive.
  if (!d.contains("material") && !d.contains("materials")) {
    std::string blend = json::String(d, "blend", "Additive");
    auto m = std::make_shared<Material>(blend == "Alpha" ? "Particles/Alpha" : "Particles/Additive");
    m->SetMainTexture(d.contains("texture") ? Texture::Get(json::String(d, "texture")) : Texture::BuiltIn("particle"));
    SetSharedMaterial(m);
  }
}

}  // namespace engine
