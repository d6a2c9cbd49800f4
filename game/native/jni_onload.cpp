// The entry Java calls when the app loads the game's shared library (System.loadLibrary): it hands
// over the process's VM, through which the game reaches the native service.
#include <jni.h>

#include "engine/core/log.h"
#include "game/native/jni_bridge.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
    engine::Log::Error("The Java VM offers no JNI 1.6 environment: the native service is not reachable.");
    return JNI_ERR;
  }
  Quellar::JniBridge::SetProcessVM(vm);
  engine::Log::Info("Java VM handed over to the game.");
  return JNI_VERSION_1_6;
}
