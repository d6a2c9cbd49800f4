#pragma once
// The native service of tests and the scenario harness: records every call and answers as the test
// tells it (a video that succeeds, fails or never answers; a chosen ad state; a share that completes).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/native/native_bridge.h"

namespace Quellar {

class ScriptedNativeService final : public NativeBridge {
 public:
  enum class Reply { Succeed, Fail, Never };

  struct Call {
    std::string className;
    std::string method;
    NativeArgs args;
    bool wantsBool = false;
    /// "showAD(4, \"v_1\")"
    std::string Text() const { return DescribeNativeCall(method, args); }
  };
  /// Runs instead of the built-in reply of one method; it may Send() whatever it likes.
  using CustomReply = std::function<void(const Call&, ScriptedNativeService&)>;

  std::unique_ptr<NativeObject> CreateObject(const std::string& className) override;

  // What the service answers.
  /// "showAD": Succeed sends onVideoAdReward "1#0#" + placement, Fail "0#0#" + placement.
  void SetVideoReply(Reply reply) { m_VideoReply = reply; }
  /// "share": Succeed sends ShareSuccess with `message`; Fail and Never send nothing.
  void SetShareReply(Reply reply, std::string message = "1") {
    m_ShareReply = reply;
    m_ShareMessage = std::move(message);
  }
  /// "getADStatus": sends SetAdState with `state`; nullopt sends nothing.
  void SetAdStateReply(std::optional<std::string> state) { m_AdStateReply = std::move(state); }
  /// What "getADStatus" returns to the caller (the game ignores it).
  void SetADStatusResult(bool result) { m_ADStatusResult = result; }
  /// When false, CreateObject fails as a missing native class would.
  void SetClassAvailable(bool available) { m_ClassAvailable = available; }
  void SetCustomReply(const std::string& method, CustomReply reply) { m_Custom[method] = std::move(reply); }
  /// Sends a message as the native side would (any text: tests feed malformed ones too).
  void Send(const std::string& method, const std::string& message) { Post(method, message); }

  // What the game called.
  const std::vector<Call>& Calls() const { return m_Calls; }
  std::vector<Call> CallsTo(const std::string& method) const;
  int Count(const std::string& method) const;
  /// Every call as text, in order.
  std::vector<std::string> Texts() const;
  /// Only the "onEvent" calls, as text.
  std::vector<std::string> EventTexts() const;
  const std::vector<std::string>& CreatedClasses() const { return m_Created; }
  void ClearCalls() { m_Calls.clear(); }

 private:
  bool OnCall(const std::string& className, const std::string& method, const NativeArgs& args, bool wantsBool);

  std::vector<Call> m_Calls;
  std::vector<std::string> m_Created;
  std::map<std::string, CustomReply> m_Custom;
  Reply m_VideoReply = Reply::Succeed;
  Reply m_ShareReply = Reply::Succeed;
  std::string m_ShareMessage = "1";
  std::optional<std::string> m_AdStateReply = std::string("1");
  bool m_ADStatusResult = true;
  bool m_ClassAvailable = true;
};

}  // namespace Quellar
