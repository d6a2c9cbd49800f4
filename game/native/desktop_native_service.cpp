/*
 * Answers the game's native calls on a PC: a call on an object from CreateObject lands in OnCall,
 * which logs it and either replies at once or changes state that Update carries forward. Replies
 * go through the bridge's queue, so the game gets them at a later delivery, not inside the call.
 * Update runs the video, its load wait and the logo limit on real time, then has the overlay view
 * mirror that state. The view's close button comes back in through CloseVideo.
 */
#include "game/native/desktop_native_service.h"

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/native/desktop_overlay_view.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"

namespace Quellar {

using engine::Log;

int DesktopVideo::CountdownSeconds() const {
  if (!m_Playing || m_SecondsLeft <= 0.0f) return 0;
  // The small subtraction keeps float residue from adding a second: 4.00005 left becomes
  // ceil(3.99995) = 4, not 5, while 3.2 still shows 4.
  return static_cast<int>(std::ceil(m_SecondsLeft - 1e-4f));
}

void DesktopVideo::Begin(std::string placement, float seconds) {
  m_Playing = true;
  m_Placement = std::move(placement);
  // A length of zero or less becomes 0, so the next Advance finishes the video even with a step of
  // 0.
  m_SecondsLeft = seconds > 0.0f ? seconds : 0.0f;
}

DesktopVideo::Outcome DesktopVideo::Advance(float seconds) {
  if (!m_Playing) return Outcome::None;
  if (seconds > 0.0f) m_SecondsLeft -= seconds;
  if (m_SecondsLeft > 0.0f) return Outcome::None;
  m_SecondsLeft = 0.0f;
  // Cleared together with the result, so a further Advance or a late Close gives None and one
  // video is not answered twice.
  m_Playing = false;
  return Outcome::Finished;
}

DesktopVideo::Outcome DesktopVideo::Close() {
  if (!m_Playing) return Outcome::None;
  m_Playing = false;
  return Outcome::Closed;
}

DesktopNativeOptions DesktopNativeService::OptionsForSaveFolder(const std::string& saveDir) {
  DesktopNativeOptions options;
  if (!saveDir.empty()) options.analyticsPath = (std::filesystem::path(saveDir) / kAnalyticsFileName).string();
  return options;
}

// m_Options is declared before m_Log and so is filled first; the log reads its path from there
// because the parameter has been moved from. The first video has to load too.
DesktopNativeService::DesktopNativeService(DesktopNativeOptions options)
    : m_Options(std::move(options)), m_Log(m_Options.analyticsPath), m_VideoLoadLeft(m_Options.videoLoadSeconds) {}

DesktopNativeService::~DesktopNativeService() = default;

bool DesktopNativeService::Headless() const {
  if (m_Options.headless) return *m_Options.headless;
  return SDL_GL_GetCurrentWindow() == nullptr;
}

std::string DesktopNativeService::ShareText() {
  return "I'm flying cars off a ramp in Quellar - how far can you go?";
}

std::unique_ptr<NativeObject> DesktopNativeService::CreateObject(const std::string& className) {
  if (className != kServiceClass) {
    Log::Error("Native class '{0}' not found (the desktop service only provides '{1}').", className, kServiceClass);
    return nullptr;
  }
  // The handler holds a bare this, so the object must not be called once the service is gone.
  return std::make_unique<ForwardingNativeObject>(
      className, [this](const std::string& method, const NativeArgs& args, bool) { return OnCall(method, args); });
}

void DesktopNativeService::Record(const std::string& method, const NativeArgs& args) {
  nlohmann::json values = nlohmann::json::array();
  for (const auto& a : args) {
    if (const int* n = std::get_if<int>(&a)) values.push_back(*n);
    else values.push_back(std::get<std::string>(a));
  }
  m_Log.Append({{"time", NowDateTimeText()}, {"call", method}, {"args", values}});
}

void DesktopNativeService::Reply(const std::string& method, const std::string& message) {
  m_Log.Append({{"time", NowDateTimeText()}, {"reply", method}, {"message", message}});
  Post(method, message);
}

bool DesktopNativeService::OnCall(const std::string& method, const NativeArgs& args) {
  Record(method, args);
  auto stringArg = [&](std::size_t i) -> std::string {
    if (i < args.size())
      if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
  };
  const bool headless = Headless();
  if (method == "showAD") {
    // Argument 0 is not read; a missing or non-string argument 1 gives an empty placement.
    const std::string placement = stringArg(1);
    if (headless) {
      Reply("onVideoAdReward", "1#0#" + placement);
    } else if (m_Video.Playing() || !VideoAvailable()) {
      Log::Warning("No video to show for '{0}' yet.", placement);
      Reply("onVideoAdReward", "0#0#" + placement);
    } else {
      // No reply yet: Update or CloseVideo sends it when the video ends.
      m_Video.Begin(placement, m_Options.videoSeconds);
    }
  } else if (method == "getADStatus") {
    const bool ready = headless || (VideoAvailable() && !m_Video.Playing());
    Reply("SetAdState", ready ? "1" : "0");
    return ready;
  } else if (method == "share") {
    if (!headless && SDL_SetClipboardText(ShareText().c_str()) != 0)
      Log::Warning("Can not put the share text on the clipboard: {0}", SDL_GetError());
    Reply("ShareSuccess", "1");
  } else if (method == "hideLogo") {
    m_LogoVisible = false;
  } else if (method != "onEvent" && method != "setPlayerLevel" && method != "bonus" && method != "buy" &&
             method != "login" && method != "rate") {
    Log::Warning("The native service has no method '{0}'.", DescribeNativeCall(method, args));
  }
  return false;
}

void DesktopNativeService::CloseVideo() {
  std::string placement = m_Video.Placement();
  // A click with no video playing sends nothing, so a video that already paid is not failed
  // afterwards.
  if (m_Video.Close() != DesktopVideo::Outcome::Closed) return;
  m_VideoLoadLeft = m_Options.videoLoadSeconds;
  Reply("onVideoAdReward", "0#0#" + placement);
}

void DesktopNativeService::Update(engine::World& world, float realDeltaSeconds) {
  const float dt = realDeltaSeconds > 0.0f ? realDeltaSeconds : 0.0f;
  // Comes before Advance, so the frame that ends a video takes nothing off the fresh load wait set
  // below.
  if (m_VideoLoadLeft > 0.0f && !m_Video.Playing()) m_VideoLoadLeft -= dt;
  if (m_LogoVisible) {
    m_LogoSeconds += dt;
    if (m_LogoSeconds >= m_Options.logoMaxSeconds) {
      Log::Warning("The launch logo was never hidden; hiding it after {0} s.", m_Options.logoMaxSeconds);
      m_LogoVisible = false;
    }
  }
  std::string placement = m_Video.Placement();
  if (m_Video.Advance(dt) == DesktopVideo::Outcome::Finished) {
    m_VideoLoadLeft = m_Options.videoLoadSeconds;
    Reply("onVideoAdReward", "1#0#" + placement);
  }
  // The timers above run without a window too; only the drawing is skipped.
  if (Headless()) {
    if (m_View) m_View->Hide();
    return;
  }
  if (!m_View) m_View = std::make_unique<DesktopOverlayView>(*this);
  m_View->Sync(world);
}

}  // namespace Quellar
