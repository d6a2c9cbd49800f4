#include "game/run/ground_streamer.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/scene/scene_component.h"
#include "game/data/asset_utility.h"

namespace Quellar {

using engine::Vector3;

namespace {

int PositiveMod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// During a run only the ground tiles near the car are live: the segments left far behind (and any
// beyond the camera's reach ahead) are switched off, so a long session costs no more per frame than
// a short one.
constexpr float kLiveBehind = 1000.0f;
constexpr float kLiveAhead = 2500.0f;  // the camera's far plane, a tile and a margin

}  // namespace

void GroundStreamer::EnsureSize(int loopMapSize) {
  if (loopMapSize < 0) loopMapSize = 0;
  size_t n = static_cast<size_t>(loopMapSize);
  if (m_Segments.size() != n) m_Segments.assign(n, nullptr);
  if (m_Columns.size() != n) m_Columns.assign(n, 0);
}

void GroundStreamer::Register(int k, engine::GameObject* segment) {
  if (k >= 1 && k <= Size()) m_Segments[static_cast<size_t>(k - 1)] = segment;
}

void GroundStreamer::Clear() {
  std::fill(m_Segments.begin(), m_Segments.end(), nullptr);
  std::fill(m_Columns.begin(), m_Columns.end(), 0);
}

int GroundStreamer::LateralIndex(float x) {
  float s = x >= 0.0f ? 1.0f : -1.0f;
  return static_cast<int>(std::trunc((x + s * 250.0f) / 500.0f));
}

std::array<int, 2> GroundStreamer::ScenesAhead(float z, int loopMapSize) {
  if (loopMapSize <= 0) return {0, 0};
  // Before the first segment (the start stretch, or a car rolled back) the first one is next.
  int b = z > 0.0f ? static_cast<int>(std::min(z / TileSize, 2.0e9f)) : 0;
  int under = PositiveMod(b, loopMapSize);
  return {under + 1, (under + 1) % loopMapSize + 1};
}

std::string GroundStreamer::SceneAsset(int k) { return AssetUtility::GetSceneAsset("Ground" + std::to_string(k)); }

void GroundStreamer::LoadAhead(float z, framework::SceneComponent& scenes, engine::World& world) {
  int m = Size();
  if (m <= 0) return;
  for (int k : ScenesAhead(z, m)) {
    size_t i = static_cast<size_t>(k - 1);
    if (m_Segments[i]) continue;
    std::string asset = SceneAsset(k);
    if (scenes.SceneIsLoaded(asset)) {
      // Loaded without its success reaching the main procedure: register it here.
      if (engine::GameObject* g = world.Find("Ground" + std::to_string(k))) m_Segments[i] = g;
    } else if (!scenes.SceneIsLoading(asset)) {
      scenes.LoadScene(asset, m, std::any(k));
    }
  }
}

void GroundStreamer::KeepWindow(const Vector3& p, bool window) {
  for (engine::GameObject* segment : m_Segments) {
    if (!segment || segment->IsDestroyed()) continue;
    for (engine::GameObject* tile : segment->Children()) {
      float z = tile->GetTransform().Position().z;
      bool live = !window || (z > p.z - kLiveBehind && z < p.z + kLiveAhead);
      if (tile->ActiveSelf() != live) tile->SetActive(live);
    }
  }
}

engine::Routine GroundStreamer::Recycle(Vector3 p, bool& running) {
  running = true;
  int m = Size();
  if (m <= 0) {
    running = false;
    co_return;
  }

  // Forward: the segment seven behind the car goes m segments ahead, one tile per frame.
  int g = static_cast<int>(std::trunc((p.z - 300.0f) / TileSize));
  if (g >= 7) {
    size_t entry = static_cast<size_t>(PositiveMod(g - 7, m));
    float z = static_cast<float>(g + m) * TileSize - 3000.0f;
    if (m_Segments[entry]) {
      int count = m_Segments[entry]->ChildCount();
      for (int i = 0; i < count; ++i) {
        engine::GameObject* segment = m_Segments[entry];
        if (!segment || segment->IsDestroyed() || i >= segment->ChildCount()) break;
        engine::Transform& tile = segment->GetChild(i)->GetTransform();
        Vector3 tp = tile.Position();
        if (tp.z == z) continue;
        tile.SetPosition(Vector3(tp.x, tp.y, z));
        co_await engine::WaitForEndOfFrame{};
      }
    }
  }

  // Sideways: the current and the next segment keep ground on both sides of the car.
  int c = PositiveMod(static_cast<int>(std::trunc(p.z / TileSize)), m);
  int X = LateralIndex(p.x);
  if (c > 0) {
    for (int i = c; i <= c + 1; ++i) {
      size_t n = static_cast<size_t>(i % m);
      if (!m_Segments[n] || m_Columns[n] == X) continue;
      int steps = std::abs(X - m_Columns[n]);
      bool right = m_Columns[n] < X;
      for (int s = 0; s < steps; ++s) {
        engine::GameObject* segment = m_Segments[n];
        if (!segment || segment->IsDestroyed() || segment->ChildCount() == 0) break;
        engine::GameObject* pick = nullptr;
        float best = 0.0f;
        for (engine::GameObject* tile : segment->Children()) {
          float x = tile->GetTransform().Position().x;
          if (!pick || (right ? x < best : x > best)) {
            pick = tile;
            best = x;
          }
        }
        Vector3 tp = pick->GetTransform().Position();
        pick->GetTransform().SetPosition(Vector3(tp.x + (right ? 1500.0f : -1500.0f), tp.y, tp.z));
        co_await engine::WaitForEndOfFrame{};
      }
      m_Columns[n] = X;
    }
  }
  running = false;
}

void GroundStreamer::Reset(engine::World& world) {
  if (!world.FindIncludingInactive("Ground0")) return;
  for (size_t a = 1; a <= m_Segments.size(); ++a) {
    if (engine::GameObject* segment = m_Segments[a - 1]) {
      segment->GetTransform().SetPosition(Vector3(0, 0, static_cast<float>(a) * TileSize));
      int t = 0;
      for (engine::GameObject* tile : segment->Children())
        tile->GetTransform().SetLocalPosition(Vector3(TileSize * static_cast<float>(t++ - 1), 0, 0));
    }
    m_Columns[a - 1] = 0;
  }
}

}  // namespace Quellar
