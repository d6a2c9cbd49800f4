#include "game/shell/constant.h"

#include <cstdio>

#include "engine/core/date_clock.h"
#include "engine/core/layers.h"

namespace Quellar {

namespace {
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

long long NowUnixSeconds() { return engine::DateClock::Current().NowUnixSeconds(); }

std::string FormatDateTime(long long unixSeconds) {
  return engine::DateClock::Current().ToLocal(unixSeconds).ToString();
}

std::string NowDateTimeText() { return FormatDateTime(NowUnixSeconds()); }

bool ParseDateTime(const std::string& text, long long& unixSeconds) {
  auto local = engine::LocalDateTime::Parse(text);
  if (!local) return false;
  auto t = engine::DateClock::Current().FromLocal(*local);
  if (!t) return false;
  unixSeconds = *t;
  return true;
}

int LocalHourNow() { return engine::DateClock::Current().LocalNow().hour; }

std::string TodayShortDate() {
  engine::LocalDateTime today = engine::DateClock::Current().LocalNow();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%d/%d", today.year, today.month, today.day);
  return buf;
}

}  // namespace Quellar
