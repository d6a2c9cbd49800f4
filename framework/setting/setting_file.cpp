/*
 * Turns a set of typed settings into checksummed JSON text and back, and puts that text on disk so
 * that a crash leaves a whole file behind. Encode and Decode are mirror images: a change to the
 * layout or to a type tag in one must be made in the other. WriteDurably runs the disk steps in a
 * fixed order, namely synced temporary file, backup, rename, folder flush. ReadFile only fetches
 * bytes, and Decode judges them. Failures come back as return values with a text in `error`, and
 * no state is kept between calls.
 */
#include "framework/setting/setting_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

namespace framework::setting_file {

namespace {

// Decode compares this text exactly, so changing it makes files already saved unreadable.
constexpr const char* kFormat = "quellar-settings";
// Decode refuses a higher number but accepts a lower one, so a raised version must still be able
// to read the older layout.
constexpr int kVersion = 1;
// Settings are small; anything this large is not a file we wrote.
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;
// A store file nests three levels (document, list, entry). Deeper text is refused before it is parsed:
// checking and re-dumping a document recurses once per level, and a deep one overflows the stack.
constexpr int kMaxNesting = 8;

// Deepest nesting of arrays and objects in a JSON text, counting no further than `limit` + 1.
int NestingDepth(const std::string& text, int limit) {
  // Brackets inside strings do not count: {"a":["[["]} has depth 2. A backslash makes the next
  // character plain, so an escaped quote does not end the string.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // Stopping at limit + 1 is enough for the caller, which only asks whether the limit was
      // passed.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Decides whether text can go into JSON as it is, since dump() throws on invalid UTF-8. Each
// sequence is decoded to its code point: C3 A9 gives (3 << 6) | 0x29 = 0xE9 and passes, while C0
// 80 gives 0, which is too small for two bytes, and fails.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return false;
    // A sequence cut off by the end of the string is refused before its missing bytes are read.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are rejected by the JSON writer too.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// Two lowercase digits per byte, high half first: byte 0x1F becomes "1f". The unsigned loop
// variable keeps bytes from 0x80 up from turning into negative indexes.
std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Reverses ToHex and also takes capitals: "1F" gives 1 * 16 + 15 = 31. An odd length or a foreign
// character returns false, and `out` may then hold the bytes decoded so far.
bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// Returns the JSON form and sets `type` to the tag DecodeValue needs to choose the same
// alternative again. Without the tag, a string "nan" and a float NaN would look alike in the file.
nlohmann::json EncodeValue(const Value& v, std::string& type) {
  if (const bool* b = std::get_if<bool>(&v)) { type = "bool"; return *b; }
  if (const int* i = std::get_if<int>(&v)) { type = "int"; return *i; }
  if (const float* f = std::get_if<float>(&v)) {
    type = "float";
    // JSON has no number for NaN or infinity, and the library would write null, so these travel as
    // strings under the "float" tag.
    if (std::isnan(*f)) return "nan";
    if (std::isinf(*f)) return *f > 0 ? "inf" : "-inf";
    return static_cast<double>(*f);  // 17 significant digits: reads back to the same float
  }
  const auto& s = std::get<std::string>(v);
  if (IsValidUtf8(s)) { type = "string"; return s; }
  // Strings that are not UTF-8 are kept byte for byte as hex instead of making dump() throw.
  type = "bytes";
  return ToHex(s);
}

// Accepts only a JSON value that fits its tag. `out` is assigned only on success.
bool DecodeValue(const std::string& type, const nlohmann::json& v, Value& out) {
  if (type == "bool") {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
  } else if (type == "int") {
    if (!v.is_number_integer()) return false;
    auto n = v.get<int64_t>();
    // Read as 64 bits first so the range can be tested: 2147483648 is refused here rather than
    // wrapped to a negative int.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(n);
  } else if (type == "float") {
    if (v.is_number()) {
      out = static_cast<float>(v.get<double>());
    } else if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      if (s == "nan") out = std::numeric_limits<float>::quiet_NaN();
      else if (s == "inf") out = std::numeric_limits<float>::infinity();
      else if (s == "-inf") out = -std::numeric_limits<float>::infinity();
      else return false;
    } else {
      return false;
    }
  } else if (type == "string") {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
  } else if (type == "bytes") {
    std::string bytes;
    if (!v.is_string() || !FromHex(v.get<std::string>(), bytes)) return false;
    out = std::move(bytes);
  } else {
    return false;
  }
  return true;
}

// Reads errno, so call it straight after the failing call, before a close() or unlink() can
// overwrite the code.
std::string Errno(const char* what, const std::string& path) {
  return std::string(what) + " '" + path + "': " + std::strerror(errno);
}

// write() may take only part of the data: if 4 of 10 bytes go out, the next round starts at byte 4
// with 6 left. A signal before anything was written (EINTR) just repeats the call.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The folder part of a path: "save/a.json" gives "save", "a.json" gives "." and "/a.json" gives
// "/", where a plain substr would give an empty name.
std::string Folder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Flushes the folder that holds `path`. Flushing a file does not by itself make its name in the
// folder durable, so a rename needs this as well.
bool SyncFolder(const std::string& path, std::string& error) {
  std::string dir = Folder(path);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Errno("Can not open folder", dir);
    return false;
  }
  // Some file systems refuse fsync on folders; the rename is still in place then.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    error = Errno("Can not flush folder", dir);
    ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

// Truncates `path` at once and removes it on failure, so pass a temporary name and not the live
// settings file.
bool WriteFileSynced(const std::string& path, const std::string& text, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Errno("Can not create", path);
    return false;
  }
  bool ok = WriteAll(fd, text.data(), text.size());
  if (!ok) error = Errno("Can not write", path);
  if (ok && ::fsync(fd) != 0) {
    error = Errno("Can not flush", path);
    ok = false;
  }
  // The descriptor is closed whether or not the write worked, but a close error is reported only
  // if no earlier error is already in `error`.
  if (::close(fd) != 0 && ok) {
    error = Errno("Can not close", path);
    ok = false;
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Keeps the current file under `backupPath` without a moment in which neither copy exists.
bool KeepBackup(const std::string& path, const std::string& backupPath, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;  // first save: nothing to keep
  // A staging name left from an earlier run has to go first, because link() refuses a name that
  // exists.
  std::string staging = backupPath + ".tmp";
  ::unlink(staging.c_str());
  // The link gives the current file a second name without copying it. Backup and live file are
  // then the same file until the caller renames the new one into place, so writing to `path`
  // directly would change the backup too.
  if (::link(path.c_str(), staging.c_str()) != 0) {
    // No hard links here (some removable storage): copy instead.
    std::string text, readError;
    if (ReadFile(path, text, readError) != ReadStatus::Ok) {
      error = readError;
      return false;
    }
    if (!WriteFileSynced(staging, text, error)) return false;
  }
  if (::rename(staging.c_str(), backupPath.c_str()) != 0) {
    error = Errno("Can not rename", staging);
    ::unlink(staging.c_str());
    return false;
  }
  // rename() of two links to one file does nothing (left by a save cut short): drop the extra name.
  ::unlink(staging.c_str());
  return true;
}

}  // namespace

// Floats are compared by their bits: a NaN equals itself, so it does not look changed each time,
// and 0.0 differs from -0.0.
bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

// Walks both sets side by side, which relies on them listing their keys in the same order.
bool SameValues(const Values& a, const Values& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
    if (ia->first != ib->first || !SameValue(ia->second, ib->second)) return false;
  return true;
}

// Mixes in one byte at a time, and the unsigned product wraps modulo 2^64 by design. The result
// has 16 hex digits with leading zeros, hence 17 chars with the terminator. Changing either
// constant would make existing files fail Decode's checksum test.
std::string Checksum(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string Encode(const Values& values) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [key, value] : values) {
    nlohmann::json entry = nlohmann::json::object();
    if (IsValidUtf8(key)) entry["k"] = key;
    else entry["kx"] = ToHex(key);
    std::string type;
    entry["v"] = EncodeValue(value, type);
    entry["t"] = type;
    list.push_back(std::move(entry));
  }
  // The checksum covers the compact dump of the list, taken before the list is moved into the
  // document. Decode dumps the parsed list the same way, so the indentation written to disk does
  // not affect it.
  std::string body = list.dump();
  nlohmann::json doc = nlohmann::json::object();
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  doc["values"] = std::move(list);
  doc["checksum"] = Checksum(body);
  return doc.dump(1) + "\n";
}

// Checks run from the outside in, each relying on the one before. contains() comes before each []
// because looking up an absent key in a const JSON object is undefined.
bool Decode(const std::string& text, Values& out, std::string& error) {
  if (NestingDepth(text, kMaxNesting) > kMaxNesting) {
    error = "nested deeper than a settings file can be";
    return false;
  }
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    error = "not valid JSON (truncated or damaged)";
    return false;
  }
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat) {
    error = "not a settings file";
    return false;
  }
  if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int64_t>() > kVersion) {
    error = "unknown settings file version";
    return false;
  }
  if (!doc.contains("values") || !doc["values"].is_array() || !doc.contains("checksum") ||
      !doc["checksum"].is_string()) {
    error = "values or checksum missing";
    return false;
  }
  const auto& list = doc["values"];
  if (Checksum(list.dump()) != doc["checksum"].get<std::string>()) {
    error = "checksum mismatch";
    return false;
  }
  Values values;
  for (const auto& entry : list) {
    std::string key;
    if (!entry.is_object() || !entry.contains("t") || !entry["t"].is_string() || !entry.contains("v")) {
      error = "malformed entry";
      return false;
    }
    if (entry.contains("k") && entry["k"].is_string()) {
      key = entry["k"].get<std::string>();
    } else if (!(entry.contains("kx") && entry["kx"].is_string() && FromHex(entry["kx"].get<std::string>(), key))) {
      error = "malformed key";
      return false;
    }
    Value v;
    if (!DecodeValue(entry["t"].get<std::string>(), entry["v"], v)) {
      error = "bad value of key '" + key + "'";
      return false;
    }
    // Two spellings can name one key: "k" of "a" and "kx" of "61" both give "a", and the second is
    // refused here.
    if (!values.emplace(std::move(key), std::move(v)).second) {
      error = "repeated key";
      return false;
    }
  }
  // `out` is replaced only once the whole list has decoded, so a failure leaves the caller's
  // values as they were.
  out = std::move(values);
  return true;
}

