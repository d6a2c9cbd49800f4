// The JNI bridge against a real JVM: an embedded VM runs a stand-in of the native service class,
// compiled at build time. Every call goes through the bridge; the stand-in answers from its own threads.
#include <gtest/gtest.h>
#include <jni.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/native/jni_bridge.h"
#include "game/native/sdk_component.h"
#include "game/shell/game_app.h"

namespace Quellar {
namespace {

using Strings = std::vector<std::string>;

// One VM per process, kept until the process ends (a VM can not be created twice). As in the app,
// Java itself loads the game's library, and the game takes the VM from its JNI_OnLoad.
JavaVM* TheVM() {
  // The static runs the lambda once, so a VM that failed to start stays null for each later
  // caller. The two path strings are locals of the lambda because the options hold pointers into
  // them, which must stay valid until JNI_CreateJavaVM returns.
  static JavaVM* vm = [] {
    std::string classPath = std::string("-Djava.class.path=") + QUELLAR_JAVA_CLASSES;
    std::string libraryPath = std::string("-Djava.library.path=") + QUELLAR_GAME_LIBRARY_DIR;
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                              {const_cast<char*>(libraryPath.c_str()), nullptr},
                              {const_cast<char*>("-Xcheck:jni"), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    // Must match the length of the options array. As unrecognized options are not ignored, a
    // misspelt one makes the VM creation fail instead of being dropped.
    args.nOptions = 4;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    JNIEnv* env = nullptr;
    // The cast gives this return the same type as the one at the end, which the lambda's deduced
    // return type requires.
    if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
    jclass service = env->FindClass("com/trovik/service/JniService");
    if (service) env->CallStaticVoidMethod(service, env->GetStaticMethodID(service, "loadGameLibrary", "()V"));
    // Covers a missing class as well as a library that fails to load. The exception is cleared
    // because most JNI calls are not allowed while one is pending; the VM is still returned, and
    // the first JniOnLoad test reports the missing hand-over.
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      env->ExceptionClear();
    }
    if (service) env->DeleteLocalRef(service);
    return created;
  }();
  return vm;
}

// GetEnv fills in an environment just for a thread attached to the VM. The thread that created the
// VM is attached, so this works on the test's main thread; on an unattached one the result stays
// null.
JNIEnv* Env() {
  JNIEnv* env = nullptr;
  TheVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  return env;
}

std::u16string ToU16(JNIEnv* env, jstring s) {
  const jchar* chars = env->GetStringChars(s, nullptr);
  // The characters are UTF-16 units with no promised terminator, so the length comes from the
  // string itself. A car emoji counts as two units.
  std::u16string out(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(env->GetStringLength(s)));
  env->ReleaseStringChars(s, chars);
  return out;
}

// What the Java side received since the last look, one call per line.
std::u16string TakeJavaCalls() {
  JNIEnv* env = Env();
  jclass cls = env->FindClass("com/trovik/service/JniService");
  jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
  auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, take));
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    ADD_FAILURE() << "takeCalls threw";
    return {};
  }
  std::u16string out = ToU16(env, text);
  // This thread does not return to Java, which would free local references by itself, so they are
  // deleted by hand.
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(cls);
  return out;
}

// The setting lives in a static of the Java class and outlasts a test, which is why the fixture's
// SetUp puts it back to true.
void SetJavaAdReady(bool ready) {
  JNIEnv* env = Env();
  jclass cls = env->FindClass("com/trovik/service/JniService");
  env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "setAdReady", "(Z)V"), ready ? JNI_TRUE : JNI_FALSE);
  EXPECT_FALSE(env->ExceptionCheck());
  env->DeleteLocalRef(cls);
}

// Keeps the warnings and errors logged while it lives. The sink holds a pointer to this object, so
// the destructor has to remove it before the lines go away.
class LogCapture {
 public:
  LogCapture() {
    m_Id = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warning) lines.push_back(line);
    });
  }
  ~LogCapture() { engine::Log::RemoveSink(m_Id); }
  bool Contains(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  Strings lines;

 private:
  int m_Id = 0;
};

class JniBridgeTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use the VM unchecked.
  // Taking the calls throws away what earlier tests left in the shared Java list.
  void SetUp() override {
    ASSERT_NE(TheVM(), nullptr) << "the embedded JVM did not start";
    TakeJavaCalls();
    SetJavaAdReady(true);
  }
};

TEST(JniOnLoad, JavaLoadingTheGameLibraryHandsOverItsVM) {
  JavaVM* vm = TheVM();
  ASSERT_NE(vm, nullptr) << "the embedded JVM did not start";
  // Equality, not just non-null: the pointer the library received must be the VM created here.
  EXPECT_EQ(JniBridge::ProcessVM(), vm) << "System.loadLibrary did not run the game's JNI_OnLoad";
}

