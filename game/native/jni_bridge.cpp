/*
 * Carries calls from the game to static Java methods, and messages from Java back into the
 * bridge's queue. CreateObject finds the class, registers the message entry and returns a
 * JniObject, whose calls build a signature, look up the method ID and run it inside a local
 * reference frame. In the other direction SendMessageEntry converts both strings and posts them to
 * the bridge in g_Active, under a mutex that the bridge's constructor and destructor also take.
 * TakeException clears and logs what a failed lookup or call leaves pending.
 */
#include "game/native/jni_bridge.h"

#include <jni.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "game/formula/formula_text.h"

namespace Quellar {

using engine::Log;

namespace {

std::mutex g_ActiveMutex;
JniBridge* g_Active = nullptr;

// Java strings are UTF-16; ours are UTF-8. Conversions go through jchar arrays because JNI's own
// "UTF" functions use a modified encoding that differs for characters outside the BMP.
std::string FromJava(JNIEnv* env, jstring text) {
  if (!text) return {};
  const jsize n = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (!chars) return {};
  std::string out = FormulaText::ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(n)));
  env->ReleaseStringChars(text, chars);
  return out;
}

jstring ToJava(JNIEnv* env, const std::string& text) {
  std::u16string units = FormulaText::FromUtf8(text);
  // The length counts UTF-16 units, so U+1F600 goes over as two. The result is a local reference,
  // which Invoke's frame frees.
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

JNIEnv* EnvForThisThread(JavaVM* vm) {
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  // A thread the VM does not know is attached on first use; later GetEnv finds its environment.
  // The branches differ because Android's jni.h declares the parameter as JNIEnv** and the desktop
  // one as void**.
  if (rc == JNI_EDETACHED) {
#ifdef __ANDROID__
    rc = vm->AttachCurrentThread(&env, nullptr);
#else
    rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
  }
  return rc == JNI_OK ? env : nullptr;
}

// Clears a pending Java exception and logs it. True when there was one.
bool TakeException(JNIEnv* env, const std::string& what) {
  if (!env->ExceptionCheck()) return false;
  jthrowable error = env->ExceptionOccurred();
  // Must come before the calls below, since JNI allows very few calls while an exception is
  // pending. The reference in error keeps the exception readable.
  env->ExceptionClear();
  std::string text = "unknown Java exception";
  if (error) {
    jclass cls = env->GetObjectClass(error);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
      auto s = static_cast<jstring>(env->CallObjectMethod(error, toString));
      if (!env->ExceptionCheck()) text = FromJava(env, s);
      if (s) env->DeleteLocalRef(s);
    }
    // toString may itself throw; that second exception is dropped, so the caller goes on with
    // nothing pending.
    env->ExceptionClear();
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(error);
  }
  Log::Error("Native call {0} failed: {1}", what, text);
  return true;
}

void JNICALL SendMessageEntry(JNIEnv* env, jclass, jstring method, jstring message) {
  std::string m = FromJava(env, method);
  std::string text = FromJava(env, message);
  // Held until Post returns, so ~JniBridge, which needs the same mutex, can not go on to destroy
  // the queue in between. The strings are converted before the lock is taken.
  std::lock_guard<std::mutex> lock(g_ActiveMutex);
  if (g_Active) g_Active->Post(std::move(m), std::move(text));
  else std::fprintf(stderr, "[WARNING] Native message %s('%s') dropped: no game receives it.\n", m.c_str(), text.c_str());
}

class JniObject final : public NativeObject {
 public:
  JniObject(JavaVM* vm, std::string className, jclass cls, jobject object)
      : m_VM(vm), m_ClassName(std::move(className)), m_Class(cls), m_Object(object) {}
  ~JniObject() override {
    if (JNIEnv* env = EnvForThisThread(m_VM)) {
      env->DeleteGlobalRef(m_Object);
      env->DeleteGlobalRef(m_Class);
    }
  }
  const std::string& ClassName() const override { return m_ClassName; }
  void CallStatic(const std::string& method, const NativeArgs& args) override { Invoke(method, args, 'V'); }
  bool CallStaticBool(const std::string& method, const NativeArgs& args) override { return Invoke(method, args, 'Z'); }

