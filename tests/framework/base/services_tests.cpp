// Every framework service can be placed on the root object from content and registers itself,
// so the game's entry point finds it by kind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "framework/base/base_component.h"
#include "framework/base/service_registry.h"
#include "framework/datanode/data_node_component.h"
#include "framework/debugger/debugger_component.h"
#include "framework/download/download_component.h"
#include "framework/event/event_component.h"
#include "framework/fsm/fsm_component.h"
#include "framework/network/network_component.h"
#include "framework/objectpool/object_pool_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#include "framework/webrequest/web_request_component.h"
#include "framework/framework_kinds.h"

using framework::ServiceRegistry;

namespace {
// Wraps the typed lookup so that services of different classes fit in one table. The registry is
// asked on each call, not when the table is built, so the same entry can report null before the
// service exists and a pointer afterwards.
template <typename T>
std::function<engine::Component*()> Lookup() {
  return [] { return ServiceRegistry::Instance().Get<T>(); };
}
}  // namespace

TEST(FrameworkServices, EachIsMadeByNameAndRegistersWhileAlive) {
  framework::RegisterFrameworkKinds();
  struct Case {
    const char* name;
    std::function<engine::Component*()> lookup;
  };
  const std::vector<Case> cases = {
      {"BaseComponent", Lookup<framework::BaseComponent>()},
      {"DataNodeComponent", Lookup<framework::DataNodeComponent>()},
      {"DebuggerComponent", Lookup<framework::DebuggerComponent>()},
      {"DownloadComponent", Lookup<framework::DownloadComponent>()},
      {"EventComponent", Lookup<framework::EventComponent>()},
      {"FsmComponent", Lookup<framework::FsmComponent>()},
      {"NetworkComponent", Lookup<framework::NetworkComponent>()},
      {"ObjectPoolComponent", Lookup<framework::ObjectPoolComponent>()},
      {"ProcedureComponent", Lookup<framework::ProcedureComponent>()},
      {"SettingComponent", Lookup<framework::SettingComponent>()},
      {"WebRequestComponent", Lookup<framework::WebRequestComponent>()},
  };
  // Declared inside the test, so the registry, which is reached through a global instance, is
  // checked against services this world owns.
  engine::World world{std::make_unique<engine::TestClock>()};
  engine::GameObject* root = world.CreateObject("GameFramework");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be empty first: a service of this kind left registered by something else would make the
    // check after attaching meaningless. The assertion stops the whole test, as later cases share
    // the same root.
    ASSERT_EQ(c.lookup(), nullptr);
    auto made = engine::ComponentRegistry::Instance().Create(c.name);
    ASSERT_NE(made, nullptr);
    // Ownership moves to root here, so the returned raw pointer is what remains for comparing. The
    // lookup must give this very object, not merely one of the same class.
    engine::Component* raw = root->AttachComponent(std::move(made));
    EXPECT_EQ(c.lookup(), raw);
  }
  // The flush follows the destroy request before anything is looked up, so the check below sees
  // the state once destruction has been carried out. All the services sit on this one root, so a
  // single destroy must unregister every kind in the table.
  world.Destroy(root);
  world.FlushDestroyed();
  for (const auto& c : cases) EXPECT_EQ(c.lookup(), nullptr) << c.name;
}