TEST(JniOnLoad, TheGameStartedInTheAppTalksToJava) {
  JavaVM* vm = TheVM();
  ASSERT_NE(vm, nullptr);
  ASSERT_EQ(JniBridge::ProcessVM(), vm);
  TakeJavaCalls();
  // The process id keeps test processes that run at the same time out of each other's save folder.
  std::string saveDir = (std::filesystem::temp_directory_path() / ("quellar-jni-" + std::to_string(::getpid()))).string();
  {
    GameOptions o;
    o.headless = true;
    o.saveDir = saveDir;
    o.seed = 5;
    GameApp app(o);  // no native service given: the one behind the handed-over VM
    ASSERT_TRUE(app.Boot());
    // Ten seconds' worth at 60 frames a second; the loading event and the hidden logo are expected
    // within these frames.
    for (int i = 0; i < 600; ++i) app.Frame();
  }
  // The app is destroyed by now, so nothing of it still uses the folder. With an error code, a
  // failed removal does not throw and does not fail the test.
  std::error_code ec;
  std::filesystem::remove_all(saveDir, ec);
  std::u16string calls = TakeJavaCalls();
  EXPECT_NE(calls.find(u"onEvent(70000, 100)"), std::u16string::npos) << "the loading analytics reached Java";
  EXPECT_NE(calls.find(u"hideLogo()"), std::u16string::npos);
}

TEST(JniSignature, FollowsTheArgumentKinds) {
  struct Case {
    NativeArgs args;
    char returns;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{20000}, 'V', "(I)V"},
      {{20000, std::string("v_1")}, 'V', "(ILjava/lang/String;)V"},
      {{4, std::string("v_1")}, 'V', "(ILjava/lang/String;)V"},
      {{std::string("a"), std::string("b"), std::string("c")}, 'V',
       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
      {{100, 3}, 'V', "(II)V"},
      {{std::string("1"), 250}, 'V', "(Ljava/lang/String;I)V"},
      {{4}, 'Z', "(I)Z"},
      {{}, 'V', "()V"},
  };
  for (const auto& c : cases) EXPECT_EQ(JniBridge::Signature(c.args, c.returns), c.expected);
}

TEST_F(JniBridgeTest, EveryCallReachesJavaAndItsAnswersReachTheGame) {
  ASSERT_EQ(JniBridge::ProcessVM(), TheVM());
  auto bridge = std::make_shared<JniBridge>(JniBridge::ProcessVM());
  SDKComponent::SetDefaultBridge(bridge);
  {
    engine::World world{std::make_unique<engine::TestClock>()};
    auto* sdk = world.CreateObject("GameFramework")->AddComponent<SDKComponent>();
    // The first step runs the component's Start, which makes the Java object; the calls below need
    // it.
    world.Step(1.0 / 60.0);

    Strings ran;
    sdk->OnEvent(50000);
    // The second character lies outside the 16-bit range. JNI's modified UTF-8 writes such a
    // character as two surrogates of three bytes each, not as these four bytes, so the text has to
    // be converted properly to arrive as U+1F697.
    sdk->OnEvent(40000, "\xe8\xbb\x8a \xf0\x9f\x9a\x97");  // 車 🚗
    sdk->ShowAD(4, "v_5", [&] { ran.push_back("video"); }, [&] { ran.push_back("video failed"); });
    sdk->Share([&] { ran.push_back("share"); });
    sdk->SetPlayerLevel(3);
    sdk->Bonus(100, 3);
    sdk->Buy("2", 480);
    // Returns the last known state, still false, and asks Java for a new one, which is the
    // getADStatus(4) in the list below.
    EXPECT_FALSE(sdk->GetADStatus(4));  // the answer is on its way
    sdk->HideLogo();
    sdk->Login();
    sdk->Rate();  // the stand-in throws: logged, nothing else

    // ShowAD, Share and Login each send their analytics event before the call itself, and the list
    // fixes that order too.
    EXPECT_EQ(TakeJavaCalls(),
              u"onEvent(50000)\n"
              u"onEvent(40000, \u8eca \U0001F697)\n"
              u"onEvent(20000, v_5)\n"
              u"showAD(4, v_5)\n"
              u"onEvent(21100)\n"
              u"share(ttt, ttt2, ttt3)\n"
              u"setPlayerLevel(3)\n"
              u"bonus(100, 3)\n"
              u"buy(2, 480)\n"
              u"getADStatus(4)\n"
              u"hideLogo()\n"
              u"onEvent(21000)\n"
              u"login()\n"
              u"rate()");
    EXPECT_EQ(JniBridge::Active(), bridge.get());
    // One answer each for the video, the share and the ad status. They are counted without
    // waiting, so this relies on Java having posted them by the time the calls above returned.
    EXPECT_EQ(bridge->PendingMessages(), 3u);  // from the Java side's threads
    // The answers are queued but no action has run: actions belong to the world's step, not to
    // Java's threads.
    EXPECT_TRUE(ran.empty());

    world.Step(1.0 / 60.0);
    EXPECT_EQ(ran, (Strings{"video", "share"}));
    EXPECT_TRUE(sdk->IsAdReady());
    EXPECT_TRUE(sdk->GetADStatus(4));
    // The first two lines are reports sent while the answers were delivered; the last comes from
    // the GetADStatus check just above. The share text has travelled from Java to the game and
    // back, so it checks the conversion in both directions.
    EXPECT_EQ(TakeJavaCalls(),
              u"onEvent(20001, v_5)\n"
              u"onEvent(21101, shared \u00e9\u4e2d\U0001F697)\n"
              u"getADStatus(4)");

    SetJavaAdReady(false);
    sdk->ShowAD(4, "v_7", [&] { ran.push_back("second video"); }, [&] { ran.push_back("second video failed"); });
    world.Step(1.0 / 60.0);
    // With no ad ready the Java side answers with a failure, and the request's second action runs
    // instead of its first.
    EXPECT_EQ(ran.back(), "second video failed");
  }
  // The default bridge is static and would otherwise keep this bridge alive into the next test.
  // The world, and the component with it, is already gone.
  SDKComponent::SetDefaultBridge(nullptr);
}

