/*
 * Exercises both directions of ThreadUtility: handing callbacks to the main thread and running
 * methods on worker threads. The test thread acts as the main thread, so ExecuteOnMainThread runs
 * at once when called there, while calls from other threads wait in a queue until
 * InvokeAwaitingCallbacks pumps it. That is why many tests queue from a short-lived std::thread
 * and join it before they pump. Several pump once at the start, which marks the dispatcher as
 * called. The worker tests join the returned WorkerThread and then compare the console lines it
 * left, so each creates its ConsoleCapture before starting the worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/halvix/core/TaskCanceledException.h"
#include "kit/halvix/core/ThreadAbortException.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "support/ConsoleCapture.h"

namespace Halvix::Utility {
namespace {

// The order of the two entries proves that the call is synchronous: a queued callback would come
// after "returned", or not at all without a pump. The warning count stays at 1 after the pump, so
// the second call added none.
TEST(ThreadUtilityTest, MainThreadCallRunsAtOnceAndWarnsUntilFirstPump) {
  gm::Engine engine;
  ConsoleCapture console;
  std::vector<std::string> order;
  ThreadUtility::ExecuteOnMainThread([&] { order.push_back("ran"); });
  order.push_back("returned");
  EXPECT_EQ(order, (std::vector<std::string>{"ran", "returned"}));
  ASSERT_EQ(console.Count(gm::LogLevel::Warning), 1u);
  EXPECT_TRUE(console.Lines()[0].text.starts_with("The main thread dispatcher method was never called."));

  ThreadUtility::InvokeAwaitingCallbacks();
  ThreadUtility::ExecuteOnMainThread([&] { order.push_back("again"); });
  EXPECT_EQ(console.Count(gm::LogLevel::Warning), 1u);
  EXPECT_EQ(order.back(), "again");
}

// The main thread pumps all the while the workers queue; every 100 callbacks each worker waits for two more
// pumps, so queueing and pumping overlap many times. Nothing is lost, run twice or run off the
// main thread, and each worker's callbacks run in the order it queued them.
TEST(ThreadUtilityTest, QueuedFromWorkersRunOnPumpOnceEachInOrder) {
  gm::Engine engine;
  ThreadUtility::InvokeAwaitingCallbacks();
  constexpr int kThreads = 4, kEach = 2000;
  // No lock guards these vectors, because the callbacks that fill them are expected on the main
  // thread alone and the workers do not touch them.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> ranOffMain{0};
  std::atomic<int> pumps{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Each worker pauses at i = 50, 150 and so on up to 1950, 20 times in all. It waits for
        // two counts because the first may belong to a pump that had already begun; the second
        // belongs to one that began after the count was read.
        if (i % 100 == 50) {
          const int seenPumps = pumps.load();
          while (pumps.load() < seenPumps + 2) std::this_thread::yield();
        }
        ThreadUtility::ExecuteOnMainThread([&, t, i] {
          if (!ThreadUtility::IsMainThread()) ranOffMain++;
          seen[t].push_back(i);
        });
      }
      // Counted as the worker's last step, so the main thread keeps pumping while a worker may
      // still be waiting for pumps. Joining before all workers are counted would deadlock.
      ++finished;
    });
  while (finished.load() < kThreads) {
    ThreadUtility::InvokeAwaitingCallbacks();
    ++pumps;
  }
  for (auto& p : producers) p.join();
  // The loop's last pump may have started before the final callbacks were queued, so one more is
  // needed after the join.
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(ranOffMain.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    // A lost callback makes the size smaller than 2000 and a repeated one makes it larger. The
    // assertion also keeps the indexing below in range.
    ASSERT_EQ(seen[t].size(), size_t(kEach)) << "worker " << t;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "worker " << t;  // in the order queued
  }
}

// What a callback holds is let go once it has run, not kept until its slot is reused.
TEST(ThreadUtilityTest, ACallbackIsReleasedOnceItRan) {
  gm::Engine engine;
  ThreadUtility::InvokeAwaitingCallbacks();
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> weak = token;
  // The token is moved into the worker, so the test keeps no strong reference. After the join the
  // queued callback's copy is the last owner, and the weak pointer shows when that copy is
  // destroyed.
  std::thread([t = std::move(token)] { ThreadUtility::ExecuteOnMainThread([t] {}); }).join();
  EXPECT_FALSE(weak.expired());  // queued: the callback holds it
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_TRUE(weak.expired());
}

// A worker nobody joins is joined when the next one starts (a thread destroyed unjoined ends the process).
TEST(ThreadUtilityTest, AFinishedWorkerNobodyJoinedIsJoinedWhenTheNextStarts) {
  gm::Engine engine;
  std::atomic<int> ran{0};
  // The null last argument means there is no completion callback. The test polls IsAlive on this
  // handle instead of joining it, because an ended but unjoined worker is the state under test.
  WorkerThread first = ThreadUtility::RunMethodInThread(
      "first", [&] { ++ran; }, nullptr);
  while (first.IsAlive()) std::this_thread::yield();
  WorkerThread second = ThreadUtility::RunMethodInThread(
      "second", [&] { ++ran; }, nullptr);
  second.Join();
  EXPECT_EQ(ran.load(), 2);
}

TEST(ThreadUtilityTest, PumpRunsOnlyWhatWasQueuedBeforeIt) {
  gm::Engine engine;
  ThreadUtility::InvokeAwaitingCallbacks();
  std::vector<int> ran;
  // Both nested threads are needed: from the main thread, even inside a running callback,
  // ExecuteOnMainThread would run its argument at once instead of queueing it. The inner join
  // makes sure that 2 is already queued while the first pump is still running.
  std::thread([&] {
    ThreadUtility::ExecuteOnMainThread([&] {
      ran.push_back(1);
      // Queued while the pump runs: waits for the next pump.
      std::thread([&] { ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(2); }); }).join();
    });
  }).join();
  ThreadUtility::InvokeAwaitingCallbacks();
  // A pump that kept going until the queue was empty would give {1, 2} here, and a callback that
  // queues itself again could then hold up the main thread without end.
  EXPECT_EQ(ran, (std::vector<int>{1}));
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(ThreadUtilityTest, ThrowingCallbackIsLoggedAndLaterOnesStillRun) {
  gm::Engine engine;
  ConsoleCapture console;
  std::vector<int> ran;
  // One worker queues all three, so the throwing callback is certain to sit between the other two.
  std::thread([&] {
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(1); });
    ThreadUtility::ExecuteOnMainThread([] { throw std::runtime_error("boom"); });
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(3); });
  }).join();
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(console.Contains(gm::LogLevel::Error, "boom"));
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));  // not queued again
}

TEST(ThreadUtilityTest, AwaitingCallbackCanBeTakenBackBeforeThePump) {
  gm::Engine engine;
  std::vector<int> ran;
  // Unlike ExecuteOnMainThread, this queues even when called on the main thread, and it returns an
  // id with which the callback can be taken back until it has run.
  uint64_t a = ThreadUtility::AddAwaitingCallback([&] { ran.push_back(1); });
  uint64_t b = ThreadUtility::AddAwaitingCallback([&] { ran.push_back(2); });
  EXPECT_TRUE(ThreadUtility::RemoveAwaitingCallback(a));
  // The id is spent after the first removal, so removing it again reports false.
  EXPECT_FALSE(ThreadUtility::RemoveAwaitingCallback(a));
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(ran, (std::vector<int>{2}));
  EXPECT_FALSE(ThreadUtility::RemoveAwaitingCallback(b));  // already ran
  EXPECT_FALSE(ThreadUtility::RemoveAwaitingCallback(0));  // never handed out
}

// One row of the outcome table: what the thread runs, the text expected after "Result: ", and the
// error line expected between start and result, if there is one.
struct WorkerCase {
  const char* name;
  std::function<void()> target;
  const char* result;
  const char* error;  // expected error line start, or null
};

TEST(ThreadUtilityTest, WorkerOutcomesAreLoggedAndCallbackRuns) {
  gm::Engine engine;
  // "Nested" wraps an abort inside another exception and must still be recognised as an abort,
  // though with a result of its own. "Odd" throws an int, which has no message, so the log says
  // "unknown exception".
  const WorkerCase cases[] = {
      {"Fine", [] {}, "Success", nullptr},
      {"Throws", [] { throw std::runtime_error("disk on fire"); }, "Unexpected error",
       "Exception while executing thread:\ndisk on fire"},
      {"Aborts", [] { throw ThreadAbortException(); }, "Aborted", "Thread aborted while executing Aborts"},
      {"Nested",
       [] {
         try {
           throw ThreadAbortException();
         } catch (...) {
           // throw_with_nested stores the exception currently being handled, so it has to be
           // called inside the catch block for the abort to be kept inside the new error.
           std::throw_with_nested(std::runtime_error("outer"));
         }
       },
       "Aborted with nested exception", "Thread aborted with nested exception while executing Nested"},
      {"Odd", [] { throw 42; }, "Unexpected error", "Exception while executing thread:\nunknown exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Created per row, so the line counts below cover one worker alone.
    ConsoleCapture console;
    std::atomic<bool> called{false};
    std::thread::id callbackThread;
    // The callback writes callbackThread, a plain variable, on the worker. Reading it is sound
    // because the test does so after Join.
    WorkerThread t = ThreadUtility::RunMethodInThread(c.name, c.target, [&] {
      callbackThread = std::this_thread::get_id();
      called = true;
    });
    EXPECT_EQ(t.Name(), c.name);
    t.Join();
    EXPECT_FALSE(t.IsAlive());
    EXPECT_TRUE(called.load());
    // The id is asked for after Join. A joined std::thread reports an empty id, so WorkerThread
    // has to keep the real one.
    EXPECT_EQ(callbackThread, t.Id());  // the callback runs on the worker
    auto lines = console.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().text, std::string("[Thread / ") + c.name + "] Started");
    EXPECT_EQ(lines.back().text, std::string("[Thread / ") + c.name + "] Result: " + c.result);
    if (c.error) {
      // Start, error and result make three lines in that order; a worker that ends well leaves
      // two.
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[1].level, gm::LogLevel::Error);
      EXPECT_EQ(lines[1].text, c.error);
    } else {
      EXPECT_EQ(lines.size(), 2u);
    }
  }
}

// A null target still yields a handle that can be joined. Neither "Started" nor a result is
// logged, just the one message.
TEST(ThreadUtilityTest, NullTargetLogsAndSkipsCallback) {
  gm::Engine engine;
  ConsoleCapture console;
  bool called = false;
  ThreadUtility::RunMethodInThread("Nothing", nullptr, [&] { called = true; }).Join();
  EXPECT_FALSE(called);
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0].text, "Target method passed to the thread is null");
}

// An exception that leaves a thread's function ends the process, so the completion callback needs
// the same guard as the target.
TEST(ThreadUtilityTest, ThrowingCallbackOnWorkerIsLoggedNotFatal) {
  gm::Engine engine;
  ConsoleCapture console;
  ThreadUtility::RunMethodInThread(
      "Cb", [] {}, [] { throw std::logic_error("bad callback"); })
      .Join();
  EXPECT_TRUE(console.Contains(gm::LogLevel::Error, "bad callback"));
}

TEST(ThreadUtilityTest, AsyncTargetOutcomes) {
  gm::Engine engine;
  struct Case {
    const char* name;
    ThreadUtility::AsyncTarget target;
    const char* result;
    bool error;
  };
  // Builds a future that already holds the exception. The promise may go out of scope here because
  // the future keeps the shared state alive.
  auto failed = [](std::exception_ptr e) {
    std::promise<void> p;
    p.set_exception(e);
    return p.get_future();
  };
  // Cancelling counts as an outcome without an error line, whereas an abort logs one.
  // "FailsToStart" throws before it has a future to return and must end like "Faulted", whose
  // future carries the exception. The lambdas that just throw name their return type, since it
  // would otherwise be deduced as void.
  const Case cases[] = {
      {"Done", [] { return std::async(std::launch::async, [] {}); }, "Success", false},
      {"Cancelled", [&] { return failed(std::make_exception_ptr(TaskCanceledException())); },
       "Async task cancelled.", false},
      {"Faulted", [&] { return failed(std::make_exception_ptr(std::runtime_error("late"))); },
       "Unexpected error", true},
      {"FailsToStart", []() -> std::future<void> { throw std::runtime_error("early"); }, "Unexpected error",
       true},
      {"StartAborted", []() -> std::future<void> { throw ThreadAbortException(); }, "Aborted", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture console;
    bool called = false;
    // Join returns after the future's outcome has been logged and the callback has run, so the
    // plain bool can be read right after it.
    ThreadUtility::RunMethodInThreadAsync(c.name, c.target, [&] { called = true; }).Join();
    EXPECT_TRUE(called);
    EXPECT_EQ(console.Lines().back().text, std::string("[Thread / ") + c.name + "] Result: " + c.result);
    EXPECT_EQ(console.Count(gm::LogLevel::Error), c.error ? 1u : 0u);
  }
}

// A callback left in the queue when one engine ends must not run under the next. The first scope
// ends without pumping the callback it queued, and the pump under the second engine would trigger
// FAIL if it were still there.
TEST(ThreadUtilityTest, EngineRunStartsWithAnEmptyQueue) {
  {
    gm::Engine engine;
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_TRUE(ThreadUtility::WasDispatched());
    std::thread([] { ThreadUtility::ExecuteOnMainThread([] { FAIL() << "stale callback ran"; }); }).join();
  }
  gm::Engine next;
  // The dispatched flag starts again as well, although the previous engine had pumped.
  EXPECT_FALSE(ThreadUtility::WasDispatched());
  ThreadUtility::InvokeAwaitingCallbacks();
}

}  // namespace
}  // namespace Halvix::Utility
