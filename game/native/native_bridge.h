#pragma once
// The door to the phone's native side: create an object of a named native class, call that class's
// static methods with int and string arguments, and receive string messages by method name.
// Messages may be sent from any thread; the game takes them on the main loop.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace engine {
class World;
}

namespace Quellar {

/// One argument of a native call: the native side takes ints and strings only.
using NativeArg = std::variant<int, std::string>;
using NativeArgs = std::vector<NativeArg>;

/// "onEvent(20000, \"v_1\")": a call as logs and tests show it.
std::string DescribeNativeCall(const std::string& method, const NativeArgs& args);

/// A message from the native side: the name of the receiving method and its one string.
struct NativeMessage {
  std::string method;
  std::string message;
  bool operator==(const NativeMessage&) const = default;
};

/// Messages queued from any thread and taken, in arrival order, on the main loop.
class NativeMessageQueue {
 public:
  void Post(NativeMessage message);
  std::vector<NativeMessage> TakeAll();
  std::size_t Size() const;

 private:
  mutable std::mutex m_Mutex;
  std::deque<NativeMessage> m_Messages;
};

/// An instance of a native class. Its class's static methods are called through it.
class NativeObject {
 public:
  virtual ~NativeObject() = default;
  virtual const std::string& ClassName() const = 0;
  /// Calls a static method returning nothing. A failing call is logged, never thrown.
  virtual void CallStatic(const std::string& method, const NativeArgs& args) = 0;
  /// Calls a static method returning a bool; false when the call fails (logged).
  virtual bool CallStaticBool(const std::string& method, const NativeArgs& args) = 0;
};

class NativeBridge {
 public:
  using Receiver = std::function<void(const NativeMessage&)>;

  NativeBridge() = default;
  NativeBridge(const NativeBridge&) = delete;
  NativeBridge& operator=(const NativeBridge&) = delete;
  virtual ~NativeBridge() = default;

  /// Creates an object of `className` with no constructor arguments; null (logged) when it can not.
  virtual std::unique_ptr<NativeObject> CreateObject(const std::string& className) = 0;
  /// Main loop, once per frame, before messages are delivered: the service advances with real time.
  virtual void Update(engine::World& /*world*/, float /*realDeltaSeconds*/) {}

  /// Any thread: queues a message for the main loop.
  void Post(std::string method, std::string message);
  /// Main loop: hands every message queued so far to `receiver`, oldest first. Returns how many.
  /// Messages posted while delivering wait for the next call.
  int DeliverMessages(const Receiver& receiver);
  std::size_t PendingMessages() const { return m_Queue.Size(); }

 private:
  NativeMessageQueue m_Queue;
};

/// A native object that hands every call to a function: the desktop and test services use it.
class ForwardingNativeObject final : public NativeObject {
 public:
  /// Gets the method, the arguments and whether a bool is expected; returns the bool.
  using Handler = std::function<bool(const std::string& method, const NativeArgs& args, bool wantsBool)>;

  ForwardingNativeObject(std::string className, Handler handler)
      : m_ClassName(std::move(className)), m_Handler(std::move(handler)) {}
  const std::string& ClassName() const override { return m_ClassName; }
  void CallStatic(const std::string& method, const NativeArgs& args) override { m_Handler(method, args, false); }
  bool CallStaticBool(const std::string& method, const NativeArgs& args) override { return m_Handler(method, args, true); }

 private:
  std::string m_ClassName;
  Handler m_Handler;
};

}  // namespace Quellar
