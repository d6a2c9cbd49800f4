#pragma once
// The native service of the game on a PC. Every call is recorded as a JSON line in analytics.jsonl;
// reward videos are simulated by a full-screen overlay with a countdown and a close button; sharing
// puts a text on the clipboard; a launch logo covers the window until the game asks to hide it.
// Without a window every request is answered at once and nothing is drawn.
#include <memory>
#include <optional>
#include <string>

#include "game/native/analytics_log.h"
#include "game/native/native_bridge.h"

namespace Quellar {

class DesktopOverlayView;

struct DesktopNativeOptions {
  /// Where calls are recorded; "" records nothing.
  std::string analyticsPath;
  /// nullopt: headless exactly when there is no window with a GL context on this thread.
  std::optional<bool> headless;
  float videoSeconds = 5.0f;      ///< length of a simulated video
  float videoLoadSeconds = 1.0f;  ///< until a (next) video is available
  float logoMaxSeconds = 15.0f;   ///< the logo goes by itself if the game never hides it
};

/// A simulated reward video: plays for a while, then pays; closing it early fails.
class DesktopVideo {
 public:
  enum class Outcome { None, Finished, Closed };

  bool Playing() const { return m_Playing; }
  const std::string& Placement() const { return m_Placement; }
  float SecondsLeft() const { return m_SecondsLeft; }
  /// Whole seconds still to watch, rounded up (what the countdown shows).
  int CountdownSeconds() const;
  void Begin(std::string placement, float seconds);
  /// Advances by real seconds; Finished once, when the time is up.
  Outcome Advance(float seconds);
  /// Closed when a video was playing.
  Outcome Close();

 private:
  bool m_Playing = false;
  std::string m_Placement;
  float m_SecondsLeft = 0.0f;
};

class DesktopNativeService final : public NativeBridge {
 public:
  static constexpr const char* kServiceClass = "com.trovik.service.JniService";
  static constexpr const char* kAnalyticsFileName = "analytics.jsonl";

  /// Records to <saveDir>/analytics.jsonl ("" records nothing).
  static DesktopNativeOptions OptionsForSaveFolder(const std::string& saveDir);

  explicit DesktopNativeService(DesktopNativeOptions options = {});
  ~DesktopNativeService() override;

  std::unique_ptr<NativeObject> CreateObject(const std::string& className) override;
  void Update(engine::World& world, float realDeltaSeconds) override;

  void SetAnalyticsPath(std::string path) { m_Log.SetPath(std::move(path)); }
  const std::string& AnalyticsPath() const { return m_Log.Path(); }
  const DesktopNativeOptions& Options() const { return m_Options; }
  bool Headless() const;

  // What the overlay shows (the view reads it; tests too).
  const DesktopVideo& Video() const { return m_Video; }
  bool VideoAvailable() const { return m_VideoLoadLeft <= 0.0f; }
  bool LogoVisible() const { return m_LogoVisible; }
  /// The close button of the video: fails the video ("0#0#" + placement).
  void CloseVideo();
  /// The text "share" puts on the clipboard.
  static std::string ShareText();

 private:
  bool OnCall(const std::string& method, const NativeArgs& args);
  void Reply(const std::string& method, const std::string& message);
  void Record(const std::string& method, const NativeArgs& args);

  DesktopNativeOptions m_Options;
  AnalyticsLog m_Log;
  DesktopVideo m_Video;
  float m_VideoLoadLeft = 0.0f;
  bool m_LogoVisible = true;
  float m_LogoSeconds = 0.0f;
  std::unique_ptr<DesktopOverlayView> m_View;
};

}  // namespace Quellar
