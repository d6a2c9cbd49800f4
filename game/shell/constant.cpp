#include "game/shell/constant.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/layers.h"

namespace Quellar {

namespace {
long long g_DateOffset = 0;

int LayerOrDefault(const char* name) {
  int id = engine::Layers::NameToLayer(name);
  return id < 0 ? 0 : id;
}
}  // namespace

namespace Constant {
int Layer::DefaultLayerId() {
  static const int id = LayerOrDefault(DefaultLayerName);
  return id;
}
int Layer::UILayerId() {
  static const int id = LayerOrDefault(UILayerName);
  return id;
}
int Layer::TargetableObjectLayerId() {
  static const int id = LayerOrDefault(TargetableObjectLayerName);
  return id;
}
}  // namespace Constant

long long NowUnixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + g_DateOffset;
}

void SetDateTimeOffsetForTests(long long seconds) { g_DateOffset = seconds; }

std::string FormatDateTime(long long unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string NowDateTimeText() { return FormatDateTime(NowUnixSeconds()); }

bool ParseDateTime(const std::string& text, long long& unixSeconds) {
  int y, mo, d, h, mi, s;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60) return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  unixSeconds = static_cast<long long>(t);
  return true;
}

std::string TodayShortDate() {
  std::time_t t = static_cast<std::time_t>(NowUnixSeconds());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%d/%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

}  // namespace Quellar
