#include "engine/core/content_file.h"

#include <SDL_rwops.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace engine {

namespace {

std::atomic<uint64_t> g_Opens{0};
std::mutex g_ObserverMutex;
std::function<void(const std::string&)> g_Observer;

void SetError(std::string* error, const std::string& path, const std::string& why) {
  if (error) *error = "Can not open content file '" + path + "': " + why + ".";
}

/// Checks done before SDL sees the path: a FIFO or a device would block the read or never end.
/// APK assets (relative paths on Android) are not files and are checked by SDL alone.
bool CheckPath(const std::string& path, std::string* error) {
  if (path.empty()) {
    SetError(error, path, "no path given");
    return false;
  }
#if defined(__ANDROID__)
  if (path.front() != '/') return true;
#endif
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    SetError(error, path, "it does not exist");
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    SetError(error, path, "it is not a regular file");
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > ContentFile::kMaxBytes) {
    SetError(error, path, "it is larger than " + std::to_string(ContentFile::kMaxBytes >> 20) + " MB");
    return false;
  }
  return true;
}

}  // namespace

bool ContentFile::Exists(const std::string& path) {
  if (path.empty()) return false;
#if defined(__ANDROID__)
  if (path.front() != '/') {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
  }
#endif
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

SDL_RWops* ContentFile::Open(const std::string& path, std::string* error) {
  if (!CheckPath(path, error)) return nullptr;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    SetError(error, path, std::string("it can not be opened (") + SDL_GetError() + ")");
    return nullptr;
  }
  g_Opens.fetch_add(1, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(g_ObserverMutex);
    if (g_Observer) g_Observer(path);
  }
  return rw;
}

bool ContentFile::Read(const std::string& path, std::string& bytes, std::string* error) {
  bytes.clear();
  SDL_RWops* rw = Open(path, error);
  if (!rw) return false;
  // The size is known for files and assets alike; a stream that can not tell is read to its end.
  const Sint64 size = SDL_RWsize(rw);
  if (size > static_cast<Sint64>(kMaxBytes)) {
    SDL_RWclose(rw);
    SetError(error, path, "it is larger than " + std::to_string(kMaxBytes >> 20) + " MB");
    return false;
  }
  if (size > 0) bytes.reserve(static_cast<size_t>(size));
  char chunk[64 * 1024];
  bool failed = false;
  for (;;) {
    const size_t n = SDL_RWread(rw, chunk, 1, sizeof(chunk));
    if (n == 0) {
      // SDL gives no separate error flag: a short file is fine, a read that stops early is not.
      failed = size > 0 && bytes.size() < static_cast<size_t>(size);
      break;
    }
    if (bytes.size() + n > kMaxBytes) {
      SDL_RWclose(rw);
      bytes.clear();
      SetError(error, path, "it is larger than " + std::to_string(kMaxBytes >> 20) + " MB");
      return false;
    }
    bytes.append(chunk, n);
  }
  SDL_RWclose(rw);
  if (failed) {
    bytes.clear();
    SetError(error, path, std::string("it can not be read (") + SDL_GetError() + ")");
    return false;
  }
  return true;
}

std::string ContentFile::Join(const std::string& root, const std::string& relative) {
  return root.empty() ? relative : root + "/" + relative;
}

uint64_t ContentFile::OpenCount() { return g_Opens.load(std::memory_order_relaxed); }

void ContentFile::SetOpenObserver(std::function<void(const std::string& path)> observer) {
  std::lock_guard<std::mutex> lock(g_ObserverMutex);
  g_Observer = std::move(observer);
}

}  // namespace engine
