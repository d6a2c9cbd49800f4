/*
 * Stands in for the native side: each object it creates forwards its calls to OnCall, which
 * records the call first and then picks the answer. A custom reply for the method replaces the
 * built-in one. Answers go out as messages through Post; only getADStatus can also return true
 * directly. The query methods at the end filter or format the recorded calls.
 */
#include "game/native/scripted_native_service.h"

#include <algorithm>

#include "engine/core/log.h"

namespace Quellar {

std::unique_ptr<NativeObject> ScriptedNativeService::CreateObject(const std::string& className) {
  // A refused creation returns null and leaves no entry in m_Created.
  if (!m_ClassAvailable) {
    engine::Log::Error("Native class '{0}' not found.", className);
    return nullptr;
  }
  m_Created.push_back(className);
  // The lambda keeps a raw pointer to this service, so the service must outlive the objects it
  // hands out.
  return std::make_unique<ForwardingNativeObject>(
      className, [this, className](const std::string& method, const NativeArgs& args, bool wantsBool) {
        return OnCall(className, method, args, wantsBool);
      });
}

bool ScriptedNativeService::OnCall(const std::string& className, const std::string& method, const NativeArgs& args,
                                   bool wantsBool) {
  m_Calls.push_back(Call{className, method, args, wantsBool});
  const Call& call = m_Calls.back();
  if (auto it = m_Custom.find(method); it != m_Custom.end()) {
    Call copy = call;  // the reply may record further calls
    it->second(copy, *this);
    return method == "getADStatus" ? m_ADStatusResult : false;
  }
  // Gives an empty string when the argument is absent or is not a string.
  auto stringArg = [&](std::size_t i) -> std::string {
    if (i < args.size())
      if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
  };
  if (method == "showAD") {
    // showAD(4, "v_1") takes its placement from index 1 and so posts "1#0#v_1". Reply::Never
    // matches neither branch and posts nothing.
    if (m_VideoReply == Reply::Succeed) Post("onVideoAdReward", "1#0#" + stringArg(1));
    else if (m_VideoReply == Reply::Fail) Post("onVideoAdReward", "0#0#" + stringArg(1));
  } else if (method == "share") {
    if (m_ShareReply == Reply::Succeed) Post("ShareSuccess", m_ShareMessage);
  } else if (method == "getADStatus") {
    if (m_AdStateReply) Post("SetAdState", *m_AdStateReply);
    return m_ADStatusResult;
  }
  return false;
}

std::vector<ScriptedNativeService::Call> ScriptedNativeService::CallsTo(const std::string& method) const {
  std::vector<Call> out;
  std::copy_if(m_Calls.begin(), m_Calls.end(), std::back_inserter(out), [&](const Call& c) { return c.method == method; });
  return out;
}

int ScriptedNativeService::Count(const std::string& method) const {
  return static_cast<int>(std::count_if(m_Calls.begin(), m_Calls.end(), [&](const Call& c) { return c.method == method; }));
}

std::vector<std::string> ScriptedNativeService::Texts() const {
  std::vector<std::string> out;
  for (const auto& c : m_Calls) out.push_back(c.Text());
  return out;
}

std::vector<std::string> ScriptedNativeService::EventTexts() const {
  std::vector<std::string> out;
  for (const auto& c : m_Calls)
    if (c.method == "onEvent") out.push_back(c.Text());
  return out;
}

}  // namespace Quellar
