#pragma once
// Load-once cache of decoded assets, for the services that turn files into something they keep
// (entity templates, form layouts, sound clips). A request for a cached asset is answered at once;
// one for an asset not yet loaded is answered on a later frame, and requests made while it is still
// loading wait for the one read. Every waiter hears the outcome in request order, unless its requester
// was destroyed meanwhile. Failures are not cached: the next request reads the file again.
//
//   framework::AssetCache<Clip> m_Clips{[](const Asset& a, std::string& error) -> std::optional<Clip> {...}};
//   m_Clips.Request(name, priority, this, [this, id](const Clip* clip, AssetLoadError e, const std::string& msg) {...});
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_handle.h"
#include "engine/core/world.h"
#include "framework/resource/resource_component.h"

namespace framework {

/// Why a cached asset is not there.
enum class AssetLoadError {
  None,
  NoResourceService,  ///< nothing to load with
  NotExist,           ///< no such file, or an invalid name
  NotReady,           ///< the file could not be read
  AssetError,         ///< the file's content is malformed
  DecodeFailed,       ///< the file was read but its user could not turn it into what it needs
};
const char* AssetLoadErrorName(AssetLoadError error);
AssetLoadError AssetLoadErrorOf(LoadResourceStatus status);

template <typename T>
class AssetCache {
 public:
  /// Turns a read asset into the cached value; nullopt (and `error` set) when it can not.
  using Decoder = std::function<std::optional<T>(const Asset& asset, std::string& error)>;
  /// `value` is null exactly when `error` is not None.
  using Done = std::function<void(const T* value, AssetLoadError error, const std::string& message)>;

  explicit AssetCache(Decoder decoder) : m_State(std::make_shared<State>()) { m_State->decoder = std::move(decoder); }
  AssetCache(const AssetCache&) = delete;
  AssetCache& operator=(const AssetCache&) = delete;

  /// The cached value, or null.
  const T* Find(const std::string& name) const {
    auto it = m_State->values.find(name);
    return it == m_State->values.end() ? nullptr : &it->second;
  }
  bool Contains(const std::string& name) const { return m_State->values.count(name) > 0; }
  bool Loading(const std::string& name) const { return m_State->waiting.count(name) > 0; }
  int Count() const { return static_cast<int>(m_State->values.size()); }
  void Clear() { m_State->values.clear(); }
  /// The values, for services that walk them.
  const std::unordered_map<std::string, T>& Values() const { return m_State->values; }

  /// Calls `done` with the asset's value or the reason it has none: at once when it is cached or there
  /// is no resource service, else on a later frame, and then never when `requester` (not null) was
  /// destroyed first or the cache is gone.
  void Request(const std::string& name, int priority, const engine::Component* requester, Done done) {
    if (const T* cached = Find(name)) {
      if (done) done(cached, AssetLoadError::None, {});
      return;
    }
    auto* resource = ServiceRegistry::Instance().Get<ResourceComponent>();
    if (!resource) {
      if (done) done(nullptr, AssetLoadError::NoResourceService,
                     "There is no resource component to load '" + name + "' with.");
      return;
    }
    auto& list = m_State->waiting[name];
    const bool first = list.empty();
    list.push_back(Waiter{engine::Weak(requester), std::move(done)});
    if (!first) return;
    std::weak_ptr<State> state = m_State;
    LoadAssetCallbacks callbacks;
    callbacks.success = [state](const std::string& assetName, const AssetPtr& asset, float, const std::any&) {
      if (auto s = state.lock()) s->Finish(assetName, asset.get(), AssetLoadError::None, {});
    };
    callbacks.failure = [state](const std::string& assetName, LoadResourceStatus status, const std::string& error,
                                const std::any&) {
      if (auto s = state.lock()) s->Finish(assetName, nullptr, AssetLoadErrorOf(status), error);
    };
    resource->LoadAsset(name, priority, std::move(callbacks));
  }

 private:
  struct Waiter {
    engine::WeakHandle<const engine::Component> requester;
    Done done;
  };
  struct State {
    Decoder decoder;
    std::unordered_map<std::string, T> values;
    std::unordered_map<std::string, std::vector<Waiter>> waiting;

    void Finish(const std::string& name, const Asset* asset, AssetLoadError error, std::string message) {
      auto node = waiting.extract(name);
      if (asset && !values.count(name)) {
        std::optional<T> value = decoder(*asset, message);
        if (value) values.emplace(name, std::move(*value));
        else error = AssetLoadError::DecodeFailed;
      }
      if (node.empty()) return;
      for (Waiter& w : node.mapped()) {
        if (!w.requester || !w.done) continue;
        // Looked up for each waiter: an earlier callback may have cleared the cache.
        auto it = values.find(name);
        const T* value = error == AssetLoadError::None && it != values.end() ? &it->second : nullptr;
        AssetLoadError e = value || error != AssetLoadError::None ? error : AssetLoadError::NotReady;
        engine::World::Guard("cached asset callback", [&] { w.done(value, e, message); });
      }
    }
  };
  std::shared_ptr<State> m_State;
};

}  // namespace framework