TEST_F(JniBridgeTest, TheServiceObjectIsMadeWithItsConstructor) {
  JniBridge bridge(TheVM());
  JNIEnv* env = Env();
  jclass cls = env->FindClass("com/trovik/service/JniService");
  jmethodID instances = env->GetStaticMethodID(cls, "instances", "()I");
  // The count is shared by all tests in the process, so the check compares with the value before:
  // one CreateObject, one constructor run.
  jint before = env->CallStaticIntMethod(cls, instances);
  ASSERT_FALSE(env->ExceptionCheck());
  auto object = bridge.CreateObject("com.trovik.service.JniService");
  ASSERT_TRUE(object);
  // The name keeps its dots, although JNI looks classes up with slashes.
  EXPECT_EQ(object->ClassName(), "com.trovik.service.JniService");
  EXPECT_EQ(env->CallStaticIntMethod(cls, instances), before + 1);
  ASSERT_FALSE(env->ExceptionCheck());
  env->DeleteLocalRef(cls);
}

TEST_F(JniBridgeTest, FailuresOnTheJavaSideAreLoggedNotThrown) {
  JniBridge bridge(TheVM());
  LogCapture log;
  // A class that can not be found gives null and a log line with its name.
  EXPECT_EQ(bridge.CreateObject("com.trovik.service.Missing"), nullptr);
  EXPECT_TRUE(log.Contains("com.trovik.service.Missing"));

  auto object = bridge.CreateObject("com.trovik.service.JniService");
  ASSERT_TRUE(object);
  object->CallStatic("noSuchMethod", {1});
  // The log names the method with the signature it was looked up by, so the one int argument shows
  // as (I)V.
  EXPECT_TRUE(log.Contains("noSuchMethod(I)V"));
  object->CallStatic("onEvent", {std::string("wrong kind")});  // no onEvent(String)
  EXPECT_TRUE(log.Contains("onEvent(Ljava/lang/String;)V"));
  object->CallStatic("rate", {});
  // Here the method exists but throws; the text is the message of the Java exception.
  EXPECT_TRUE(log.Contains("rating is not available"));
  // A bool call that fails answers false.
  EXPECT_FALSE(object->CallStaticBool("getADStatusMissing", {4}));
  // The VM is still fine afterwards.
  object->CallStatic("onEvent", {7});
  EXPECT_NE(TakeJavaCalls().find(u"onEvent(7)"), std::u16string::npos);
  // Each failure above raised a Java exception. One left pending would upset the JNI calls after
  // it, so the bridge has to clear it every time.
  EXPECT_FALSE(Env()->ExceptionCheck());
}

TEST_F(JniBridgeTest, ManyCallsDoNotRunOutOfLocalReferences) {
  JniBridge bridge(TheVM());
  auto object = bridge.CreateObject("com.trovik.service.JniService");
  ASSERT_TRUE(object);
  // The main thread never returns to Java: each call must free what it made.
  for (int i = 0; i < 20000; ++i) object->CallStatic("buy", {std::string("1"), i});
  // Each of the 20000 calls passes a string, which needs a Java object and so a local reference.
  // Finding the last call, with 19999, shows the run got to its end.
  std::u16string calls = TakeJavaCalls();
  EXPECT_NE(calls.find(u"buy(1, 19999)"), std::u16string::npos);
}

// The object outlives its bridge on purpose, so the call below still reaches Java while no bridge
// is active to take the answer.
TEST_F(JniBridgeTest, MessagesWithNoBridgeAreDropped) {
  std::unique_ptr<NativeObject> object;
  {
    JniBridge bridge(TheVM());
    object = bridge.CreateObject("com.trovik.service.JniService");
  }
  ASSERT_EQ(JniBridge::Active(), nullptr);
  // The Java side answers from its thread; nobody is there to take it, and nothing breaks.
  object->CallStatic("showAD", {4, std::string("v_1")});
  object.reset();
  JniBridge later(TheVM());
  // An answer that came with no bridge active is not kept for the next one.
  EXPECT_EQ(later.PendingMessages(), 0u);
}

}  // namespace
}  // namespace Quellar