// Missing is returned only when the path does not exist; other trouble, such as denied access, is
// Failed with `error` set. On Failed, `text` may hold part of the file.
ReadStatus ReadFile(const std::string& path, std::string& text, std::string& error) {
  // Non-blocking open: a FIFO or a device standing in for the file would otherwise hang here.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    error = Errno("Can not open", path);
    return ReadStatus::Failed;
  }
  struct stat st {};
  // Checks the opened descriptor rather than the path, so the answer is about the very file being
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
    error = "'" + path + "' is not a regular file of a sensible size";
    ::close(fd);
    return ReadStatus::Failed;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  text.clear();
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[16384];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Errno("Can not read", path);
      ::close(fd);
      return ReadStatus::Failed;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    // The size is checked again while reading, since the file can grow after fstat().
    if (static_cast<off_t>(text.size()) > kMaxFileBytes) {
      error = "'" + path + "' is too large";
      ::close(fd);
      return ReadStatus::Failed;
    }
  }
  ::close(fd);
  return ReadStatus::Ok;
}

// With A live and B as backup, saving C ends with C live and A as backup. The new text is flushed
// before it takes the live name; otherwise a crash could leave that name on an incomplete file.
// `tmpPath` must be on the same file system as `path`, or rename() fails. An empty `backupPath`
// skips the backup.
bool WriteDurably(const std::string& path, const std::string& tmpPath, const std::string& backupPath,
                  const std::string& text, std::string& error) {
  if (!WriteFileSynced(tmpPath, text, error)) return false;
  if (!backupPath.empty() && !KeepBackup(path, backupPath, error)) {
    ::unlink(tmpPath.c_str());
    return false;
  }
  if (::rename(tmpPath.c_str(), path.c_str()) != 0) {
    error = Errno("Can not rename", tmpPath);
    ::unlink(tmpPath.c_str());
    return false;
  }
  // By now the new text is already under `path`; false here means only that the folder flush
  // failed.
  return SyncFolder(path, error);
}

// Takes the path of a file and creates the folders above it. A bare file name has no parent and
// needs nothing.
bool EnsureFolder(const std::string& path, std::string& error) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
  std::filesystem::create_directories(folder, ec);
  if (!ec) return true;
  error = "Can not create folder '" + folder.string() + "': " + ec.message();
  return false;
}

// Renames a file to a time-stamped name beside it and returns that name, or an empty string if the
// rename failed.
std::string MoveAside(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".corrupt-" + stamp;
  std::string target = base;
  struct stat st {};
  // rename() would replace an existing target, so a taken name gets a number: with the base and
  // "-1" in use, "-2" is chosen. lstat() also sees a symbolic link whose target is gone.
  for (int n = 1; ::lstat(target.c_str(), &st) == 0 && n < 1000; ++n) target = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), target.c_str()) != 0) return {};
  std::string ignored;
  // A failed flush is ignored because the file already has its new name, which the caller needs.
  SyncFolder(path, ignored);
  return target;
}

}  // namespace framework::setting_file
