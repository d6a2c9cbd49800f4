#pragma once
// The phone build's bridge: the native service is a Java class reached through JNI. Static methods
// are called with signatures built from the argument kinds ("showAD(ILjava/lang/String;)V"); the Java
// side sends messages back through its native method
//   static native void nativeSendMessage(String method, String message);
// from any thread, and they are queued for the main loop.
#include <memory>
#include <string>

#include "game/native/native_bridge.h"

struct JavaVM_;  // from <jni.h>; kept out of this header

namespace Quellar {

class JniBridge final : public NativeBridge {
 public:
  static constexpr const char* kSendMessageMethod = "nativeSendMessage";
  static constexpr const char* kSendMessageSignature = "(Ljava/lang/String;Ljava/lang/String;)V";

  /// `vm`: the process's Java VM (handed to the native library when Java loads it).
  explicit JniBridge(JavaVM_* vm);
  ~JniBridge() override;

  /// Finds the class (dots or slashes), registers the message entry on it and creates an instance
  /// with its no-argument constructor. Null (logged) on any failure.
  std::unique_ptr<NativeObject> CreateObject(const std::string& className) override;

  /// The JNI signature of a static method taking `args` and returning `returnType` ('V' or 'Z').
  static std::string Signature(const NativeArgs& args, char returnType);
  /// The bridge that receives the Java side's messages (the last one created that still lives).
  static JniBridge* Active();

  JavaVM_* VM() const { return m_VM; }

  /// The Java VM the app's process runs in, handed over by JNI_OnLoad when Java loads the game's
  /// library (null on the desktop). The game then talks to the native service through it.
  static void SetProcessVM(JavaVM_* vm);
  static JavaVM_* ProcessVM();

 private:
  JavaVM_* m_VM;
};

}  // namespace Quellar
