/*
 * Gives the asset cache's error codes fixed names and translates resource load statuses into those
 * codes. NoResourceService and DecodeFailed have no matching status, so the translation does not
 * produce them.
 */
#include "framework/resource/asset_cache.h"

namespace framework {

const char* AssetLoadErrorName(AssetLoadError error) {
  switch (error) {
    case AssetLoadError::None: return "None";
    case AssetLoadError::NoResourceService: return "NoResourceService";
    case AssetLoadError::NotExist: return "NotExist";
    case AssetLoadError::NotReady: return "NotReady";
    case AssetLoadError::AssetError: return "AssetError";
    case AssetLoadError::DecodeFailed: return "DecodeFailed";
  }
  return "Unknown";
}

AssetLoadError AssetLoadErrorOf(LoadResourceStatus status) {
  switch (status) {
    case LoadResourceStatus::Success: return AssetLoadError::None;
    case LoadResourceStatus::NotExist: return AssetLoadError::NotExist;
    case LoadResourceStatus::NotReady: return AssetLoadError::NotReady;
    case LoadResourceStatus::AssetError: return AssetLoadError::AssetError;
  }
  // Reached only by a value outside the enum, which still counts as a failure.
  return AssetLoadError::NotReady;
}

}  // namespace framework
