/*
 * Checks how an event keeps its subscribers: they are identified by target and method, may change
 * while the event is being raised, are dropped when their component is destroyed, and may come and
 * go on other threads. Handlers write to counters or lists, which are compared after each raise.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/SceneObject.h"

namespace gm {
namespace {

struct Listener {
  std::vector<int> got;
  void On(int v) { got.push_back(v); }
  // Stores the negated value, so the list shows which of the two methods was called.
  void Other(int v) { got.push_back(-v); }
};

TEST(EventTest, IdentityByTargetAndMethod) {
  Event<int> e;
  Listener a, b;
  // Removing a handler that was never added does nothing.
  e.Remove(&a, &Listener::On);
  e.Add(&a, &Listener::On);
  e.Remove(&a, &Listener::On);
  e.Add(&a, &Listener::On);  // remove-then-add subscribes once
  e.Add(&b, &Listener::On);
  e.Add(&a, &Listener::Other);
  e.Raise(3);
  EXPECT_EQ(a.got, (std::vector<int>{3, -3}));
  EXPECT_EQ(b.got, (std::vector<int>{3}));
  e.Remove(&a, &Listener::On);
  e.Raise(4);
  EXPECT_EQ(a.got, (std::vector<int>{3, -3, -4}));
}

TEST(EventTest, ChangesDuringRaiseApplyFromNextRaise) {
  Event<> e;
  std::vector<std::string> calls;
  uint64_t second = 0;
  uint64_t first = e.Subscribe([&] {
    calls.push_back("first");
    // A raise works with the subscribers it started with: second is still called although it is
    // removed here, and late is not called yet.
    e.Unsubscribe(second);
    e.Subscribe([&] { calls.push_back("late"); });
  });
  second = e.Subscribe([&] { calls.push_back("second"); });
  e.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  calls.clear();
  // Without this, the next raise would subscribe another late handler.
  e.Unsubscribe(first);
  e.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST(EventTest, DestroyedComponentTargetsAreDropped) {
  Engine engine;
  struct Handler : Component {
    int* count;
    explicit Handler(int* c) : count(c) {}
    void On() { ++*count; }
  };
  Event<> e;
  int count = 0;
  auto* h = SceneObject::Create("h")->AddComponent<Handler>(&count);
  e.Add(h, &Handler::On);
  e.Raise();
  SceneObject::DestroyImmediate(&h->sceneObject());
  // The raw target is gone by now, so the event must skip it. The count stays 1 and the entry
  // disappears.
  e.Raise();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(e.Count(), 0u);
}

TEST(EventTest, ConcurrentAddRemoveWhileRaising) {
  Event<int> e;
  std::atomic<int> sum{0};
  e.Subscribe([&](int v) { sum += v; });
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        uint64_t id = e.Subscribe([](int) {});
        e.Unsubscribe(id);
      }
    });
  std::thread raiser([&] {
    while (!stop) e.Raise(1);
  });
  for (auto& t : threads) t.join();
  // Set only after the workers are done, so raising goes on during their changes.
  stop = true;
  raiser.join();
  EXPECT_GT(sum.load(), 0);
  // The workers removed what they added, which leaves the first handler.
  EXPECT_EQ(e.Count(), 1u);
}

}  // namespace
}  // namespace gm
