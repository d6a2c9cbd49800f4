/*
 * Loads assets from files under the content root in two steps: LoadAsset only queues a request,
 * and an Update in a later frame sorts the due ones, reads them and runs their callbacks under a
 * guard. Read uses a result that ReadAhead has started on the loader thread, waiting for it if
 * necessary, or else calls ReadFile directly. ReadFile works only from its arguments, which lets
 * both threads run it. InitResources also completes in a later frame's Update.
 */
#include "framework/resource/resource_component.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/content_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/json_content.h"
#include "engine/scene/object_loader.h"
#include "framework/resource/service_events.h"

namespace framework {

using engine::Log;

const char* LoadResourceStatusName(LoadResourceStatus status) {
  switch (status) {
    case LoadResourceStatus::Success: return "Success";
    case LoadResourceStatus::NotExist: return "NotExist";
    case LoadResourceStatus::NotReady: return "NotReady";
    case LoadResourceStatus::AssetError: return "AssetError";
  }
  return "Unknown";
}

Asset::Asset(std::string name, std::string fullPath, AssetType type, std::string bytes, nlohmann::json json)
    : m_Name(std::move(name)),
      m_FullPath(std::move(fullPath)),
      m_Type(type),
      m_Bytes(std::move(bytes)),
      m_Json(std::move(json)) {}

// One thread that reads and parses files asked for ahead, in the order asked.
class ResourceComponent::Loader {
 public:
  Loader() : m_Thread([this] { Run(); }) {}
  ~Loader() {
    {
      // The flag changes under the mutex; otherwise the thread could test its condition, miss the
      // notify and sleep on, and join would never return.
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stop = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
  }
  std::shared_future<Result> Add(std::string assetName, std::string path) {
    std::packaged_task<Result()> task([name = std::move(assetName), path = std::move(path)] { return ReadFile(name, path); });
    // The future has to be taken before the task is moved into the queue.
    std::shared_future<Result> result = task.get_future().share();
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Tasks.push_back(std::move(task));
    }
    m_Wake.notify_one();
    return result;
  }

 private:
  void Run() {
    for (;;) {
      std::packaged_task<Result()> task;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Wake.wait(lock, [&] { return m_Stop || !m_Tasks.empty(); });
        // Stopping wins over queued work: a task being run is finished, but those still in the
        // queue are dropped unread.
        if (m_Stop) return;
        task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
      }
      // Runs without the lock, so Add does not wait for a file read. An exception is stored in the
      // future and comes out at get() in Read.
      task();
    }
  }
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<std::packaged_task<Result()>> m_Tasks;
  bool m_Stop = false;
  std::thread m_Thread;  // last: started once the rest is there
};

ResourceComponent::ResourceComponent() = default;
// The loader goes first: it may still be reading for the lists after it.
ResourceComponent::~ResourceComponent() { m_Loader.reset(); }

void ResourceComponent::Deserialize(const nlohmann::json& data) {
  if (data.contains("variant") && data["variant"].is_string()) m_Variant = data["variant"].get<std::string>();
  // A missing value keeps the current limit. Negative values become 0, which Update treats as no
  // limit.
  m_LoadsPerFrame = std::max(0, engine::json::Int(data, "loadsPerFrame", m_LoadsPerFrame));
}

int64_t ResourceComponent::FrameNow() const {
  engine::World* w = GetWorld();
  return w ? w->GetTime().frameCount : 0;
}

double ResourceComponent::ClockNow() const {
  engine::World* w = GetWorld();
  return w ? w->GetClock().Now() : 0.0;
}

void ResourceComponent::InitResources(std::function<void()> callback) {
  if (callback) m_InitCallbacks.push_back(std::move(callback));
  m_InitPending = true;
  // Another call before completion adds its callback and restarts the wait from the current frame.
  m_InitFrame = FrameNow();
}

void ResourceComponent::SetCurrentVariant(const std::string& variant) { m_Variant = variant; }

