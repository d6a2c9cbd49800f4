// Fuzzes the messages the phone's native side sends back (video rewards, ad state, sharing): the
// input is "method\nmessage" lines, posted to the bridge and delivered through the SDK component
// with callbacks waiting for them. Nothing a message says may crash the game.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "fuzz/fuzz_support.h"
#include "game/native/native_bridge.h"
#include "game/native/sdk_component.h"
#include "game/shell/game_entry.h"

using namespace Quellar;

namespace {
class FuzzBridge : public NativeBridge {
 public:
  std::unique_ptr<NativeObject> CreateObject(const std::string& className) override {
    return std::make_unique<ForwardingNativeObject>(className, [](const std::string&, const NativeArgs&, bool) {
      return true;
    });
  }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz_support::Text(data, size);
  engine::World world(std::make_unique<engine::TestClock>());
  auto bridge = std::make_shared<FuzzBridge>();
  auto* sdk = world.CreateObject("SDK")->AddComponent<SDKComponent>();
  sdk->SetBridge(bridge);
  GameEntryTestAccess::SetSDK(sdk);
  int rewards = 0;
  for (const char* place : {"FreeForce", "Gift", ""})
    sdk->ShowAD(1, place, [&rewards] { ++rewards; }, [&rewards] { --rewards; });
  sdk->Share([&rewards] { ++rewards; });

  // Pairs of lines: a method, then its message; the last pair may lack its message.
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    const std::string method = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::string message;
    if (end != std::string::npos) {
      size_t next = text.find('\n', end + 1);
      message = text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
      end = next;
    }
    bridge->Post(method, message);
    (void)sdk->ReceiveMessage(method, message);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  world.StepFrames(2, 1.0 / 30.0);
  (void)sdk->GetADStatus(1);
  GameEntryTestAccess::SetSDK(nullptr);
  return 0;
}