 private:
  bool Invoke(const std::string& method, const NativeArgs& args, char returnType) {
    JNIEnv* env = EnvForThisThread(m_VM);
    const std::string signature = JniBridge::Signature(args, returnType);
    if (!env) {
      Log::Error("Native call {0} failed: no Java environment on this thread.", DescribeNativeCall(method, args));
      return false;
    }
    // The main thread never returns to Java, so its local references must be freed here.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 8) != JNI_OK) {
      TakeException(env, DescribeNativeCall(method, args));
      return false;
    }
    bool result = false;
    jmethodID id = MethodId(env, method, signature);
    if (!id) {
      TakeException(env, method + signature);
    } else {
      std::vector<jvalue> values(args.size());
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (const int* n = std::get_if<int>(&args[i])) values[i].i = static_cast<jint>(*n);
        else values[i].l = ToJava(env, std::get<std::string>(args[i]));
      }
      if (returnType == 'Z') {
        result = env->CallStaticBooleanMethodA(m_Class, id, values.data()) == JNI_TRUE;
      } else {
        env->CallStaticVoidMethodA(m_Class, id, values.data());
      }
      // After a Java exception the returned value means nothing, so the call counts as false.
      if (TakeException(env, DescribeNativeCall(method, args))) result = false;
    }
    env->PopLocalFrame(nullptr);
    return result;
  }

  // Caches IDs by name plus signature, such as "getADStatus()Z", so overloads stay apart. A failed
  // lookup is not stored and leaves its exception for Invoke to take. The map has no lock, so
  // calls on one object must not overlap.
  jmethodID MethodId(JNIEnv* env, const std::string& method, const std::string& signature) {
    const std::string key = method + signature;
    if (auto it = m_Methods.find(key); it != m_Methods.end()) return it->second;
    jmethodID id = env->GetStaticMethodID(m_Class, method.c_str(), signature.c_str());
    if (id) m_Methods.emplace(key, id);
    return id;
  }

  JavaVM* m_VM;
  std::string m_ClassName;
  // A global reference owned by this object. It also keeps the cached method IDs valid, since they
  // last only while the class stays loaded.
  jclass m_Class;
  jobject m_Object;
  std::map<std::string, jmethodID> m_Methods;
};

}  // namespace

namespace {
std::atomic<JavaVM*> g_ProcessVM{nullptr};
}  // namespace

void JniBridge::SetProcessVM(JavaVM_* vm) { g_ProcessVM.store(vm); }
JavaVM_* JniBridge::ProcessVM() { return g_ProcessVM.load(); }

JniBridge::JniBridge(JavaVM_* vm) : m_VM(vm) {
  std::lock_guard<std::mutex> lock(g_ActiveMutex);
  g_Active = this;
}

JniBridge::~JniBridge() {
  std::lock_guard<std::mutex> lock(g_ActiveMutex);
  // An older bridge that dies after a newer one took over leaves the newer one in place.
  if (g_Active == this) g_Active = nullptr;
}

JniBridge* JniBridge::Active() {
  std::lock_guard<std::mutex> lock(g_ActiveMutex);
  return g_Active;
}

std::string JniBridge::Signature(const NativeArgs& args, char returnType) {
  std::string s = "(";
  for (const auto& a : args) s += std::holds_alternative<int>(a) ? "I" : "Ljava/lang/String;";
  s += ')';
  s += returnType;
  return s;
}

std::unique_ptr<NativeObject> JniBridge::CreateObject(const std::string& className) {
  JNIEnv* env = EnvForThisThread(m_VM);
  if (!env) {
    Log::Error("Can not create the native object '{0}': no Java VM.", className);
    return nullptr;
  }
  // FindClass wants slashes: "a.b.C" becomes "a/b/C".
  std::string path = className;
  for (char& c : path)
    if (c == '.') c = '/';
  jclass local = env->FindClass(path.c_str());
  if (!local) {
    TakeException(env, "FindClass " + className);
    return nullptr;
  }
  static const JNINativeMethod kEntry[] = {{const_cast<char*>(kSendMessageMethod),
                                            const_cast<char*>(kSendMessageSignature),
                                            reinterpret_cast<void*>(&SendMessageEntry)}};
  if (env->RegisterNatives(local, kEntry, 1) != JNI_OK) {
    // A failed registration leaves an exception pending, which would upset the JNI calls below.
    // The object is still created, as calls towards Java do not need the entry.
    env->ExceptionClear();
    Log::Warning("'{0}' has no native method {1}{2}: its messages can not reach the game.", className,
                 kSendMessageMethod, kSendMessageSignature);
  }
  jobject object = nullptr;
  if (jmethodID init = env->GetMethodID(local, "<init>", "()V")) object = env->NewObject(local, init);
  if (!object) {
    TakeException(env, "new " + className + "()");
    env->DeleteLocalRef(local);
    return nullptr;
  }
  // The local references are good only on this thread; the global ones can be kept by JniObject,
  // whose destructor frees them.
  auto cls = static_cast<jclass>(env->NewGlobalRef(local));
  jobject global = env->NewGlobalRef(object);
  env->DeleteLocalRef(object);
  env->DeleteLocalRef(local);
  return std::make_unique<JniObject>(m_VM, className, cls, global);
}

}  // namespace Quellar

// The entry the loader looks for when the Java class declares nativeSendMessage and no one has
// registered it explicitly.
extern "C" JNIEXPORT void JNICALL Java_com_trovik_service_JniService_nativeSendMessage(JNIEnv* env, jclass cls,
                                                                                      jstring method,
                                                                                      jstring message) {
  // The function's name spells out the Java package, class and method, so renaming one of those
  // means renaming it too.
  Quellar::SendMessageEntry(env, cls, method, message);
}
