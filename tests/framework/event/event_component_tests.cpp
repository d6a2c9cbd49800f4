/*
 * Checks EventComponent, which hands events to handlers by event id, either queued with Fire or at
 * once with FireNow. Queued events go out when the world is stepped, so a test that uses Fire must
 * call Frame() before it looks for deliveries. Handlers built by Record write to a shared trace,
 * whose order shows which handler ran when. Other tests cover removal by subscription, owner or
 * method, changes made in the middle of a delivery, throwing handlers, observers and destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/event/event_component.h"

using framework::EventComponent;
using framework::GameEventArgs;

namespace {

struct PingEventArgs : GameEventArgs {
  static inline const int EventId = framework::EventIdOf<PingEventArgs>();
  explicit PingEventArgs(int v = 0) : value(v) {}
  int Id() const override { return EventId; }
  int value;
};

struct PongEventArgs : GameEventArgs {
  static inline const int EventId = framework::EventIdOf<PongEventArgs>();
  int Id() const override { return EventId; }
};

struct Sender : engine::Component {};

struct EventPool : ::testing::Test {
  engine::World world{std::make_unique<engine::TestClock>()};
  engine::GameObject* root = world.CreateObject("Root");
  EventComponent* events = root->AddComponent<EventComponent>();
  Sender* sender = root->AddComponent<Sender>();
  std::vector<std::string> trace;
  std::vector<std::string> errors;
  // Keeps only error lines; removed in the destructor body, while errors still exists.
  int sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Error) errors.push_back(line);
  });
  ~EventPool() override { engine::Log::RemoveSink(sink); }

  // Copies the name into the closure because the handler runs after this call has returned. A ping
  // is recorded with its value, as in a:1; for another event the cast gives null and the name
  // stands alone.
  framework::EventHandler Record(std::string name) {
    return [this, name](engine::Component*, const GameEventArgs& e) {
      auto* ping = dynamic_cast<const PingEventArgs*>(&e);
      trace.push_back(name + (ping ? ":" + std::to_string(ping->value) : ""));
    };
  }
  void Frame() { world.Step(1.0 / 60); }
};

// A listener class with member-function handlers, the way procedures subscribe; one handler is
// inherited, as a run controller's handlers are from its base.
struct ListenerBase {
  std::vector<int> got;
  void OnOther(engine::Component*, const GameEventArgs&) { got.push_back(-1); }
};
struct Listener : ListenerBase {
  // The unchecked cast is valid only while this handler is subscribed to the ping id and no other.
  void OnPing(engine::Component*, const GameEventArgs& e) { got.push_back(static_cast<const PingEventArgs&>(e).value); }
};

}  // namespace

TEST(EventPoolIds, UniquePerClassAndStable) {
  EXPECT_NE(PingEventArgs::EventId, PongEventArgs::EventId);
  EXPECT_EQ(PingEventArgs::EventId, framework::EventIdOf<PingEventArgs>());
  // Handlers subscribe with the static id and an event reports its own through Id(), so the two
  // must agree.
  EXPECT_EQ(PingEventArgs().Id(), PingEventArgs::EventId);
  EXPECT_GT(PingEventArgs::EventId, 0);
}

TEST_F(EventPool, FireIsQueuedUntilNextUpdateAndKeepsOrder) {
  events->Subscribe(PingEventArgs::EventId, Record("a"));
  events->Subscribe(PingEventArgs::EventId, Record("b"));
  events->Fire(sender, std::make_shared<PingEventArgs>(1));
  events->Fire(sender, std::make_shared<PingEventArgs>(2));
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(events->QueuedCount(), 2);
  Frame();
  // Events are the outer order and handlers the inner one: the first event reaches a and b before
  // the second goes out.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2"}));
  EXPECT_EQ(events->QueuedCount(), 0);
  Frame();
  EXPECT_EQ(trace.size(), 4u);  // each event is delivered once
}

TEST_F(EventPool, FireNowDeliversBeforeReturning) {
  events->Subscribe(PingEventArgs::EventId, Record("a"));
  // The event is a temporary that dies at the end of this statement, which is enough because
  // delivery ends inside the call.
  events->FireNow(sender, PingEventArgs(7));
  EXPECT_EQ(trace, std::vector<std::string>{"a:7"});
}

TEST_F(EventPool, OnlyHandlersOfTheEventIdAreCalled) {
  events->Subscribe(PingEventArgs::EventId, Record("ping"));
  events->Subscribe(PongEventArgs::EventId, Record("pong"));
  events->FireNow(sender, PongEventArgs());
  EXPECT_EQ(trace, std::vector<std::string>{"pong"});
}

TEST_F(EventPool, SenderIsPassedToHandlers) {
  engine::Component* seen = nullptr;
  events->Subscribe(PingEventArgs::EventId, [&](engine::Component* s, const GameEventArgs&) { seen = s; });
  events->Fire(sender, std::make_shared<PingEventArgs>());
  Frame();
  EXPECT_EQ(seen, sender);
}

TEST_F(EventPool, ThrowingHandlerIsLoggedAndNextHandlerStillRuns) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
  };
  // The int is not derived from std::exception, so a catch of that type alone would let it
  // through.
  const std::vector<Case> cases = {
      {"game exception", [] { throw engine::KeyNotFoundException("missing row"); }},
      {"std exception", [] { throw std::runtime_error("boom"); }},
      {"anything", [] { throw 42; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    errors.clear();
    // A new pool per case, so the throwing handler of an earlier case is not called again and one
    // error is expected.
    EventComponent* pool = root->AddComponent<EventComponent>();
    pool->Subscribe(PingEventArgs::EventId, [&](engine::Component*, const GameEventArgs&) { c.thrower(); });
    pool->Subscribe(PingEventArgs::EventId, Record("after"));
    pool->FireNow(sender, PingEventArgs(1));
    EXPECT_EQ(trace, std::vector<std::string>{"after:1"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("event handler"), std::string::npos);
  }
}

TEST_F(EventPool, UnsubscribeBySubscriptionOwnerAndMethod) {
  Listener l;
  auto a = events->Subscribe(PingEventArgs::EventId, Record("a"));
  events->Subscribe(PingEventArgs::EventId, Record("owned1"), &l);
  events->Subscribe(PongEventArgs::EventId, Record("owned-pong"), &l);
  events->Subscribe(PingEventArgs::EventId, &l, &Listener::OnPing);
  // OnOther is inherited, so this member pointer belongs to ListenerBase although the object is a
  // Listener. Subscribe, Check and Unsubscribe have to accept that mix.
  events->Subscribe(PingEventArgs::EventId, &l, &Listener::OnOther);
  // These are a, owned1, OnPing and OnOther; owned-pong sits under the other id.
  EXPECT_EQ(events->Count(PingEventArgs::EventId), 4);
  events->FireNow(sender, PingEventArgs(4));
  EXPECT_EQ(l.got, (std::vector<int>{4, -1}));
  l.got.clear();
  trace.clear();

  EXPECT_TRUE(events->Check(PingEventArgs::EventId, a));
  EXPECT_TRUE(events->Unsubscribe(PingEventArgs::EventId, a));
  EXPECT_FALSE(events->Check(PingEventArgs::EventId, a));
  EXPECT_FALSE(events->Unsubscribe(PingEventArgs::EventId, a));  // twice: a warning, no harm
  EXPECT_FALSE(events->Unsubscribe(PongEventArgs::EventId, a + 100));

  EXPECT_TRUE(events->Check(PingEventArgs::EventId, &l, &Listener::OnOther));
  EXPECT_TRUE(events->Unsubscribe(PingEventArgs::EventId, &l, &Listener::OnOther));
  EXPECT_FALSE(events->Check(PingEventArgs::EventId, &l, &Listener::OnOther));
  EXPECT_TRUE(events->Check(PingEventArgs::EventId, &l, &Listener::OnPing));
  events->FireNow(sender, PingEventArgs(5));
  EXPECT_EQ(trace, std::vector<std::string>{"owned1:5"});
  EXPECT_EQ(l.got, std::vector<int>{5});

  // Owner removal is per event id; the Pong handler of the same owner stays.
  EXPECT_EQ(events->Unsubscribe(PingEventArgs::EventId, static_cast<const void*>(&l)), 2);
  // The two removed were owned1 and OnPing: a lambda given an owner and a member handler both
  // count as owned.
  EXPECT_EQ(events->Count(PingEventArgs::EventId), 0);
  EXPECT_TRUE(events->Check(PongEventArgs::EventId, static_cast<const void*>(&l)));
  // Works across ids and finds the one left, owned-pong.
  EXPECT_EQ(events->UnsubscribeAll(&l), 1);
  EXPECT_EQ(events->Count(PongEventArgs::EventId), 0);
}

TEST_F(EventPool, ChangingSubscriptionsDuringDelivery) {
  // A handler removes itself, a later handler, and adds a new one while a delivery runs.
  framework::SubscriptionId self = 0, later = 0;
  // self is captured by reference since it gets its value only after Subscribe returns, which is
  // before the first delivery.
  self = events->Subscribe(PingEventArgs::EventId, [&](engine::Component*, const GameEventArgs&) {
    trace.push_back("self");
    // The lambda goes on using its captures after removing itself, so the pool must keep a running
    // handler alive until it returns.
    events->Unsubscribe(PingEventArgs::EventId, self);
    events->Unsubscribe(PingEventArgs::EventId, later);
    events->Subscribe(PingEventArgs::EventId, Record("added"));
    events->Subscribe(PongEventArgs::EventId, Record("pong"));  // another id: new map node
  });
  events->Subscribe(PingEventArgs::EventId, Record("kept"));
  later = events->Subscribe(PingEventArgs::EventId, Record("removed"));
  events->FireNow(sender, PingEventArgs(1));
  // The removed handler is skipped although it was subscribed when delivery began, and the added
  // one waits for the next event.
  EXPECT_EQ(trace, (std::vector<std::string>{"self", "kept:1"}));
  // Three subscribed, two removed, one added: kept and added remain.
  EXPECT_EQ(events->Count(PingEventArgs::EventId), 2);
  trace.clear();
  events->FireNow(sender, PingEventArgs(2));
  EXPECT_EQ(trace, (std::vector<std::string>{"kept:2", "added:2"}));
}

TEST_F(EventPool, EventsFiredDuringDeliveryWaitForTheNextUpdate) {
  int pings = 0;
  events->Subscribe(PingEventArgs::EventId, [&](engine::Component*, const GameEventArgs&) {
    ++pings;
    events->Fire(sender, std::make_shared<PingEventArgs>());  // would loop for ever if delivered at once
  });
  events->Fire(sender, std::make_shared<PingEventArgs>());
  // Delivers only what was queued before the step; the event fired by the handler stays for the
  // next one, so pings rises by one per frame.
  Frame();
  EXPECT_EQ(pings, 1);
  Frame();
  EXPECT_EQ(pings, 2);
}

TEST_F(EventPool, NestedFireNowInsideHandler) {
  events->Subscribe(PingEventArgs::EventId, [&](engine::Component*, const GameEventArgs&) {
    trace.push_back("ping");
    events->FireNow(sender, PongEventArgs());
  });
  auto pong = events->Subscribe(PongEventArgs::EventId, [&](engine::Component*, const GameEventArgs&) {
    trace.push_back("pong");
  });
  events->Subscribe(PingEventArgs::EventId, Record("ping2"));
  events->FireNow(sender, PingEventArgs(3));
  // The nested pong finishes before the outer delivery moves on to ping2.
  EXPECT_EQ(trace, (std::vector<std::string>{"ping", "pong", "ping2:3"}));
  EXPECT_TRUE(events->Check(PongEventArgs::EventId, pong));
}

TEST_F(EventPool, NullEventIsLoggedAndDropped) {
  events->Fire(sender, nullptr);
  events->FireNow(sender, std::shared_ptr<GameEventArgs>());
  EXPECT_EQ(events->QueuedCount(), 0);
  EXPECT_EQ(errors.size(), 2u);
  // Steps once more to show that no null was left in the queue to be delivered.
  Frame();
}

TEST_F(EventPool, EventWithoutHandlersIsIgnored) {
  events->Fire(sender, std::make_shared<PongEventArgs>());
  Frame();
  EXPECT_TRUE(errors.empty());
}

TEST_F(EventPool, ObserverSeesEveryDeliveredEventFirst) {
  // An observer is tied to no event id, which is why it reports the pong although nothing
  // subscribed to it.
  int observer = events->AddObserver([&](engine::Component*, const GameEventArgs& e) {
    trace.push_back(e.Id() == PingEventArgs::EventId ? "saw-ping" : "saw-pong");
  });
  events->Subscribe(PingEventArgs::EventId, Record("ping"));
  events->FireNow(sender, PingEventArgs(1));
  events->FireNow(sender, PongEventArgs());
  events->RemoveObserver(observer);
  events->FireNow(sender, PingEventArgs(2));
  EXPECT_EQ(trace, (std::vector<std::string>{"saw-ping", "ping:1", "saw-pong", "ping:2"}));
}

TEST_F(EventPool, DestroyedPoolDropsQueueAndLeavesRegistry) {
  events->Subscribe(PingEventArgs::EventId, Record("a"));
  world.StepFrames(1);
  EXPECT_EQ(framework::ServiceRegistry::Instance().Get<EventComponent>(), events);
  events->Fire(sender, std::make_shared<PingEventArgs>());
  // Destroys the component alone; root stays and the world keeps stepping. The queued ping must go
  // with the pool, and the registry must stop returning its pointer.
  world.Destroy(events);
  world.FlushDestroyed();
  Frame();
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(framework::ServiceRegistry::Instance().Get<EventComponent>(), nullptr);
}
