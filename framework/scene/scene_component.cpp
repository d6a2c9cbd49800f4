/*
 * Runs scene loads and unloads as a small state machine driven by Update. LoadScene checks a
 * request and queues it; StartNext moves one queued load into m_Current and asks the resource
 * component for the file; OnRead keeps the parsed document; Build then adds objects over as many
 * updates as it needs. A non-null m_Current means a load is in progress, so whatever ends one must
 * clear it or the queue stalls. Outcomes are reported through RaiseEvent, and frame stamps keep a
 * step from running in the frame that requested it.
 */
#include "framework/scene/scene_component.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "framework/resource/resource_component.h"
#include "framework/resource/service_events.h"

namespace framework {

using engine::Log;

namespace {
// Walks the scene tree and lists the template names in first-seen order; the set drops repeats
// while the vector keeps the order. An object using A with a child using B, followed by another
// using A, gives A, B.
void CollectTemplates(const nlohmann::json& node, std::vector<std::string>& out, std::set<std::string>& seen) {
  if (node.is_object()) {
    if (auto it = node.find("template"); it != node.end() && it->is_string()) {
      std::string name = it->get<std::string>();
      if (seen.insert(name).second) out.push_back(name);
    }
    // Descends only through these two keys, so a "template" string inside other data of an object,
    // such as its component settings, is not taken for a dependency.
    for (auto& [key, value] : node.items())
      if (key == "objects" || key == "children") CollectTemplates(value, out, seen);
  } else if (node.is_array()) {
    for (auto& v : node) CollectTemplates(v, out, seen);
  }
}
}  // namespace

SceneComponent::SceneComponent() = default;
SceneComponent::~SceneComponent() = default;

// Without a world the frame reads 0, and since due checks need a stamp lower than the current
// frame, no queued load, build or unload proceeds until there is one.
int64_t SceneComponent::FrameNow() const { return GetWorld() ? GetWorld()->GetTime().frameCount : 0; }
double SceneComponent::ClockNow() const { return GetWorld() ? GetWorld()->GetClock().Now() : 0.0; }

std::string SceneComponent::SceneNameOf(const std::string& sceneAssetName) {
  return std::filesystem::path(sceneAssetName).stem().string();
}

bool SceneComponent::SceneIsLoaded(const std::string& sceneAssetName) const {
  return std::find(m_Loaded.begin(), m_Loaded.end(), sceneAssetName) != m_Loaded.end();
}

// Covers the load in progress as well as the waiting ones, so LoadScene refuses a duplicate at
// either point.
bool SceneComponent::SceneIsLoading(const std::string& sceneAssetName) const {
  if (m_Current && m_Current->assetName == sceneAssetName) return true;
  return std::any_of(m_Queue.begin(), m_Queue.end(), [&](const Load& l) { return l.assetName == sceneAssetName; });
}

// m_Unloading also holds refused requests waiting to be reported. Those carry an error and are
// skipped here, so a refused unload does not block a later LoadScene of the same name.
bool SceneComponent::SceneIsUnloading(const std::string& sceneAssetName) const {
  return std::any_of(m_Unloading.begin(), m_Unloading.end(),
                     [&](const Unload& u) { return u.assetName == sceneAssetName && u.error.empty(); });
}

std::vector<std::string> SceneComponent::GetLoadingSceneAssetNames() const {
  std::vector<std::string> out;
  if (m_Current) out.push_back(m_Current->assetName);
  for (auto& l : m_Queue) out.push_back(l.assetName);
  return out;
}

std::vector<std::string> SceneComponent::GetUnloadingSceneAssetNames() const {
  std::vector<std::string> out;
  for (auto& u : m_Unloading)
    if (u.error.empty()) out.push_back(u.assetName);
  return out;
}

// A refused request raises its failure event here and never enters the queue. An accepted one is
// stamped with the current frame and clock; the duration reported at the end therefore includes
// time spent waiting in the queue.
void SceneComponent::LoadScene(const std::string& sceneAssetName, int priority, std::any userData) {
  std::string error;
  if (sceneAssetName.empty()) error = "Scene asset name is invalid.";
  else if (SceneIsLoaded(sceneAssetName)) error = "Scene asset '" + sceneAssetName + "' is already loaded.";
  else if (SceneIsLoading(sceneAssetName)) error = "Scene asset '" + sceneAssetName + "' is being loaded.";
  else if (SceneIsUnloading(sceneAssetName)) error = "Scene asset '" + sceneAssetName + "' is being unloaded.";
  if (!error.empty()) {
    Log::Warning("{0}", error);
    RaiseEvent(this, std::make_shared<LoadSceneFailureEventArgs>(sceneAssetName, error, std::move(userData)));
    return;
  }
  Load load;
  load.assetName = sceneAssetName;
  load.priority = priority;
  load.order = m_NextOrder++;
  load.userData = std::move(userData);
  load.frame = FrameNow();
  load.startTime = ClockNow();
  m_Queue.push_back(std::move(load));
  // Read and parsed meanwhile, off the main thread.
  if (auto* resource = ServiceRegistry::Instance().Get<ResourceComponent>()) resource->ReadAhead(sceneAssetName);
}

// The objects are removed during this call, and just the report waits for Update. Refusals go
// through the same list, so success and failure both arrive on a later frame. Until a successful
// entry is reported, LoadScene refuses that name.
void SceneComponent::UnloadScene(const std::string& sceneAssetName, std::any userData) {
  Unload u;
  u.assetName = sceneAssetName;
  u.userData = std::move(userData);
  u.frame = FrameNow();
  if (SceneIsLoading(sceneAssetName)) u.error = "Scene asset '" + sceneAssetName + "' is being loaded.";
  else if (SceneIsUnloading(sceneAssetName)) u.error = "Scene asset '" + sceneAssetName + "' is being unloaded.";
  else if (!SceneIsLoaded(sceneAssetName)) u.error = "Scene asset '" + sceneAssetName + "' is not loaded.";
  if (u.error.empty()) {
    // The find can not miss: an empty error means the name passed the SceneIsLoaded test above.
    m_Loaded.erase(std::find(m_Loaded.begin(), m_Loaded.end(), sceneAssetName));
    if (GetWorld()) GetWorld()->UnloadScene(sceneAssetName);
  } else {
    Log::Warning("{0}", u.error);
  }
  m_Unloading.push_back(std::move(u));
}

void SceneComponent::Fail(const Load& load, const std::string& error) {
  Log::Warning("Load scene '{0}' failure: {1}", load.assetName, error);
  RaiseEvent(this, std::make_shared<LoadSceneFailureEventArgs>(load.assetName, error, load.userData));
}

// Called with m_Current empty. Among requests with priorities 0, 5, 5 made in that order, the
// second is taken: higher priority wins, and the lower order number breaks the tie.
void SceneComponent::StartNext(int64_t frame) {
  // Queued loads start on a frame after their request, one at a time, by priority then request order.
  auto best = m_Queue.end();
  for (auto it = m_Queue.begin(); it != m_Queue.end(); ++it) {
    // A request made in frame 10 is first considered in frame 11.
    if (it->frame >= frame) continue;
    if (best == m_Queue.end() || it->priority > best->priority ||
        (it->priority == best->priority && it->order < best->order))
      best = it;
  }
  if (best == m_Queue.end()) return;
  m_Current = std::make_unique<Load>(std::move(*best));
  m_Queue.erase(best);
  m_Current->stage = Stage::Reading;
  m_Current->frame = frame;

  auto* resource = ServiceRegistry::Instance().Get<ResourceComponent>();
  if (!resource) {
    // Taking the load out of m_Current before reporting leaves the slot free, so the next Update
    // can go on with the queue.
    auto load = std::move(m_Current);
    Fail(*load, "There is no resource component to load '" + load->assetName + "' with.");
    return;
  }
  RaiseEvent(this, std::make_shared<LoadSceneUpdateEventArgs>(m_Current->assetName, 0.0f, m_Current->userData));
  // The read finishes in a later frame, when this component may be gone; the callbacks test this
  // weak handle before touching any member.
  auto alive = engine::Weak(this);
  LoadAssetCallbacks callbacks;
  callbacks.success = [this, alive](const std::string&, const AssetPtr& asset, float, const std::any&) {
    if (!alive) return;
    if (asset->Type() != AssetType::Json) {
      OnReadFailed("Scene asset '" + asset->Name() + "' is not a scene file.");
      return;
    }
    // This pointer refers to the JSON inside the asset but shares ownership of the asset itself,
    // so the document stays valid through the build without being copied.
    OnRead(std::shared_ptr<const nlohmann::json>(asset, &asset->Json()));
  };
  callbacks.failure = [this, alive](const std::string&, LoadResourceStatus, const std::string& error, const std::any&) {
    if (alive) OnReadFailed(error);
  };
  resource->LoadAsset(m_Current->assetName, m_Current->priority, std::move(callbacks));
}

void SceneComponent::OnReadFailed(const std::string& error) {
  if (!m_Current) return;
  auto load = std::move(m_Current);
  Fail(*load, error);
}

// A missing "objects" key is accepted, while one that is not an array fails the load. The contains
// test must come first, because indexing a const JSON object with an absent key is undefined.
void SceneComponent::OnRead(const std::shared_ptr<const nlohmann::json>& read) {
  if (!m_Current) return;
  const nlohmann::json& document = *read;
  if (!document.is_object() || (document.contains("objects") && !document["objects"].is_array())) {
    OnReadFailed("Scene asset '" + m_Current->assetName + "' is not a scene document.");
    return;
  }
  m_Current->document = read;
  m_Current->stage = Stage::Parsed;
  // Restamping the frame holds Build back until a later Update than the one this callback ran in.
  m_Current->frame = FrameNow();
  std::vector<std::string> templates;
  std::set<std::string> seen;
  CollectTemplates(document, templates, seen);
  for (size_t i = 0; i < templates.size(); ++i)
    RaiseEvent(this, std::make_shared<LoadSceneDependencyAssetEventArgs>(
                         m_Current->assetName, templates[i], static_cast<int>(i + 1),
                         static_cast<int>(templates.size()), m_Current->userData));
  RaiseEvent(this, std::make_shared<LoadSceneUpdateEventArgs>(m_Current->assetName, 0.5f, m_Current->userData));
}

// Does one slice of the build per call. The SceneBuild is created on the first call and kept in
// m_Current, so later calls continue it; at 40 objects a frame, a scene of 100 needs three. An
// exception from creating or stepping it ends the load as a failure instead of leaving Update.
void SceneComponent::Build() {
  std::string error;
  try {
    if (!m_Current->build)
      m_Current->build = std::make_unique<engine::SceneBuild>(*GetWorld(), m_Current->document, m_Current->assetName);
    if (!m_Current->build->Step(kBuildObjectsPerFrame)) return;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Reached when the build is finished or has thrown; either way the slot is freed before the
  // outcome is reported.
  auto load = std::move(m_Current);
  if (!error.empty()) {
    Fail(*load, "Can not build scene '" + load->assetName + "': " + error);
    return;
  }
  m_Loaded.push_back(load->assetName);
  float duration = static_cast<float>(ClockNow() - load->startTime);
  RaiseEvent(this, std::make_shared<LoadSceneUpdateEventArgs>(load->assetName, 1.0f, load->userData));
  RaiseEvent(this, std::make_shared<LoadSceneSuccessEventArgs>(load->assetName, duration, load->userData));
}

void SceneComponent::Update() {
  const int64_t frame = FrameNow();
  if (!m_Unloading.empty()) {
    // Due entries are moved out of m_Unloading before any event is raised, so the loop that
    // reports them does not depend on that list staying unchanged.
    std::vector<Unload> due;
    for (auto it = m_Unloading.begin(); it != m_Unloading.end();) {
      if (it->frame < frame) {
        due.push_back(std::move(*it));
        it = m_Unloading.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& u : due) {
      if (u.error.empty()) RaiseEvent(this, std::make_shared<UnloadSceneSuccessEventArgs>(u.assetName, u.userData));
      else RaiseEvent(this, std::make_shared<UnloadSceneFailureEventArgs>(u.assetName, u.error, u.userData));
    }
  }
  if (m_Current && m_Current->stage == Stage::Parsed && m_Current->frame < frame) Build();
  // Runs after Build on purpose: a scene completed in this update frees the slot, and the next due
  // one starts in the same frame.
  if (!m_Current) StartNext(frame);
}

}  // namespace framework
