#pragma once
// The calendar date and time of the player's device, as the game's daily rules read it (the daily
// draws, the evening window, the shop's gift, offline earnings). One process-wide source: the game
// keeps the real local time; tests pin it to a chosen local date-time and move it explicitly, so
// nothing they check depends on when or where they run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

/// A broken-down local date-time (month 1-12, day 1-31, hour 0-23).
struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  /// Parses "yyyy-MM-dd HH:mm:ss"; nullopt when the text is not in that form or a field is out of range.
  static std::optional<LocalDateTime> Parse(const std::string& text);
  /// "yyyy-MM-dd HH:mm:ss".
  std::string ToString() const;
  bool operator==(const LocalDateTime&) const = default;
};

class DateClock {
 public:
  virtual ~DateClock() = default;
  /// Seconds since the Unix epoch.
  virtual int64_t NowUnixSeconds() const = 0;
  virtual LocalDateTime ToLocal(int64_t unixSeconds) const = 0;
  /// The instant a local date-time names; nullopt when it names none.
  virtual std::optional<int64_t> FromLocal(const LocalDateTime& local) const = 0;

  LocalDateTime LocalNow() const { return ToLocal(NowUnixSeconds()); }

  /// The clock the game reads. The system clock unless one was installed.
  static const DateClock& Current();
  /// Installs `clock` as the current one; null puts the system clock back.
  static void SetCurrent(std::shared_ptr<const DateClock> clock);
};

/// The device's wall clock in its own time zone.
class SystemDateClock final : public DateClock {
 public:
  int64_t NowUnixSeconds() const override;
  LocalDateTime ToLocal(int64_t unixSeconds) const override;
  std::optional<int64_t> FromLocal(const LocalDateTime& local) const override;
};

/// A clock that stands still at a chosen local date-time until moved, in a fixed zone (UTC plus
/// `utcOffsetMinutes`) that does not read the machine's time-zone settings.
class PinnedDateClock final : public DateClock {
 public:
  explicit PinnedDateClock(const LocalDateTime& local, int utcOffsetMinutes = 0);

  int64_t NowUnixSeconds() const override { return m_Now; }
  LocalDateTime ToLocal(int64_t unixSeconds) const override;
  std::optional<int64_t> FromLocal(const LocalDateTime& local) const override;

  void Advance(int64_t seconds) { m_Now += seconds; }
  /// Moves "now" to a local date-time (backwards too).
  void SetLocal(const LocalDateTime& local);

 private:
  int m_OffsetSeconds;
  int64_t m_Now = 0;
};

}  // namespace engine
