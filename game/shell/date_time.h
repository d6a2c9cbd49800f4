#pragma once
// The game's dates and times as saved and shown: every one comes from engine::DateClock, which the
// tests pin, never from the system clock.
#include <string>

namespace Quellar {

/// "yyyy-MM-dd HH:mm:ss" in local time.
std::string FormatDateTime(long long unixSeconds);
std::string NowDateTimeText();
/// Parses "yyyy-MM-dd HH:mm:ss" as local time. False when the text is not in that form.
bool ParseDateTime(const std::string& text, long long& unixSeconds);
/// The fixed short-date form of today, "yyyy/M/d".
std::string TodayShortDate();
/// Seconds since the epoch now, from the game's date clock (engine::DateClock: tests pin it).
long long NowUnixSeconds();
/// The local hour of "now", 0-23.
int LocalHourNow();

}  // namespace Quellar
