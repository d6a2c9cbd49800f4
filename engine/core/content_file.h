#pragma once
// The one way content bytes are read: SDL's file streams (SDL_RWops). On the desktop a path is a
// plain file; on Android a relative path is an entry of the APK's assets, read by the same call.
// Loaders above it (scenes, tables, textures, meshes, fonts, the asset cache) never open files
// themselves.
//
//   std::string bytes, error;
//   if (!engine::ContentFile::Read(path, bytes, &error)) Log::Error("{0}", error);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct SDL_RWops;

namespace engine {

class ContentFile {
 public:
  /// Larger content files are refused (a damaged or wrong file, not something to load).
  static constexpr uint64_t kMaxBytes = uint64_t{64} << 20;

  /// Reads the whole file at `path` into `bytes`. False, with `error` saying "Can not open content
  /// file '<path>': <why>.", when it is missing, not a regular file, too large or unreadable.
  static bool Read(const std::string& path, std::string& bytes, std::string* error = nullptr);
  /// `path` names a content file that Read would try (a regular file; on Android also an asset).
  static bool Exists(const std::string& path);
  /// A read stream on `path` for libraries that read on their own (fonts); the caller closes it.
  /// nullptr, with `error` as for Read, when it can not be opened.
  static SDL_RWops* Open(const std::string& path, std::string* error = nullptr);
  /// `relative` under the content root `root`; an empty root leaves it relative (the APK's assets).
  static std::string Join(const std::string& root, const std::string& relative);
  /// Files opened through this layer since the process started (for tests).
  static uint64_t OpenCount();
  /// Called with the path of every file opened from now on, on the opening thread (for tests that
  /// check what the game reads); an empty function removes it.
  static void SetOpenObserver(std::function<void(const std::string& path)> observer);
};

}  // namespace engine