bool ResourceComponent::IsValidAssetName(const std::string& assetName) {
  if (assetName.empty() || assetName.front() == '/') return false;
  for (unsigned char c : assetName)
    if (c < 0x20 || c == '\\' || c == 0x7f) return false;
  size_t start = 0;
  // The `<=` lets a trailing slash count as an empty last part. "a/b" gives "a", then "b", then
  // start 4 passes size 3 and the name is accepted; "a/" gives "a", then an empty part at 2, and
  // is refused. Only a part that is exactly ".." is refused, so "..b" passes.
  while (start <= assetName.size()) {
    size_t slash = assetName.find('/', start);
    if (slash == std::string::npos) slash = assetName.size();
    std::string_view part(assetName.data() + start, slash - start);
    if (part.empty() || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

AssetType ResourceComponent::AssetTypeOf(const std::string& assetName) {
  std::string ext = std::filesystem::path(assetName).extension().string();
  // Lowercasing makes "Hero.JSON" a Json asset. The unsigned char parameter matters because
  // tolower is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".txt" || ext == ".xml" || ext == ".csv") return AssetType::Text;
  if (ext == ".json" || ext == ".object" || ext == ".scene" || ext == ".anim" || ext == ".controller")
    return AssetType::Json;
  return AssetType::Binary;
}

std::string ResourceComponent::AssetPath(const std::string& assetName) {
  return engine::ContentFile::Join(engine::ObjectLoader::ContentRoot(), assetName);
}

bool ResourceComponent::HasAsset(const std::string& assetName) const {
  if (!IsValidAssetName(assetName)) return false;
  return engine::ContentFile::Exists(AssetPath(assetName));
}

void ResourceComponent::LoadAsset(const std::string& assetName, int priority, LoadAssetCallbacks callbacks,
                                  std::any userData) {
  if (!callbacks.success && !callbacks.failure) {
    Log::Error("Load asset callbacks are invalid, asset '{0}'.", assetName);
    return;
  }
  Request r;
  r.assetName = assetName;
  r.priority = priority;
  r.frame = FrameNow();
  // The running number keeps requests of equal priority in the order they were made.
  r.order = m_NextOrder++;
  r.startTime = ClockNow();
  r.callbacks = std::move(callbacks);
  r.userData = std::move(userData);
  m_Requests.push_back(std::move(r));
}

void ResourceComponent::ReadAhead(const std::string& assetName) {
  // A name already pending is not queued twice; its entry stays until Read takes it.
  for (auto& [name, pending] : m_ReadAhead)
    if (name == assetName) return;
  if (!m_Loader) m_Loader = std::make_unique<Loader>();
  // The path is made here: the content root belongs to the main thread.
  const std::string path = IsValidAssetName(assetName) ? AssetPath(assetName) : std::string();
  m_ReadAhead.emplace_back(assetName, m_Loader->Add(assetName, path));
}

ResourceComponent::Result ResourceComponent::Read(const std::string& assetName) {
  Result result;
  auto ahead = std::find_if(m_ReadAhead.begin(), m_ReadAhead.end(), [&](const auto& p) { return p.first == assetName; });
  if (ahead != m_ReadAhead.end()) {
    // The future is moved out first because erase invalidates `ahead`.
    std::shared_future<Result> pending = std::move(ahead->second);
    m_ReadAhead.erase(ahead);
    // Blocks until the loader has reached and finished this file, including the tasks queued
    // before it.
    result = pending.get();
  } else {
    result = ReadFile(assetName, IsValidAssetName(assetName) ? AssetPath(assetName) : std::string());
  }
  // Counted here and not in ReadFile, which may be running on the loader thread. Reads that fail
  // count too, while invalid names and missing files do not.
  if (result.fileRead) ++m_FileReads;
  return result;
}

// A null asset in the result is what marks failure for Update. The name is checked before the path
// is used, so callers may pass an empty path with an invalid name.
ResourceComponent::Result ResourceComponent::ReadFile(const std::string& assetName, const std::string& path) {
  Result result;
  if (!IsValidAssetName(assetName)) {
    result.status = LoadResourceStatus::NotExist;
    result.error = "Asset name '" + assetName + "' is invalid.";
    return result;
  }
  if (!engine::ContentFile::Exists(path)) {
    result.status = LoadResourceStatus::NotExist;
    result.error = "Can not load asset '" + assetName + "': the file '" + path + "' does not exist.";
    return result;
  }
  std::string bytes, readError;
  result.fileRead = true;
  if (!engine::ContentFile::Read(path, bytes, &readError)) {
    result.status = LoadResourceStatus::NotReady;
    result.error = "Can not load asset '" + assetName + "': " + readError;
    return result;
  }
  AssetType type = AssetTypeOf(assetName);
  nlohmann::json doc;
  if (type == AssetType::Json) {
    // Malformed text, a number out of range and too deep nesting all end here, named by file.
    try {
      doc = engine::json::ParseContent(bytes, assetName);
    } catch (const std::exception& e) {
      result.status = LoadResourceStatus::AssetError;
      result.error = std::string("Can not load asset: ") + e.what();
      return result;
    }
  }
  // The bytes are moved only after parsing has used them, and a Json asset keeps both its text and
  // its document. For other types the document stays null.
  result.asset = std::make_shared<const Asset>(assetName, path, type, std::move(bytes), std::move(doc));
  return result;
}

void ResourceComponent::Update() {
  const int64_t frame = FrameNow();

  if (m_InitPending && frame > m_InitFrame) {
    m_InitPending = false;
    std::error_code ec;
    const std::string& root = engine::ObjectLoader::ContentRoot();
    if (!std::filesystem::is_directory(root, ec))
      Log::Error("Content folder '{0}' does not exist; every asset load will fail.", root);
    // Set even when the folder is missing, and before the callbacks so that they see the component
    // as initialised.
    m_Initialized = true;
    // Walking a local list lets a callback call InitResources again; its new callback waits for a
    // later frame.
    auto callbacks = std::move(m_InitCallbacks);
    m_InitCallbacks.clear();
    for (auto& cb : callbacks) engine::World::Guard("resource init callback", cb);
    RaiseEvent(this, std::make_shared<ResourceInitCompleteEventArgs>());
  }

  if (m_Requests.empty()) return;
  // Due requests: made before this frame. Callbacks may queue more; those wait for the next frame.
  std::vector<Request> due;
  std::vector<Request> later;
  // A request made in frame 7 is first due in an Update of frame 8.
  for (auto& r : m_Requests) (r.frame < frame ? due : later).push_back(std::move(r));
  m_Requests = std::move(later);
  std::stable_sort(due.begin(), due.end(), [](const Request& a, const Request& b) {
    // Higher priority first, then the older request: (priority 0, order 5), (10, 7), (0, 6) run as
    // orders 7, 5, 6.
    return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
  });
  if (m_LoadsPerFrame > 0 && static_cast<int>(due.size()) > m_LoadsPerFrame) {
    // With a limit of 2 and five due, three go back. They keep their frame and order, so they are
    // due again next time, though a newer request of higher priority can overtake them. The limit
    // counts requests, not file reads.
    for (size_t i = static_cast<size_t>(m_LoadsPerFrame); i < due.size(); ++i) m_Requests.push_back(std::move(due[i]));
    due.resize(static_cast<size_t>(m_LoadsPerFrame));
  }

  // Requests for the same asset in one pass share one read.
  std::vector<std::pair<std::string, Result>> readThisFrame;
  // `due` and the results are local, so a callback that calls LoadAsset changes only m_Requests
  // and does not disturb this loop.
  for (auto& r : due) {
    const Result* result = nullptr;
    // Searched afresh for each request, because adding a result may move the earlier ones in
    // memory.
    for (auto& [name, res] : readThisFrame)
      if (name == r.assetName) result = &res;
    if (!result) {
      readThisFrame.emplace_back(r.assetName, Read(r.assetName));
      result = &readThisFrame.back().second;
    }
    // Measured from the LoadAsset call, so it includes the time spent queued.
    const float duration = static_cast<float>(ClockNow() - r.startTime);
    if (result->asset) {
      if (r.callbacks.success)
        engine::World::Guard("load asset success callback",
                             [&] { r.callbacks.success(r.assetName, result->asset, duration, r.userData); });
    } else {
      if (r.callbacks.failure)
        engine::World::Guard("load asset failure callback",
                             [&] { r.callbacks.failure(r.assetName, result->status, result->error, r.userData); });
      else Log::Error("{0}", result->error);
    }
  }
}

}  // namespace framework
